// screensaver_args.h: the command line Windows gives a screensaver (cragfield.scr) and its
// stored settings, turned into the program's own options. Pure: no system calls, so that every
// case is tested on any platform; platform/win32/ reads the registry and shows the dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "terrain/noise.h"

enum class SaverMode {
    settings,   // /c, /c:HWND, or nothing: the settings dialog
    fullScreen, // /s
    preview,    // /p HWND or /p:HWND: inside the settings' little monitor
    bad,        // anything else: problem says what
};

struct SaverCommand {
    SaverMode mode = SaverMode::settings;
    uint64_t window = 0; // /p: the preview window; /c: the dialog's owner (0: none)
    std::string problem;
};

// argv[1] onwards as Windows passes them, letters in either case and '-' for '/'.
SaverCommand parseSaverArguments(int argc, const char* const* argv);

enum : uint32_t { saverDesignedLight = 0, saverRandomTime = 1, saverPassingDay = 2 };

struct SaverSettings {
    bool randomSeed = true;      // a new world every time
    uint32_t seed = latticeSeed; // the world when not random: the designed one unless changed
    uint32_t speed = 100;        // percent of the usual flight speed
    // Frames a second the render scale holds where frames come slowly (0: the full picture at
    // whatever rate it comes).
    uint32_t targetFps = 0;
    MonitorUse monitors = MonitorUse::each; // /s on a desktop of several monitors
    // The time of day: as designed, a random hour each start, or a day passing in dayMinutes.
    uint32_t light = saverDesignedLight;
    uint32_t dayMinutes = 10;
};

constexpr uint32_t minSaverSpeed = 10, maxSaverSpeed = 400;
constexpr uint32_t maxSaverDayMinutes = 1440;
constexpr uint32_t maxSaverTargetFps = 240;

// Values read back from the registry, kept within range (a hand-edited value may be anything).
SaverSettings sanitizeSaverSettings(SaverSettings settings);

// The dialog's fields as typed: a whole number within range, or what is wrong with it.
std::string parseSaverNumber(const std::string& text, uint32_t min, uint32_t max, uint32_t* value);

// The world's seed as the program's options. Random is what a screensaver does unasked, so
// only a fixed seed adds anything.
std::vector<std::string> saverSeedOptions(const SaverSettings& settings);

// The program's whole command line (program first) for /s or /p. Errors go to standard error
// only: a box would wait on a screen nobody is looking at. A speed other than 100 % becomes
// --autopilot-speed, a frame rate to hold --target-fps, a random time --time-of-day random, a
// passing day --day-length N, a choice of monitors other than each --monitors.
std::vector<std::string> saverProgramArguments(const SaverCommand& command,
                                               const SaverSettings& settings,
                                               const std::string& program);

// Whether a module's file name is a screensaver's: it ends in .scr, in any case.
bool isSaverFileName(const std::string& path);
