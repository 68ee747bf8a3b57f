// numbers.cpp: see numbers.h.
#include "app/core/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

NumberFault readWholeNumber(std::string_view text, long long min, long long max, long long* value) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) i++;
    // Empty text and a lone '-' have no digits to read.
    if (i == text.size()) return NumberFault::notANumber;
    // Summed towards the sign, so that the most negative long long is read too.
    long long v = 0;
    bool overflow = false;
    for (; i < text.size(); i++) {
        const char c = text[i];
        if (c < '0' || c > '9') return NumberFault::notANumber;
        const int digit = c - '0';
        // Later digits are still checked, so a long run of digits that ends in a letter is
        // notANumber, not out of range.
        if (overflow) continue;
        // v * 10 plus or minus the digit stays within long long exactly when v is within these
        // bounds; division truncating toward zero makes the negative bound round up, so
        // "-9223372036854775808" takes its last digit 8 with v = -922337203685477580, equal to the
        // bound.
        if (negative ? v < (-9223372036854775807LL - 1 + digit) / 10
                     : v > (9223372036854775807LL - digit) / 10)
            overflow = true;
        else
            v = v * 10 + (negative ? -digit : digit);
    }
    // Overflow is reported by its sign alone, before min and max are looked at.
    if (overflow) return negative ? NumberFault::belowMin : NumberFault::aboveMax;
    if (v < min) return NumberFault::belowMin;
    if (v > max) return NumberFault::aboveMax;
    *value = v;
    return NumberFault::none;
}

NumberFault readRealNumber(std::string_view text, double min, double max, double* value) {
    // strtod needs a terminated string; a longer text is no number this program writes.
    char buffer[64];
    if (text.empty() || text.size() >= sizeof buffer) return NumberFault::notANumber;
    text.copy(buffer, text.size());
    buffer[text.size()] = '\0';
    // strtod skips leading spaces: " 5" would read as 5.
    const char first = buffer[0];
    // Space and '\t' to '\r' are the characters strtod skips; trailing ones are caught by the end
    // check below.
    if (first == ' ' || (first >= '\t' && first <= '\r')) return NumberFault::notANumber;
    char* end;
    const double v = std::strtod(buffer, &end);
    if (end == buffer || *end != '\0') return NumberFault::notANumber;
    // This covers "inf" and "nan", and also an overflow such as "1e999", which strtod returns as
    // infinity.
    if (!std::isfinite(v)) return NumberFault::notFinite;
    if (v < min) return NumberFault::belowMin;
    if (v > max) return NumberFault::aboveMax;
    *value = v;
    return NumberFault::none;
}

std::string realText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

static std::string problem(NumberFault fault, std::string_view text, const char* kind,
                           const std::string& min, const std::string& max) {
    const std::string quoted(text);
    switch (fault) {
    case NumberFault::none:
        return {};
    case NumberFault::notANumber:
        return std::string("expected ") + kind + ": " + quoted;
    case NumberFault::notFinite:
        return "must be a finite number: " + quoted;
    case NumberFault::belowMin:
        return "must be at least " + min + ": " + quoted;
    case NumberFault::aboveMax:
        // aboveMax, and any value outside the enum, reach the message after the switch.
        break;
    }
    return "out of range, at most " + max + ": " + quoted;
}

std::string parseWholeNumber(std::string_view text, long long min, long long max,
                             long long* value) {
    return problem(readWholeNumber(text, min, max, value), text, "a whole number",
                   std::to_string(min), std::to_string(max));
}

std::string parseRealNumber(std::string_view text, double min, double max, double* value) {
    return problem(readRealNumber(text, min, max, value), text, "a number", realText(min),
                   realText(max));
}

// "3e+02" reads back as 300, but a person writes 300: an exponent only for numbers that need
// one.
static bool plainEnough(const char* text, double value) {
    const double size = std::fabs(value);
    // 300 at one or two digits prints "3e+02", which reads back exactly but is refused here, so
    // "300" at three digits is taken.
    return !std::strchr(text, 'e') || size < 1e-4 || size >= 1e16;
}

ShortestText shortestDouble(double value) {
    ShortestText out{};
    for (int digits = 1; digits <= 17; digits++) {
        std::snprintf(out.text, sizeof out.text, "%.*g", digits, value);
        // The loop keeps the first digit count that reads back; 17 digits always do for a double,
        // so if no shorter form passes, the text after the loop is that form.
        if (std::strtod(out.text, nullptr) == value && plainEnough(out.text, value)) break;
    }
    return out;
}

ShortestText shortestFloat(float value) {
    ShortestText out{};
    for (int digits = 1; digits <= 9; digits++) {
        std::snprintf(out.text, sizeof out.text, "%.*g", digits, double(value));
        // Compared as a float: the text need only read back as the same float, not the same
        // double.
        if (std::strtof(out.text, nullptr) == value && plainEnough(out.text, value)) break;
    }
    return out;
}

long nulByteLine(std::string_view text) {
    const size_t nul = text.find('\0');
    if (nul == std::string_view::npos) return 0;
    return long(std::count(text.begin(), text.begin() + long(nul), '\n')) + 1;
}
