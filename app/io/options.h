// options.h: the command line. With no options the program runs full screen exactly as
// designed; the options add windowed, headless, scripted and recorded runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/core/camera.h"
#include "terrain/noise.h"

struct Options {
    bool headless = false;
    int windowWidth = 0, windowHeight = 0; // 0: full screen
    int width = 1280, height = 720;        // off-screen image size
    long frames = 0;                       // 0: not given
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
    std::string recordDir;    // every frame as a PNG in this folder
    bool hasSize = false;     // --size given: a headless replay keeps the recorded size otherwise
    std::string recordFlight; // what the frame loop reads from the machine, into this file
    std::string replay;       // a recorded flight flown again (also --benchmark FILE)
    std::string video;        // .mp4 or .webm through ffmpeg
    int fpsVideo = 30;
    // Drawing into a window handed over (a screensaver's): --window-id, or --root (the
    // screensaver's window from XSCREENSAVER_WINDOW, else the root window).
    uint64_t hostWindow = 0;
    bool hostRoot = false;
    bool screensaver = false;    // full screen until a key, a button or the mouse stirs
    double replaySpeed = 1;      // a replay's pace against the recorded one
    bool hasSeed = false;        // --seed given; a replay takes its flight's seed otherwise
    bool seedRandom = false;     // --seed random: the caller draws one
    uint32_t seed = latticeSeed; // the designed world unless --seed says otherwise
    bool autopilot = false;      // the camera flies itself until a person touches a control
    double autopilotIdleS = 10;  // seconds without a touch before it flies on
    double autopilotSpeed = 1;   // its flight's pace against the usual one
    std::string redraw;          // the PNG whose redraw text chunk gave these options
    float scale = 1;             // the passes draw at this times the window's pixels
    int targetFps = 0;           // 0: the scale stays; otherwise it follows the frame time
    float scaleMin = 0.25f;      // with targetFps: the lowest scale
    bool hasVsync = false;       // --vsync given
    bool vsync = false;          // --vsync on: a swap interval of 1
    // --frame-range A-B: frames before A are simulated, not drawn; B 0: to the flight's end.
    long rangeFirst = 0, rangeLast = 0; // 0: no range
};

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
constexpr int maxFpsVideo = 240;
constexpr double recordDefaultFrameMs = 1000.0 / 30; // plays back at true speed at 30 fps

// Parses argv into options. Returns -1 to go on, or the status to exit with: 0 after --help
// or --version, 2 after a bad option (the message and usage already on standard error).
int parseOptions(int argc, const char* const* argv, Options* options);

// One option: its name, its value's name (null for a flag; "[...]" when it may be left out)
// and what it does. The one table below is the command line: parseOptions, --help and the
// man page's OPTIONS section are all made from it, so adding an option is adding an entry
// (and its check in parseOptions).
struct OptionEntry {
    const char* name;
    const char* value;
    std::string help;
};
const std::vector<OptionEntry>& optionTable();

// The man page's OPTIONS section in roff, --help and --version last (packaging/man_options.cpp
// writes it at build time).
std::string manPageOptions();

// Every file the options name for writing, checked before the first frame; false after a
// message "cragfield: OPTION: cannot write PATH: REASON" on standard error.
bool checkOutputPaths(const Options& options);
