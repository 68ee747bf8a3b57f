// fuzz_inputs.cpp: a libFuzzer target for what the program reads from outside: flight files
// and the command line. An input that starts with "--" is a command line, one argument a line;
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

static void fuzzCommandLine(std::string_view text) {
    std::vector<std::string> words{"cragfield"};
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        words.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (text.rfind("--", 0) == 0)
        fuzzCommandLine(text);
    else
        fuzzFlight(text);
    return 0;
}
