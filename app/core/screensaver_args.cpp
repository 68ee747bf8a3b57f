// screensaver_args.cpp: see screensaver_args.h.
#include "app/core/screensaver_args.h"

#include <cctype>
#include <cstdio>

#include "app/core/numbers.h"

static std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(uint8_t(c)));
    return text;
}

// A window handle as Windows writes it on the command line: decimal, not 0, within 32 bits
// (handles are, also for 64-bit programs).
static bool parseHandle(const std::string& text, uint64_t* handle) {
    long long v = 0;
    if (readWholeNumber(text, 1, UINT32_MAX, &v) != NumberFault::none) return false;
    *handle = uint64_t(v);
    return true;
}

static SaverCommand bad(const std::string& problem) {
    SaverCommand command;
    command.mode = SaverMode::bad;
    command.problem = problem;
    return command;
}

SaverCommand parseSaverArguments(int argc, const char* const* argv) {
    SaverCommand command;
    if (argc < 2) return command; // the settings, as Windows asks with no argument
    const std::string usage =
        "expected /s (run), /p HWND (preview in that window) or /c (settings): ";
    std::string first = lower(argv[1]);
    if (first.size() < 2 || (first[0] != '/' && first[0] != '-')) return bad(usage + argv[1]);
    const char letter = first[1];
    // The window may follow after a colon or as the next argument.
    std::string value;
    bool hasValue = false;
    int used = 2;
    if (first.size() > 2) {
        if (first[2] != ':') return bad(usage + argv[1]);
        value = first.substr(3);
        hasValue = true;
    } else if (argc > 2) {
        value = argv[2];
        hasValue = true;
        used = 3;
    }
    if (argc > used) return bad(std::string("unexpected argument: ") + argv[used]);
    switch (letter) {
    case 's':
        if (hasValue) return bad(std::string("/s takes no value: ") + value);
        command.mode = SaverMode::fullScreen;
        return command;
    case 'p':
        if (!hasValue) return bad("/p needs the preview window's handle: /p HWND");
        if (!parseHandle(value, &command.window))
            return bad("/p: expected a window handle, a decimal number: " + value);
        command.mode = SaverMode::preview;
        return command;
    case 'c':
        if (hasValue && !parseHandle(value, &command.window))
            return bad("/c: expected a window handle, a decimal number: " + value);
        command.mode = SaverMode::settings;
        return command;
    default:
        return bad(usage + argv[1]);
    }
}

SaverSettings sanitizeSaverSettings(SaverSettings settings) {
    if (settings.speed < minSaverSpeed) settings.speed = minSaverSpeed;
    if (settings.speed > maxSaverSpeed) settings.speed = maxSaverSpeed;
    if (settings.targetFps > maxSaverTargetFps) settings.targetFps = maxSaverTargetFps;
    if (settings.light > saverPassingDay) settings.light = saverDesignedLight;
    if (settings.dayMinutes < 1) settings.dayMinutes = 1;
    if (settings.dayMinutes > maxSaverDayMinutes) settings.dayMinutes = maxSaverDayMinutes;
    if (uint32_t(settings.monitors) > uint32_t(MonitorUse::span))
        settings.monitors = MonitorUse::each;
    return settings;
}

std::string parseSaverNumber(const std::string& text, uint32_t min, uint32_t max, uint32_t* value) {
    const std::string range =
        "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    long long v = 0;
    const NumberFault fault = readWholeNumber(text, min, max, &v);
    if (fault == NumberFault::notANumber) return "expected " + range;
    if (fault != NumberFault::none) return "out of range: expected " + range;
    *value = uint32_t(v);
    return {};
}

std::vector<std::string> saverSeedOptions(const SaverSettings& settings) {
    if (settings.randomSeed) return {};
    return {"--seed", std::to_string(settings.seed)};
}

std::vector<std::string> saverProgramArguments(const SaverCommand& command,
                                               const SaverSettings& settings,
                                               const std::string& program) {
    std::vector<std::string> args = {program, "--no-error-boxes"};
    if (command.mode == SaverMode::fullScreen) {
        args.push_back("--screensaver");
    } else if (command.mode == SaverMode::preview) {
        args.push_back("--window-id");
        args.push_back(std::to_string(command.window));
    } else {
        return {};
    }
    for (const std::string& option : saverSeedOptions(settings)) args.push_back(option);
    if (settings.speed != 100) {
        char factor[16];
        std::snprintf(factor, sizeof factor, "%g", settings.speed / 100.0);
        args.push_back("--autopilot-speed");
        args.push_back(factor);
    }
    if (settings.targetFps > 0) {
        args.push_back("--target-fps");
        args.push_back(std::to_string(settings.targetFps));
    }
    if (settings.light == saverRandomTime) {
        args.push_back("--time-of-day");
        args.push_back("random");
    } else if (settings.light == saverPassingDay) {
        args.push_back("--day-length");
        args.push_back(std::to_string(settings.dayMinutes));
    }
    // The preview is one window whatever the monitors.
    if (command.mode == SaverMode::fullScreen && settings.monitors != MonitorUse::each) {
        args.push_back("--monitors");
        // --monitors' words, in the order of MonitorUse.
        static const char* const words[] = {"each", "primary", "span"};
        args.push_back(words[int(settings.monitors)]);
    }
    return args;
}

bool isSaverFileName(const std::string& path) {
    return path.size() >= 4 && lower(path.substr(path.size() - 4)) == ".scr";
}
