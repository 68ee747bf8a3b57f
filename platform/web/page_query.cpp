// page_query.cpp: the address query split and decoded into arguments.
#include "platform/web/page_query.h"

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Form decoding, where '+' becomes a space and %XX becomes one byte; NUL is refused whether raw or
// escaped; out is cleared first so one buffer serves name and value.
bool decode(std::string_view text, std::string* out, std::string* error) {
    out->clear();
    for (size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        if (c == '+') {
            out->push_back(' ');
            continue;
        }
        if (c == 0) {
            *error = "the address's query holds a NUL byte, which no option can take";
            return false;
        }
        if (c != '%') {
            out->push_back(c);
            continue;
        }
        // Two characters must follow the '%', and the low digit is read only when the high one is
        // valid; "a%4" fails with "%4" in the message.
        const int high = i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        if (low < 0) {
            *error = "the address's query has a '%' that starts no %XX escape: " +
                     std::string(text.substr(i, 3));
            return false;
        }
        if (high == 0 && low == 0) {
            *error = "the address's query holds a NUL byte (%00), which no option can take";
            return false;
        }
        // For example %2F gives 2*16+15 = 47, '/'; the extra 2 skips both digits past the loop's
        // own step.
        out->push_back(char(high * 16 + low));
        i += 2;
    }
    return true;
}

} // namespace

// "?w=640&full&t=a+b" gives "--w", "640", "--full", "--t", "a b"; a part without '=' gives a flag
// alone.
bool queryArguments(std::string_view query, std::vector<std::string>* arguments,
                    std::string* error) {
    // On failure the vector keeps whatever was pushed before the error.
    arguments->clear();
    if (!query.empty() && query[0] == '?') query.remove_prefix(1);
    std::string word;
    while (!query.empty()) {
        const size_t end = query.find('&');
        const std::string_view part = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        // Empty parts from "&&" or a trailing '&' are skipped.
        if (part.empty()) continue;
        const size_t eq = part.find('=');
        // With no '=', eq is npos and the whole part is the name; "=5" decodes to an empty name
        // and is refused, while "a=" pushes an empty value.
        if (!decode(part.substr(0, eq), &word, error)) return false;
        if (word.empty()) {
            *error = "the address's query has a value without a name: " + std::string(part);
            return false;
        }
        arguments->push_back("--" + word);
        if (eq == std::string_view::npos) continue;
        if (!decode(part.substr(eq + 1), &word, error)) return false;
        arguments->push_back(word);
    }
    return true;
}
