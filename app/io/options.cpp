// options.cpp: the command line, parsed with CLI11. Every value is checked here, so a bad
// one ends the program with status 2 before anything is drawn.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/io/options.h"
#include "cragfield_version.h"
#include "platform/output_file.h"
#include "platform/platform.h"
#include "render/png_text.h"

// A whole decimal number from min to max into *value; otherwise what is wrong with it.
static std::string parseWhole(const std::string& text, long long min, long long max,
                              long long* value) {
    const char* p = text.c_str();
    char* end;
    errno = 0;
    long long v = std::strtoll(p, &end, 10);
    if (end == p || *end != '\0' || std::isspace(uint8_t(*p)))
        return "expected a whole number: " + text;
    if (errno == ERANGE || v > max) {
        if (v < 0) return "must be at least " + std::to_string(min) + ": " + text;
        return "out of range, at most " + std::to_string(max) + ": " + text;
    }
    if (v < min) return "must be at least " + std::to_string(min) + ": " + text;
    *value = v;
    return {};
}

// A render farm's frame range: A-B, 1-based and inclusive, or A- for "to the end" (last 0).
static std::string parseFrameRange(const std::string& text, long* first, long* last) {
    const size_t dash = text.find('-');
    long long a = 0, b = 0;
    const std::string expected = "expected A-B or A- (frames from 1, A at most B): " + text;
    if (dash == std::string::npos || !parseWhole(text.substr(0, dash), 1, maxFrames, &a).empty())
        return expected;
    const std::string lastText = text.substr(dash + 1);
    if (!lastText.empty() && (!parseWhole(lastText, 1, maxFrames, &b).empty() || b < a))
        return expected;
    *first = long(a);
    *last = long(b);
    return {};
}

// An X window id, decimal or 0x hex, not 0.
static std::string parseWindowId(const std::string& text, uint64_t* id) {
    const char* p = text.c_str();
    char* end;
    errno = 0;
    const unsigned long long v = std::strtoull(p, &end, 0);
    if (end == p || *end != '\0' || !std::isdigit(uint8_t(*p)) || errno == ERANGE || v == 0 ||
        v > UINT32_MAX)
        return "expected a window id, decimal or 0x hex: " + text;
    *id = v;
    return {};
}

// A finite decimal number from min to max into *value; otherwise what is wrong with it.
static std::string parseNumber(const std::string& text, double min, double max, double* value) {
    const char* p = text.c_str();
    char* end;
    double v = std::strtod(p, &end);
    if (end == p || *end != '\0' || std::isspace(uint8_t(*p))) return "expected a number: " + text;
    if (!std::isfinite(v)) return "must be a finite number: " + text;
    char limit[32];
    if (v < min) {
        std::snprintf(limit, sizeof limit, "%g", min);
        return "must be at least " + std::string(limit) + ": " + text;
    }
    if (v > max) {
        std::snprintf(limit, sizeof limit, "%g", max);
        return "out of range, at most " + std::string(limit) + ": " + text;
    }
    *value = v;
    return {};
}

// "WxH" with both sides whole numbers from 1 to maxImageSide.
static std::string parseSize(const std::string& text, int* width, int* height) {
    const std::string usage = "expected WIDTHxHEIGHT, e.g. 1280x720, each from 1 to " +
                              std::to_string(maxImageSide) + ": " + text;
    size_t x = text.find('x');
    if (x == std::string::npos) return usage;
    long long w = 0, h = 0;
    if (!parseWhole(text.substr(0, x), 1, maxImageSide, &w).empty() ||
        !parseWhole(text.substr(x + 1), 1, maxImageSide, &h).empty())
        return usage;
    *width = int(w);
    *height = int(h);
    return {};
}

static std::string parseCamera(const std::string& text, CameraStart* camera) {
    static const char* const names[6] = {"X", "Y", "Z", "YAW", "PITCH", "ROLL"};
    double v[6] = {0, 0, 0, 0, 0, 0};
    int count = 0;
    const char* p = text.c_str();
    while (count < 6) {
        char* end;
        v[count] = std::strtod(p, &end);
        if (end == p) break;
        count++;
        p = end;
        if (*p != ',') break;
        p++;
    }
    if (*p != '\0' || count < 5) return "expected X,Y,Z,YAW,PITCH[,ROLL] as numbers: " + text;
    char trouble[160];
    for (int i = 0; i < count; i++) {
        double limit = i < 3                ? maxCameraCoordinate
                       : names[i][0] == 'P' ? maxCameraPitchDegrees
                                            : maxCameraTurnDegrees;
        const char* unit = i < 3 ? "" : " degrees";
        if (!std::isfinite(v[i]))
            std::snprintf(trouble, sizeof trouble, "%s must be a finite number", names[i]);
        else if (std::fabs(v[i]) > limit)
            std::snprintf(trouble, sizeof trouble, "%s = %.10g is out of range, from %g to %g%s",
                          names[i], v[i], -limit, limit, unit);
        else
            continue;
        return trouble + (": " + text);
    }
    // Kept in double: far from the start a float would move the camera off the asked place.
    camera->position = {v[0], v[1], v[2]};
    camera->yaw = float(v[3]);
    camera->pitch = float(v[4]);
    camera->roll = float(v[5]);
    return {};
}

// CLI11 would read "-536.35,..." after --camera as an unknown short option; glue such values
// to their option so that negative numbers work as written (and are refused by our own
// checks, with our own words, where they do not belong). A screensaver's single-dash
// spellings become the double-dash ones.
static std::vector<std::string> joinNegativeValues(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "-root" || arg == "-window-id") arg = "-" + arg;
        bool numeric = arg == "--camera" || arg == "--frames" || arg == "--ticks" ||
                       arg == "--frame-ms" || arg == "--replay-speed" || arg == "--seed" ||
                       arg == "--autopilot-idle" || arg == "--scale" || arg == "--target-fps" ||
                       arg == "--scale-min";
        if (numeric && i + 1 < argc && argv[i + 1][0] == '-') arg += std::string("=") + argv[++i];
        args.push_back(arg);
    }
    return args;
}

// A flight named without a folder that is not in the current one (tour, or tour.flight):
// the installed one of that name, in share/cragfield/flights beside the executable's bin.
static std::string installedFlight(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (name.find('/') != std::string::npos || fs::exists(name, error)) return name;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error) return name;
    const fs::path folder = exe.parent_path().parent_path() / "share" / "cragfield" / "flights";
    for (const std::string& file : {name, name + ".flight"}) {
        if (fs::exists(folder / file, error)) return (folder / file).string();
    }
    return name;
}

// --benchmark FILE is --benchmark --replay FILE; the flight options' combinations.
static std::string checkFlightOptions(const std::string& benchmarkFlight, Options* options) {
    if (!benchmarkFlight.empty()) {
        if (!options->replay.empty())
            return "--benchmark FILE and --replay FILE exclude each other: both fly a flight";
        options->replay = installedFlight(benchmarkFlight);
    }
    const bool replay = !options->replay.empty();
    if (replay && !options->recordFlight.empty())
        return "--record-flight and --replay exclude each other";
    if (replay && options->hasCamera)
        return "--camera and --replay exclude each other: the flight starts where it was recorded";
    if (!options->recordFlight.empty() && options->headless)
        return "--record-flight records the window's input: not with --headless";
    const std::string& v = options->video;
    auto endsWith = [&v](const char* end) {
        const std::string e = end;
        return v.size() > e.size() && v.compare(v.size() - e.size(), e.size(), e) == 0;
    };
    if (!v.empty() && !endsWith(".mp4") && !endsWith(".webm"))
        return "--video: the file name must end in .mp4 or .webm: " + v;
    return {};
}

static std::string numberText(const char* format, double a, double b = 0, double c = 0,
                              double d = 0, double e = 0, double f = 0) {
    char text[400];
    std::snprintf(text, sizeof text, format, a, b, c, d, e, f);
    return text;
}

const std::vector<OptionEntry>& optionTable() {
    static const std::vector<OptionEntry> table = {
        {"--window", "WxH", "An ordinary window of this client size instead of full screen"},
        {"--headless", nullptr,
         "Draw off-screen (EGL): no display, no input. It needs an end: --frames, "
         "--screenshot alone (one frame), --replay or --benchmark"},
        {"--size", "WxH",
         numberText("Size of the off-screen image (default 1280x720), each side from 1 to %g",
                    maxImageSide)},
        {"--frames", "N",
         numberText("End after N frames, from 1 to %.0f (with --benchmark at most %.0f)", maxFrames,
                    maxBenchmarkFrames)},
        {"--screenshot", "FILE", "Write the last frame to FILE as an 8-bit RGB PNG"},
        {"--camera", "X,Y,Z,YAW,PITCH[,ROLL]",
         numberText("Start the camera there: X, Y and Z from %g to %g, YAW and ROLL from %g to "
                    "%g degrees, PITCH from %g to %g degrees",
                    -maxCameraCoordinate, maxCameraCoordinate, -maxCameraTurnDegrees,
                    maxCameraTurnDegrees, -maxCameraPitchDegrees, maxCameraPitchDegrees)},
        {"--ticks", "MS", "Virtual clock: first reading, ms, from 0 to 4294967295"},
        {"--frame-ms", "MS",
         "Virtual clock: ms from frame to frame, from 0 (a clock that stands still) to 1000000; "
         "headless runs always use the virtual clock"},
        {"--no-error-boxes", nullptr,
         "Errors go to standard error only, never to a dialog box (also: "
         "CRAGFIELD_NO_ERROR_BOXES=1)"},
        {"--benchmark", "[FILE]",
         "Fly a fixed scripted path on the virtual clock (default 600 frames, 16 ms a frame), "
         "or the recorded flight FILE (a name without a folder, such as tour, is also looked "
         "for among the installed flights), and report frame times"},
        {"--benchmark-json", "FILE",
         "With --benchmark: also write the figures and every frame's times as JSON"},
        {"--fps", nullptr, "Print the frame rate once a second"},
        {"--record", "DIR",
         "Write every frame as DIR/frame-000001.png, ... on the virtual clock (default 1000/30 "
         "ms a frame)"},
        {"--record-flight", "FILE",
         "In the window: write what the flight reads from the clock, keys and mouse into FILE"},
        {"--replay", "FILE",
         "Fly the recorded flight FILE again, in a window or headless (at its recorded size "
         "unless --size says otherwise)"},
        {"--replay-speed", "X",
         numberText("With --replay: fly X times as fast as recorded, from %g to %g (default "
                    "1): in a window on the wall clock, headless in the --video",
                    minReplaySpeed, maxReplaySpeed)},
        {"--video", "FILE", "Encode the frames into FILE (.mp4 or .webm) with the ffmpeg program"},
        {"--fps-video", "N",
         numberText("Frames a second of --video, from 1 to %g (default 30)", maxFpsVideo)},
        {"--seed", "N|random",
         "Build the world from seed N (0 to 4294967295) instead of the designed one; random: "
         "pick one and print it"},
        {"--autopilot", nullptr,
         "The camera flies itself; a touch of the mouse or a key takes over"},
        {"--autopilot-idle", "S",
         "Seconds without a touch before the autopilot flies on (default 10)"},
        {"--autopilot-speed", "X",
         numberText("With --autopilot or a screensaver: fly X times as fast, from %g to %g "
                    "(default 1); the clouds and the water keep pace, like a film run faster",
                    minAutopilotSpeed, maxAutopilotSpeed)},
        {"--redraw", "FILE.png",
         "Draw again, headless, the frame a PNG of this program shows (from its text chunk); "
         "with --screenshot OUT"},
        {"--scale", "S",
         "Draw at S times the window's pixels, from 0.25 to 4, and filter to the window (above "
         "1: smoother edges, for videos and screenshots)"},
        {"--target-fps", "N",
         numberText("Let the scale follow the frame time to hold N frames a second, from 1 to "
                    "%g, between --scale-min and 1 (or --scale)",
                    double(maxTargetFps))},
        {"--scale-min", "S", "With --target-fps: the lowest scale (default 0.25)"},
        {"--vsync", "on|off", "on: wait for the display's refresh to present (default off)"},
        {"--frame-range", "A-B",
         "With --headless: draw only frames A to B of the flight (from 1; A- to its end); the "
         "frames before A are flown but not drawn. A frame already in --record DIR is not drawn "
         "again, and a --video chunk that exists is complete: a render farm's task"},
        {"--screensaver", nullptr,
         "Full screen, the cursor hidden, until a key, a mouse button or a mouse movement of "
         "more than a few pixels ends it with status 0"},
        {"--root", nullptr,
         "Draw into the window a screensaver hands over (XSCREENSAVER_WINDOW), else into the "
         "root window: xscreensaver's hack (also -root)"},
        {"--window-id", "ID",
         "Draw into the X window ID, decimal or 0x hex, that a screensaver hands over (also "
         "-window-id)"},
    };
    return table;
}

// Roff escapes: a hyphen is \-, a backslash \e; a line must not begin with a dot.
static std::string roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '-')
            out += "\\-";
        else if (c == '\\')
            out += "\\e";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

std::string manPageOptions() {
    std::string page;
    for (const OptionEntry& entry : optionTable()) {
        page += ".TP\n";
        if (entry.value)
            page += ".BI \"" + roff(entry.name) + "\" \" " + roff(entry.value) + "\"\n";
        else
            page += ".B " + roff(entry.name) + "\n";
        page += roff(entry.help) + ".\n";
    }
    page += ".TP\n.B \\-\\-help\nPrint this help message and exit.\n";
    page += ".TP\n.B \\-\\-version\nDisplay program version information and exit.\n";
    return page;
}

int parseOptions(int argc, const char* const* argv, Options* options) {
    CLI::App app{"Cragfield: a real-time fly-through of an endless mountain landscape.\n"
                 "Mouse turns, W/A/S/D or the arrow keys fly, Space flies faster, Shift shows "
                 "the mesh, F12 saves the frame, F11 or Alt+Enter switches full screen, Escape "
                 "quits.",
                 "cragfield"};
    app.set_version_flag("--version", "cragfield " CRAGFIELD_VERSION);

    // Every value comes in as text and is checked below, so that every refusal says in plain
    // words what the program takes.
    std::map<std::string, std::string> text;
    std::map<std::string, CLI::Option*> given;
    for (const OptionEntry& entry : optionTable()) {
        CLI::Option* option;
        if (!entry.value) {
            option = app.add_flag(entry.name, entry.help);
        } else {
            option =
                app.add_option(entry.name, text[entry.name], entry.help)->type_name(entry.value);
            if (entry.value[0] == '[') option->expected(0, 1);
        }
        given[entry.name] = option;
    }
    auto has = [&given](const char* name) { return given.at(name)->count() > 0; };
    const std::string &window = text["--window"], &size = text["--size"],
                      &camera = text["--camera"], &frames = text["--frames"],
                      &ticks = text["--ticks"], &frameMs = text["--frame-ms"],
                      &benchmarkFlight = text["--benchmark"], &replaySpeed = text["--replay-speed"],
                      &fpsVideo = text["--fps-video"], &windowId = text["--window-id"],
                      &seed = text["--seed"], &autopilotIdle = text["--autopilot-idle"],
                      &autopilotSpeed = text["--autopilot-speed"], &scale = text["--scale"],
                      &targetFps = text["--target-fps"], &scaleMin = text["--scale-min"],
                      &vsync = text["--vsync"], &frameRange = text["--frame-range"];

    std::vector<std::string> args = joinNegativeValues(argc, argv);
    std::reverse(args.begin(), args.end()); // CLI11 takes a reversed vector
    std::string problem;
    try {
        app.parse(args);
    } catch (const CLI::CallForHelp& e) {
        std::printf("%s", app.help().c_str());
        return 0;
    } catch (const CLI::CallForVersion& e) {
        std::printf("%s\n", e.what());
        return 0;
    } catch (const CLI::ParseError& e) {
        problem = e.what();
    }

    auto check = [&](const char* option, const std::string& trouble) {
        if (problem.empty() && !trouble.empty()) problem = option + (": " + trouble);
    };
    options->headless = has("--headless");
    options->noErrorBoxes = has("--no-error-boxes");
    options->fps = has("--fps");
    options->screenshot = text["--screenshot"];
    options->benchmarkJson = text["--benchmark-json"];
    options->recordDir = text["--record"];
    options->recordFlight = text["--record-flight"];
    options->replay = text["--replay"];
    options->video = text["--video"];
    options->screensaver = has("--screensaver");
    options->autopilot = has("--autopilot");
    options->redraw = text["--redraw"];
    options->hostRoot = has("--root");
    if (!window.empty())
        check("--window", parseSize(window, &options->windowWidth, &options->windowHeight));
    if (!size.empty()) check("--size", parseSize(size, &options->width, &options->height));
    if (!camera.empty()) check("--camera", parseCamera(camera, &options->camera));
    options->hasCamera = !camera.empty();
    options->benchmark = has("--benchmark");
    options->hasSize = !size.empty();
    long long count = 0, firstTick = 0, videoRate = options->fpsVideo;
    const bool hasFrames = !frames.empty(), hasTicks = !ticks.empty();
    const bool hasFrameMs = !frameMs.empty();
    if (hasFrames)
        check("--frames",
              parseWhole(frames, 1, options->benchmark ? maxBenchmarkFrames : maxFrames, &count));
    if (hasTicks) check("--ticks", parseWhole(ticks, 0, UINT32_MAX, &firstTick));
    if (hasFrameMs) check("--frame-ms", parseNumber(frameMs, 0, maxFrameMs, &options->frameMs));
    if (!fpsVideo.empty()) check("--fps-video", parseWhole(fpsVideo, 1, maxFpsVideo, &videoRate));
    options->fpsVideo = int(videoRate);
    double number = 0;
    if (!scale.empty()) {
        check("--scale", parseNumber(scale, minScale, maxScale, &number));
        options->scale = float(number);
    }
    if (!targetFps.empty()) {
        long long fps = 0;
        check("--target-fps", parseWhole(targetFps, 1, maxTargetFps, &fps));
        options->targetFps = int(fps);
    }
    if (!scaleMin.empty()) {
        check("--scale-min", parseNumber(scaleMin, minScale, maxScale, &number));
        options->scaleMin = float(number);
    }
    if (!frameRange.empty())
        check("--frame-range",
              parseFrameRange(frameRange, &options->rangeFirst, &options->rangeLast));
    if (!vsync.empty() && vsync != "on" && vsync != "off")
        check("--vsync", "expected on or off: " + vsync);
    options->vsync = vsync == "on";
    if (problem.empty() && !scaleMin.empty() && targetFps.empty())
        problem = "--scale-min goes with --target-fps";
    if (problem.empty() && options->scaleMin > options->scale) {
        char limits[120];
        std::snprintf(limits, sizeof limits,
                      "--scale-min %g is above the highest scale, %g (--scale, or 1)",
                      double(options->scaleMin), double(options->scale));
        problem = limits;
    }
    if (!seed.empty() && seed != "random") {
        long long value = 0;
        check("--seed", parseWhole(seed, 0, UINT32_MAX, &value));
        options->seed = uint32_t(value);
    }
    options->hasSeed = !seed.empty();
    if (!autopilotIdle.empty())
        check("--autopilot-idle",
              parseNumber(autopilotIdle, 0, maxAutopilotIdleS, &options->autopilotIdleS));
    if (problem.empty() && !autopilotIdle.empty() && !options->autopilot)
        problem = "--autopilot-idle goes with --autopilot";
    if (problem.empty() && options->autopilot && !options->replay.empty())
        problem = "--autopilot and --replay exclude each other: a replay flies its recorded input";
    if (problem.empty() && options->hasSeed && !options->replay.empty())
        problem = "--seed and --replay exclude each other: the flight carries its world's seed";
    if (problem.empty() && !options->redraw.empty()) {
        // Only the chunk decides the frame: anything else would draw a different one.
        for (const CLI::Option* option : app.get_options())
            if (option->count() > 0 && option->get_name() != "--redraw" &&
                option->get_name() != "--screenshot" && option->get_name() != "--no-error-boxes")
                problem = "--redraw takes only --screenshot OUT (and --no-error-boxes), not " +
                          option->get_name();
        if (problem.empty() && options->screenshot.empty())
            problem = "--redraw needs --screenshot OUT: where to write the frame";
        std::vector<std::string> redrawArgs;
        if (problem.empty()) {
            std::string chunk, trouble;
            if (!readPngRedrawText(options->redraw, &chunk, &trouble))
                problem = "--redraw: " + trouble;
            else if (!splitRedrawText(chunk, &redrawArgs))
                problem = "--redraw: " + options->redraw +
                          ": the redraw text is not a command line of this program";
        }
        if (problem.empty()) {
            redrawArgs.push_back("--screenshot");
            redrawArgs.push_back(options->screenshot);
            if (options->noErrorBoxes) redrawArgs.push_back("--no-error-boxes");
            std::vector<const char*> redrawArgv;
            for (const std::string& a : redrawArgs) redrawArgv.push_back(a.c_str());
            Options redrawn;
            const int status = parseOptions(int(redrawArgv.size()), redrawArgv.data(), &redrawn);
            if (status >= 0) return status == 0 ? 2 : status;
            redrawn.redraw = options->redraw;
            *options = redrawn;
            return -1;
        }
    }
    if (!windowId.empty()) check("--window-id", parseWindowId(windowId, &options->hostWindow));
    // The screensaver names its window in the environment of the hack it starts.
    const char* saverWindow = std::getenv("XSCREENSAVER_WINDOW");
    if (problem.empty() && windowId.empty() && saverWindow && *saverWindow)
        check("XSCREENSAVER_WINDOW", parseWindowId(saverWindow, &options->hostWindow));
    const bool hosted = options->hostWindow || options->hostRoot;
    if (problem.empty() && hosted && (options->headless || !window.empty()))
        problem = "--root and --window-id draw into a window given: not with --headless or "
                  "--window";
    if (!autopilotSpeed.empty()) {
        check("--autopilot-speed", parseNumber(autopilotSpeed, minAutopilotSpeed, maxAutopilotSpeed,
                                               &options->autopilotSpeed));
        if (problem.empty() && !options->autopilot && !options->screensaver && !hosted)
            problem = "--autopilot-speed goes with --autopilot (or a screensaver: --screensaver, "
                      "--root, --window-id)";
    }
    if (problem.empty() && options->screensaver &&
        (options->headless || !window.empty() || hosted || options->benchmark ||
         !options->replay.empty() || !options->recordFlight.empty()))
        problem = "--screensaver runs full screen on its own: not with --headless, --window, "
                  "--root, --window-id, --benchmark, --replay or --record-flight";
    if (problem.empty() && options->headless && !platformOffersHeadless())
        problem = "--headless is not offered on this platform: off-screen drawing needs EGL, "
                  "which only the Linux build has; use --window WxH for a window of that size";
    if (problem.empty() && options->headless && !window.empty())
        problem = "--window and --headless exclude each other";
    if (problem.empty()) problem = checkFlightOptions(benchmarkFlight, options);
    if (!replaySpeed.empty()) {
        check("--replay-speed",
              parseNumber(replaySpeed, minReplaySpeed, maxReplaySpeed, &options->replaySpeed));
        if (problem.empty() && (options->replay.empty() || options->benchmark))
            problem = "--replay-speed goes with --replay (a benchmark flies as fast as it can)";
    }
    if (problem.empty() && !fpsVideo.empty() && options->video.empty())
        problem = "--fps-video goes with --video";
    if (problem.empty() && hasFrameMs && !options->video.empty())
        problem = "--frame-ms and --video exclude each other: the video's clock is --fps-video";
    // Every frame of a range must come out as it would in a run of the whole flight.
    if (problem.empty() && !frameRange.empty() && !options->headless)
        problem = "--frame-range draws part of a flight headless: add --headless";
    if (problem.empty() && !frameRange.empty() && seed == "random")
        problem = "--frame-range and --seed random exclude each other: every range must fly the "
                  "same world; give --seed N";
    if (problem.empty() && !options->benchmarkJson.empty() && !options->benchmark)
        problem = "--benchmark-json goes with --benchmark";
    // Headless there is no Escape: something on the command line must end the run.
    const bool ends =
        hasFrames || options->benchmark || !options->replay.empty() || options->rangeLast > 0;
    if (problem.empty() && options->headless && !ends && options->screenshot.empty())
        problem = "--headless has nothing to end it: give --frames N, --screenshot FILE (one "
                  "frame), --replay FILE or --benchmark";
    if (!problem.empty()) {
        std::fprintf(stderr, "cragfield: %s\nTry 'cragfield --help' for more information.\n",
                     problem.c_str());
        return 2;
    }

    options->seedRandom = seed == "random";
    options->hasVsync = !vsync.empty();
    options->frames = long(count);
    options->ticks = uint32_t(firstTick);
    options->hasTicks = hasTicks;
    options->hasFrameMs = hasFrameMs;
    return -1;
}

bool checkOutputPaths(const Options& options) {
    const struct {
        const char* option;
        const std::string& path;
    } outputs[] = {{"--screenshot", options.screenshot},
                   {"--benchmark-json", options.benchmarkJson},
                   {"--video", options.video}};
    for (const auto& output : outputs) {
        std::string error;
        if (output.path.empty() || checkOutputPath(output.path, &error)) continue;
        std::fprintf(stderr, "cragfield: %s: cannot write %s\n", output.option, error.c_str());
        return false;
    }
    return true;
}
