// fuzz_inputs.cpp: a libFuzzer target for what the program reads from outside: flight files,
// the command line and the page's address query. An input that starts with "--" is a command
// line, one argument a line; one that starts with "?" a query, which becomes a command line;
// anything else is a flight file's text. Besides the sanitizers' findings, a parsed flight
// that breaks what the replay relies on aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/io/flight.h"
#include "app/io/options.h"
#include "platform/web/page_query.h"

// The Linux build's answer; the fuzz build links no platform layer.
bool platformOffersHeadless() {
    return true;
}

bool platformOffersGLES() {
    return true;
}

static void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

static void fuzzFlight(std::string_view text) {
    Flight flight;
    std::string error;
    if (!parseFlight(text, "fuzz", &flight, &error)) {
        require(error.rfind("fuzz:", 0) == 0, "an error names the file and line");
        return;
    }
    // The replay trusts these: every frame's steps lie in the list, in order, none left over.
    require(!flight.frames.empty(), "a flight has a frame");
    uint32_t next = 0;
    for (const FlightFrame& f : flight.frames) {
        require(f.firstStep == next, "frames' steps follow each other");
        next += f.stepCount;
    }
    require(next == flight.steps.size(), "every step belongs to a frame");
    require(flight.screenWidth >= 1 && flight.screenWidth <= maxImageSide, "screen width");
    require(flight.screenHeight >= 1 && flight.screenHeight <= maxImageSide, "screen height");
}

static void parseCommandLine(const std::vector<std::string>& words) {
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    Options options;
    const int status = parseOptions(int(argv.size()), argv.data(), &options);
    require(status == -1 || status == 0 || status == 2, "status -1, 0 or 2");
    if (status != -1) return;
    require(options.width >= 1 && options.width <= maxImageSide, "--size width");
    require(options.height >= 1 && options.height <= maxImageSide, "--size height");
    require(options.frames >= 0 && options.frames <= maxFrames, "--frames");
    require(options.frameMs >= 0 && options.frameMs <= maxFrameMs, "--frame-ms");
    require(options.keySeconds == 0 ||
                (options.keySeconds >= minKeySeconds && options.keySeconds <= maxKeySeconds),
            "--key-seconds");
    require(options.path.empty() || (!options.hasCamera && options.replay.empty()),
            "a path puts the camera itself");
}

static void fuzzCommandLine(std::string_view text) {
    std::vector<std::string> words{"cragfield"};
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        words.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    parseCommandLine(words);
}

// A browser's own encoding of a query value: all but the unreserved bytes as %XX.
static std::string encodeForQuery(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto b = uint8_t(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
            b == '-' || b == '_' || b == '.' || b == '~') {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(hex[b >> 4]);
            out.push_back(hex[b & 15]);
        }
    }
    return out;
}

static void fuzzQuery(std::string_view text) {
    std::vector<std::string> arguments;
    std::string error;
    if (!queryArguments(text, &arguments, &error)) {
        require(error.rfind("the address's query ", 0) == 0, "a refused query says why");
        return;
    }
    // One argument per non-empty part, two where it has a value; each part encoded again as a
    // browser would reads back as the same arguments.
    size_t next = 0;
    std::string again = "?";
    for (size_t at = 1; at <= text.size();) {
        size_t end = text.find('&', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view part = text.substr(at, end - at);
        at = end + 1;
        if (part.empty()) continue;
        require(next < arguments.size(), "an argument per part");
        const std::string& name = arguments[next++];
        require(name.size() > 2 && name.rfind("--", 0) == 0, "a part's name is an option");
        again += encodeForQuery(name.substr(2));
        if (part.find('=') != std::string_view::npos) {
            require(next < arguments.size(), "an argument per value");
            again += "=" + encodeForQuery(arguments[next++]);
        }
        again += '&';
    }
    require(next == arguments.size(), "no argument without its part");
    for (const std::string& a : arguments)
        require(a.find('\0') == std::string::npos, "no argument holds a NUL");
    std::vector<std::string> back;
    require(queryArguments(again, &back, &error) && back == arguments, "encoded again, the same");
    std::vector<std::string> words{"cragfield"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    parseCommandLine(words);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (text.rfind("--", 0) == 0)
        fuzzCommandLine(text);
    else if (text.rfind("?", 0) == 0)
        fuzzQuery(text);
    else
        fuzzFlight(text);
    return 0;
}
