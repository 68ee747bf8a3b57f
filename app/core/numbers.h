// numbers.h: whole and real numbers read from text within a range. The command line, flight
// files and the Windows screensaver's arguments and dialog all read numbers here, so that the
// same text means the same number everywhere.
#pragma once

#include <string>
#include <string_view>

enum class NumberFault {
    none,
    notANumber, // not the whole text is a number of the kind asked for
    notFinite,  // inf or nan
    belowMin,
    aboveMax,
};

// A whole decimal number: an optional '-' and digits, nothing else (no '+', no spaces). A
// value beyond long long counts as below or above the range, by its sign. *value is written
// only when the number is within [min, max].
NumberFault readWholeNumber(std::string_view text, long long min, long long max, long long* value);

// A real number as strtod reads it (decimals, exponents), with nothing before or after it;
// it must be finite. *value is written only when the number is within [min, max].
NumberFault readRealNumber(std::string_view text, double min, double max, double* value);

// The same, with what is wrong in the command line's words: "expected a whole number: TEXT",
// "expected a number: TEXT", "must be a finite number: TEXT", "must be at least MIN: TEXT",
// "out of range, at most MAX: TEXT"; empty when the value was taken.
std::string parseWholeNumber(std::string_view text, long long min, long long max, long long* value);
std::string parseRealNumber(std::string_view text, double min, double max, double* value);

// A limit as the messages and the help write it: "%g" for reals (1e+06), every digit for
// whole numbers (4294967295).
std::string realText(double value);

// The shortest decimal text that reads back as the same double (or, for the float form, the
// same float): 18.05, not 18.050000000000001. At most 24 characters and the end.
struct ShortestText {
    char text[32];
};
ShortestText shortestDouble(double value);
ShortestText shortestFloat(float value);

// Where a file read as text stops being text: 0 when it holds no NUL byte, else the line (from
// 1) of the first one. Flight and path files refuse such a file at that line.
long nulByteLine(std::string_view text);
