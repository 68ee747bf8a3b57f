// numbers_test.cpp: the one number reader the command line, flight files and the screensaver's
// settings share: what it takes, what it refuses, and the words it refuses with.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "app/core/numbers.h"

// Each case gives a text, the closed range from min to max, and the fault readWholeNumber must
// report. The cases show what counts as a whole number: only decimal digits with at most one
// leading minus. A plus, a space on either side, a decimal point, an exponent or a hex prefix each
// give notANumber. A text past long long's limits is judged by its sign. For example,
// "9223372036854775808" is LLONG_MAX + 1, so it is aboveMax even when max is LLONG_MAX, rather
// than wrapping to LLONG_MIN.
TEST(Numbers, WholeNumbersAreDigitsWithAnOptionalMinus) {
    const struct {
        const char* text;
        long long min, max;
        NumberFault fault;
        // Compared only when fault is none; on any fault the output must keep its sentinel.
        long long value; // when taken
    } cases[] = {
        {"0", 0, 10, NumberFault::none, 0},
        {"10", 0, 10, NumberFault::none, 10},
        {"-7", -10, 10, NumberFault::none, -7},
        {"007", 0, 10, NumberFault::none, 7},
        {"9223372036854775807", 0, LLONG_MAX, NumberFault::none, LLONG_MAX},
        {"-9223372036854775808", LLONG_MIN, 0, NumberFault::none, LLONG_MIN},
        // Beyond long long: below or above by the sign, never wrapped into range.
        {"9223372036854775808", 0, LLONG_MAX, NumberFault::aboveMax, 0},
        {"-9223372036854775809", LLONG_MIN, 0, NumberFault::belowMin, 0},
        {"99999999999999999999999", 0, 10, NumberFault::aboveMax, 0},
        {"11", 0, 10, NumberFault::aboveMax, 0},
        {"-1", 0, 10, NumberFault::belowMin, 0},
        {"", 0, 10, NumberFault::notANumber, 0},
        {"-", 0, 10, NumberFault::notANumber, 0},
        {"+1", 0, 10, NumberFault::notANumber, 0},
        {" 1", 0, 10, NumberFault::notANumber, 0},
        {"1 ", 0, 10, NumberFault::notANumber, 0},
        {"1.5", 0, 10, NumberFault::notANumber, 0},
        {"1e3", 0, 10000, NumberFault::notANumber, 0},
        {"0x10", 0, 100, NumberFault::notANumber, 0},
        {"--1", -10, 10, NumberFault::notANumber, 0},
    };
    for (const auto& c : cases) {
        // 12345 is a sentinel: a refused text must leave *value as it was, so the check below
        // expects it unchanged on every fault.
        long long value = 12345;
        EXPECT_EQ(readWholeNumber(c.text, c.min, c.max, &value), c.fault) << c.text;
        EXPECT_EQ(value, c.fault == NumberFault::none ? c.value : 12345) << c.text;
    }
}

// Real numbers take more than whole ones: a leading plus and a bare ".5" are numbers. The whole
// text must be the number, so spaces, tabs, trailing letters, a comma for a decimal point, or a
// text too long to read all give notANumber. nan, -inf and 1e999, which overflows a double, give
// notFinite even when the range is the whole of HUGE_VAL.
TEST(Numbers, RealNumbersAreWholeTextsAndFinite) {
    const struct {
        const char* text;
        double min, max;
        NumberFault fault;
        double value;
    } cases[] = {
        {"0.25", 0.25, 4, NumberFault::none, 0.25},
        {"4", 0.25, 4, NumberFault::none, 4},
        {"-1e9", -1e9, 1e9, NumberFault::none, -1e9},
        {"+2", 0, 4, NumberFault::none, 2},
        {".5", 0, 4, NumberFault::none, 0.5},
        {"0.2499", 0.25, 4, NumberFault::belowMin, 0},
        {"4.0001", 0.25, 4, NumberFault::aboveMax, 0},
        {"nan", -HUGE_VAL, HUGE_VAL, NumberFault::notFinite, 0},
        {"-inf", -HUGE_VAL, HUGE_VAL, NumberFault::notFinite, 0},
        {"1e999", -HUGE_VAL, HUGE_VAL, NumberFault::notFinite, 0},
        {"", 0, 4, NumberFault::notANumber, 0},
        {" 1", 0, 4, NumberFault::notANumber, 0},
        {"\t1", 0, 4, NumberFault::notANumber, 0},
        {"1 ", 0, 4, NumberFault::notANumber, 0},
        {"2x", 0, 4, NumberFault::notANumber, 0},
        {"1,5", 0, 4, NumberFault::notANumber, 0},
        // Longer than any number written: refused, not cut to its first digits.
        {"1.000000000000000000000000000000000000000000000000000000000000000001", 0, 4,
         NumberFault::notANumber, 0},
    };
    for (const auto& c : cases) {
        // Same sentinel as for whole numbers: any fault must leave it untouched.
        double value = 12345;
        EXPECT_EQ(readRealNumber(c.text, c.min, c.max, &value), c.fault) << c.text;
        EXPECT_EQ(value, c.fault == NumberFault::none ? c.value : 12345) << c.text;
    }
}

// The parse functions return the refusal text, or an empty string when they take the value. The
// limit is printed in the program's number format, so a max of 1e6 appears as "1e+06", while the
// refused text is echoed as the caller wrote it, here "1e7".
TEST(Numbers, RefusalsSayWhatIsWrongInTheCommandLinesWords) {
    long long whole = 0;
    double real = 0;
    const struct {
        std::string said, expected;
    } cases[] = {
        {parseWholeNumber("many", 1, 9, &whole), "expected a whole number: many"},
        {parseWholeNumber("0", 1, 9, &whole), "must be at least 1: 0"},
        {parseWholeNumber("4294967296", 0, 4294967295, &whole),
         "out of range, at most 4294967295: 4294967296"},
        {parseWholeNumber("5", 1, 9, &whole), ""},
        {parseRealNumber("soon", 0, 1e6, &real), "expected a number: soon"},
        {parseRealNumber("inf", 0, 1e6, &real), "must be a finite number: inf"},
        {parseRealNumber("0.001", 0.01, 100, &real), "must be at least 0.01: 0.001"},
        {parseRealNumber("1e7", 0, 1e6, &real), "out of range, at most 1e+06: 1e7"},
        {parseRealNumber("2.5", 0, 4, &real), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.said, c.expected);
    // The initializers run in order, so whole and real hold what the last call of each kind
    // stored, and those calls are the only ones taken.
    EXPECT_EQ(whole, 5);
    EXPECT_EQ(real, 2.5);
}
