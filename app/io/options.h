// options.h: the command line. With no options the program runs full screen exactly as
// designed; the options add windowed, headless, scripted and recorded runs.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/core/camera.h"
#include "platform/platform.h"
#include "render/core/sky_model.h"
#include "terrain/noise.h"

constexpr double maxAutopilotIdleS = 1.0e6;
constexpr double minAutopilotSpeed = 0.1, maxAutopilotSpeed = 4;
constexpr double minScale = 0.25, maxScale = 4;
constexpr int maxTargetFps = 1000;

constexpr long benchmarkDefaultFrames = 600;
constexpr long maxFrames = 2147483647;
// The benchmark keeps every frame's times: a million frames is 4.4 hours of flight at 16 ms.
constexpr long maxBenchmarkFrames = 1000000;
constexpr int maxImageSide = 16384;
constexpr double maxFrameMs = 1.0e6;
// Yaw and roll as a float stay within 1/256 degree of what was written up to here: a hundred
// turns either way.
constexpr double maxCameraTurnDegrees = 36000;
// The camera holds its pitch within this each frame; a start beyond it would be changed unseen.
constexpr double maxCameraPitchDegrees = 89;
constexpr double benchmarkDefaultFrameMs = 16;
constexpr double minReplaySpeed = 0.01, maxReplaySpeed = 100;
// A key placed at a fixed step: a thousandth of a second to a day.
constexpr double minKeySeconds = 0.001, maxKeySeconds = 86400;
constexpr int maxFpsVideo = 240;
constexpr int recordDefaultFps = 30;
constexpr double recordDefaultFrameMs = 1000.0 / recordDefaultFps; // true speed at 30 fps

constexpr int defaultImageWidth = 1280, defaultImageHeight = 720;
constexpr int defaultFpsVideo = 30;
constexpr double defaultReplaySpeed = 1;
constexpr double defaultAutopilotIdleS = 10;
constexpr double defaultAutopilotSpeed = 1;

struct Options {
    bool headless = false;
    bool gles = false;                                          // --gles: OpenGL ES 3.0
    int windowWidth = 0, windowHeight = 0;                      // 0: full screen
    int width = defaultImageWidth, height = defaultImageHeight; // off-screen image size
    long frames = 0;                                            // 0: not given
    std::string screenshot;
    bool hasCamera = false;
    CameraStart camera;
    bool hasTicks = false, hasFrameMs = false; // a virtual clock asked for
    uint32_t ticks = 0;
    double frameMs = 0;
    bool noErrorBoxes = false;
    bool benchmark = false; // fly the scripted path and report frame times
    std::string benchmarkJson;
    bool fps = false;         // a frame-rate line once a second
    bool hud = false;         // the display of figures over the frame, from the start
    std::string recordDir;    // every frame as a PNG in this folder
    bool hasSize = false;     // --size given: a headless replay keeps the recorded size otherwise
    std::string recordFlight; // what the frame loop reads from the machine, into this file
    std::string replay;       // a recorded flight flown again (also --benchmark FILE)
    std::string path;         // a keyed camera path flown (app/io/camera_path_file.h)
    bool countFrames = false; // print the frames the run would draw, and draw none
    std::string recordPath;   // keys placed in the window with K, into this path file
    double keySeconds = 0;    // with recordPath: each key this long after the one before; 0: wall
    std::string video;        // .mp4 or .webm through ffmpeg
    int fpsVideo = defaultFpsVideo;
    // Drawing into a window handed over (a screensaver's): --window-id, or --root (the
    // screensaver's window from XSCREENSAVER_WINDOW, else the root window).
    uint64_t hostWindow = 0;
    bool hostRoot = false;
    bool screensaver = false;                // full screen until a key, a button or the mouse stirs
    MonitorUse monitors = MonitorUse::each;  // what a screensaver shows on the monitors
    double replaySpeed = defaultReplaySpeed; // a replay's pace against the recorded one
    bool hasSeed = false;        // --seed given; a replay takes its flight's seed otherwise
    bool seedRandom = false;     // --seed random: the caller draws one
    uint32_t seed = latticeSeed; // the designed world unless --seed says otherwise
    bool autopilot = false;      // the camera flies itself until a person touches a control
    double autopilotIdleS = defaultAutopilotIdleS; // seconds without a touch before it flies on
    double autopilotSpeed = defaultAutopilotSpeed; // its flight's pace against the usual one
    std::string redraw;               // the PNG whose redraw text chunk gave these options
    float scale = 1;                  // the passes draw at this times the window's pixels
    int targetFps = 0;                // 0: the scale stays; otherwise it follows the frame time
    float scaleMin = float(minScale); // with targetFps: the lowest scale
    int quality = 0;                  // the picture's level, render/core/quality.h; 0 designed
    bool hasVsync = false;            // --vsync given
    bool vsync = false;               // --vsync on: a swap interval of 1
    // --frame-range A-B: frames before A are simulated, not drawn; B 0: to the flight's end.
    long rangeFirst = 0, rangeLast = 0; // 0: no range
    // --sun, --time-of-day, --day-length, --haze, --clouds: the light of a chosen hour. Off
    // unless one of them is given.
    DaylightSettings light;
    bool timeOfDayRandom = false; // --time-of-day random: the caller draws the hour
};

// Parses argv into options. Returns -1 to go on, or the status to exit with: 0 after --help
// or --version, 2 after a bad option (the message and usage already on standard error).
int parseOptions(int argc, const char* const* argv, Options* options);

// What an option's value is, and so how it is read and checked.
enum class OptionKind {
    flag,         // no value
    whole,        // a whole number from min to max
    real,         // a finite number from min to max
    size,         // WxH, each side a whole number from 1 to max
    camera,       // X,Y,Z,YAW,PITCH[,ROLL] within the camera's ranges
    seed,         // a whole number from min to max, or "random"
    onOff,        // on or off
    choice,       // one of the words of value, "a|b|c"
    windowId,     // a window's id, decimal or 0x hex
    frameRange,   // A-B or A-: frames from 1 to max, A at most B
    sun,          // ELEVATION,AZIMUTH in degrees: elevation from min to max, any azimuth
    timeOfDay,    // a named time, an hour from 0 to 24, or "random"
    text,         // a file or folder name (ending in one of endings, when there are any)
    optionalText, // a file name that may be left out
};

// What an option needs or excludes. The names are options of the table, or "NAME VALUE" for
// an option whose value may be left out, given with it ("--benchmark FILE").
struct OptionRule {
    enum How {
        needs,    // one of names must be given too
        excludes, // none of names may be given
        only,     // nothing but names may be given with it: the refusal adds ", not OPTION"
    } how;
    std::vector<const char*> names;
    const char* refusal; // the message, whole
};

// What one option's text gave, as its kind reads it (options.cpp).
struct OptionValue;

// The member of Options a given option's value goes into, of the type its kind reads: a size
// fills a width and a height, a frame range its first and last frame.
using OptionField = std::variant<std::monostate, bool Options::*, int Options::*, long Options::*,
                                 uint32_t Options::*, uint64_t Options::*, float Options::*,
                                 double Options::*, MonitorUse Options::*, std::string Options::*,
                                 CameraStart Options::*, std::pair<int Options::*, int Options::*>,
                                 std::pair<long Options::*, long Options::*>>;

// One option: its name, its value's name (null for a flag; "[...]" when it may be left out),
// what it does, and the rules its value and its company keep. The one table below is the
// command line: parseOptions reads and checks every value and rule from it and stores each
// value where its entry says, and --help and the man page's OPTIONS section are made from it,
// so adding an option is adding an entry (and its member in Options). In help, "{min}",
// "{max}", "{default}" and "{narrowedMax}" stand for the entry's numbers.
struct OptionEntry {
    const char* name;
    const char* value;
    std::string help;
    OptionKind kind = OptionKind::flag;
    // Where a given option goes: its value into field, true into given (all a flag says, or
    // the hasX beside a value whose default cannot tell it was given), and through take what
    // it means beyond one member (the light, --benchmark's flight, "random").
    OptionField field = {};
    bool Options::*given = nullptr;
    void (*take)(const OptionValue& value, Options* options) = nullptr;
    // A variable whose value stands for the option's when it is not given.
    const char* environment = nullptr;
    // It names a file or folder the run writes (a render farm's task writes only the farm's).
    bool writes = false;
    // It decides a frame's pixels: a PNG's redraw text may carry it, and nothing else.
    bool draws = false;
    double min = 0, max = 0;
    double fallback = 0; // the default the help states
    // With this option given, the value's highest is narrowedMax instead of max.
    const char* narrowedBy = nullptr;
    double narrowedMax = 0;
    std::vector<const char*> endings = {};
    std::vector<OptionRule> rules = {};
};
const std::vector<OptionEntry>& optionTable();

// Whether parsing can store what the entry is given: a flag through given alone, a value into
// a field of a type its kind reads into, or through take.
bool optionFieldFits(const OptionEntry& entry);

// The man page's OPTIONS section in roff, --help and --version last (packaging/man_options.cpp
// writes it at build time).
std::string manPageOptions();

// A flight named without a folder (--benchmark tour) that is neither here nor among the
// installed flights (nor, run from the build tree, the source tree's): where it was looked
// for. Empty when it is there or named with a folder.
std::string missingFlight(const std::string& name);

// X,Y,Z,YAW,PITCH[,ROLL] in --camera's ranges into camera; what is wrong in --camera's words,
// or empty. Path files read their keys' cameras through it too.
std::string parseCamera(const std::string& text, CameraStart* camera);

// Every file the options name for writing, checked before the first frame; false after a
// message "cragfield: OPTION: cannot write PATH: REASON" on standard error.
bool checkOutputPaths(const Options& options);
