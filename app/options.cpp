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
#include <string>
#include <vector>

#include "app/options.h"
#include "cragfield_version.h"
#include "platform/platform.h"

// A whole decimal number from min to max into *value; otherwise what is wrong with it.
static std::string parseWhole(const std::string& text, long long min, long long max,
                              long long* value) {
    const char* p = text.c_str();
    char* end;
    errno = 0;
    // errno was cleared on the line above, so ERANGE below can only come from this call; base 10
    // keeps "010" as ten and refuses "0x10".
    long long v = std::strtoll(p, &end, 10);
    // end == p means no digits at all, and a nonzero *end means trailing text such as "12x".
    // strtoll would skip leading blanks, so a first character that is a space is refused here. The
    // uint8_t cast keeps isspace's argument in range for bytes above 127.
    if (end == p || *end != '\0' || std::isspace(uint8_t(*p)))
        return "expected a whole number: " + text;
    // On overflow strtoll returns LLONG_MAX or LLONG_MIN with ERANGE. A clamped negative value
    // means the text lay far below min, so "-99999999999999999999" reads "must be at least 1", not
    // "out of range".
    if (errno == ERANGE || v > max) {
        if (v < 0) return "must be at least " + std::to_string(min) + ": " + text;
        return "out of range, at most " + std::to_string(max) + ": " + text;
    }
    // An ordinary value below min, such as "0" for --frames with min 1. *value is written only
    // once every check has passed.
    if (v < min) return "must be at least " + std::to_string(min) + ": " + text;
    *value = v;
    return {};
}

// A finite decimal number from min to max into *value; otherwise what is wrong with it.
static std::string parseNumber(const std::string& text, double min, double max, double* value) {
    const char* p = text.c_str();
    char* end;
    // errno is not consulted: an overflowing text gives HUGE_VAL, which the finiteness test below
    // refuses, along with "inf" and "nan".
    double v = std::strtod(p, &end);
    if (end == p || *end != '\0' || std::isspace(uint8_t(*p))) return "expected a number: " + text;
    if (!std::isfinite(v)) return "must be a finite number: " + text;
    char limit[32];
    if (v < min) {
        // %g prints the limit compactly, so a min of 0.25 reads "must be at least 0.25".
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
    // The first 'x' splits the text, so "1280x720" gives "1280" and "720". "1x2x3" leaves "2x3",
    // which parseWhole refuses for its trailing text, and an uppercase "X" is not a separator.
    size_t x = text.find('x');
    if (x == std::string::npos) return usage;
    long long w = 0, h = 0;
    // Each side's own message is dropped in favour of the single usage text, which names the
    // accepted form and range.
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
    // Up to six comma-separated numbers are read left to right. The loop stops at the first text
    // that is not a number, or at a value not followed by a comma. Six values followed by a
    // seventh leave p on the seventh, so the check below refuses it.
    while (count < 6) {
        char* end;
        v[count] = std::strtod(p, &end);
        if (end == p) break;
        count++;
        p = end;
        if (*p != ',') break;
        p++;
    }
    // Fewer than five numbers, or text left over, is refused. A missing ROLL keeps the 0 from v's
    // initializer.
    if (*p != '\0' || count < 5) return "expected X,Y,Z,YAW,PITCH[,ROLL] as numbers: " + text;
    char trouble[160];
    for (int i = 0; i < count; i++) {
        // Indices 0 to 2 are coordinates, and index 4 (PITCH, the only name starting with 'P') has
        // its own limit. YAW and ROLL share the turn limit.
        double limit = i < 3                ? maxCameraCoordinate
                       : names[i][0] == 'P' ? maxCameraPitchDegrees
                                            : maxCameraTurnDegrees;
        const char* unit = i < 3 ? "" : " degrees";
        // strtod accepts "inf" and "nan", so finiteness is checked here, before the range.
        if (!std::isfinite(v[i]))
            std::snprintf(trouble, sizeof trouble, "%s must be a finite number", names[i]);
        else if (std::fabs(v[i]) > limit)
            std::snprintf(trouble, sizeof trouble, "%s = %.10g is out of range, from %g to %g%s",
                          names[i], v[i], -limit, limit, unit);
        else
            continue;
        // Only the first bad value is reported. The loop returns at once, leaving camera
        // unchanged.
        return trouble + (": " + text);
    }
    // Kept in double: far from the start a float would move the camera off the asked place.
    camera->position = {v[0], v[1], v[2]};
    // The angles are narrowed to float only after their range has been checked in double.
    camera->yaw = float(v[3]);
    camera->pitch = float(v[4]);
    camera->roll = float(v[5]);
    return {};
}

// CLI11 would read "-536.35,..." after --camera as an unknown short option; glue such values
// to their option so that negative numbers work as written (and are refused by our own
// checks, with our own words, where they do not belong).
static std::vector<std::string> joinNegativeValues(int argc, const char* const* argv) {
    std::vector<std::string> args;
    // Index 0, the program's name, is skipped, since the vector holds arguments only.
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        bool numeric = arg == "--camera" || arg == "--frames" || arg == "--ticks" ||
                       arg == "--frame-ms" || arg == "--scale" || arg == "--target-fps" ||
                       arg == "--scale-min";
        // "--frames -5" becomes "--frames=-5", so the value reaches parseWhole and is refused
        // there with "must be at least 1".
        if (numeric && i + 1 < argc && argv[i + 1][0] == '-') arg += std::string("=") + argv[++i];
        args.push_back(arg);
    }
    return args;
}

// --benchmark FILE is --benchmark --replay FILE; the flight options' combinations.
static std::string checkFlightOptions(const std::string& benchmarkFlight, Options* options) {
    // A FILE given to --benchmark is moved into options->replay. Every exclusion below then treats
    // it as a replay.
    if (!benchmarkFlight.empty()) {
        if (!options->replay.empty())
            return "--benchmark FILE and --replay FILE exclude each other: both fly a flight";
        options->replay = benchmarkFlight;
    }
    const bool replay = !options->replay.empty();
    if (replay && !options->recordFlight.empty())
        return "--record-flight and --replay exclude each other";
    if (replay && options->hasCamera)
        return "--camera and --replay exclude each other: the flight starts where it was recorded";
    if (!options->recordFlight.empty() && options->headless)
        return "--record-flight records the window's input: not with --headless";
    const std::string& v = options->video;
    // The name must be strictly longer than the suffix, so a bare ".mp4" is refused.
    auto endsWith = [&v](const char* end) {
        const std::string e = end;
        return v.size() > e.size() && v.compare(v.size() - e.size(), e.size(), e) == 0;
    };
    if (!v.empty() && !endsWith(".mp4") && !endsWith(".webm"))
        return "--video: the file name must end in .mp4 or .webm: " + v;
    return {};
}

int parseOptions(int argc, const char* const* argv, Options* options) {
    CLI::App app{"Cragfield: a real-time fly-through of an endless mountain landscape.\n"
                 "Mouse turns, W/A/S/D fly, Space flies faster, Shift shows the mesh, "
                 "Escape quits.",
                 "cragfield"};
    app.set_version_flag("--version", "cragfield " CRAGFIELD_VERSION);

    // Numbers come in as text and are checked below, so that every refusal says in plain words
    // what the program takes.
    std::string window, size, camera, frames, ticks, frameMs;
    app.add_option("--window", window, "An ordinary window of this client size, WxH")
        ->type_name("WxH");
    app.add_flag("--headless", options->headless, "Draw off-screen: no display, no input");
    app.add_option("--size", size, "Size of the off-screen image (default 1280x720)")
        ->type_name("WxH");
    app.add_option("--frames", frames,
                   "End after N frames, from 1 to " + std::to_string(maxFrames) +
                       " (with --benchmark at most " + std::to_string(maxBenchmarkFrames) + ")")
        ->type_name("N");
    app.add_option("--screenshot", options->screenshot, "Write the last frame to FILE as PNG")
        ->type_name("FILE");
    char cameraHelp[200];
    std::snprintf(cameraHelp, sizeof cameraHelp,
                  "Start the camera there: X, Y and Z from %g to %g, YAW and ROLL from %g to %g "
                  "degrees, PITCH from %g to %g degrees",
                  -maxCameraCoordinate, maxCameraCoordinate, -maxCameraTurnDegrees,
                  maxCameraTurnDegrees, -maxCameraPitchDegrees, maxCameraPitchDegrees);
    app.add_option("--camera", camera, cameraHelp)->type_name("X,Y,Z,YAW,PITCH[,ROLL]");
    app.add_option("--ticks", ticks, "Virtual clock: first reading, ms, from 0 to 4294967295")
        ->type_name("MS");
    app.add_option("--frame-ms", frameMs,
                   "Virtual clock: ms from frame to frame, from 0 (a clock that stands still) "
                   "to 1000000")
        ->type_name("MS");
    app.add_flag("--no-error-boxes", options->noErrorBoxes,
                 "Errors go to standard error only, never to a dialog box");
    std::string benchmarkFlight;
    // expected(0, 1) lets --benchmark stand alone or take one FILE. Its count() later tells
    // whether it was given at all.
    auto* benchmark =
        app.add_option("--benchmark", benchmarkFlight,
                       "Fly a fixed scripted path on the virtual clock (default 600 frames, "
                       "16 ms a frame), or the recorded flight FILE, and report frame times")
            ->expected(0, 1)
            ->type_name("[FILE]");
    app.add_option("--benchmark-json", options->benchmarkJson,
                   "With --benchmark: also write the figures and every frame's times as JSON")
        ->type_name("FILE");
    app.add_flag("--fps", options->fps, "Print the frame rate once a second");
    app.add_option("--record", options->recordDir,
                   "Write every frame as DIR/frame-000001.png, ... on the virtual clock "
                   "(default 1000/30 ms a frame)")
        ->type_name("DIR");
    app.add_option("--record-flight", options->recordFlight,
                   "In the window: write what the flight reads from the clock, keys and mouse "
                   "into FILE")
        ->type_name("FILE");
    app.add_option("--replay", options->replay,
                   "Fly the recorded flight FILE again, in a window or headless (at its "
                   "recorded size unless --size says otherwise)")
        ->type_name("FILE");
    app.add_option("--video", options->video,
                   "Encode the frames into FILE (.mp4 or .webm) with the ffmpeg program")
        ->type_name("FILE");
    auto* fpsVideo =
        app.add_option("--fps-video", options->fpsVideo, "Frames a second of --video (default 30)")
            ->type_name("N")
            ->check(CLI::Range(1, 240));

    std::string scale, targetFps, scaleMin, vsync;
    app.add_option("--scale", scale,
                   "Draw at S times the window's pixels, from 0.25 to 4, and filter to the window "
                   "(above 1: smoother edges, for videos and screenshots)")
        ->type_name("S");
    app.add_option("--target-fps", targetFps,
                   "Let the scale follow the frame time to hold N frames a second, from 1 to " +
                       std::to_string(maxTargetFps) + ", between --scale-min and 1 (or --scale)")
        ->type_name("N");
    app.add_option("--scale-min", scaleMin, "With --target-fps: the lowest scale (default 0.25)")
        ->type_name("S");
    app.add_option("--vsync", vsync, "on: wait for the display's refresh to present (default off)")
        ->type_name("on|off");

    std::vector<std::string> args = joinNegativeValues(argc, argv);
    // CLI11's vector overload consumes arguments from the back, hence the reversal.
    std::reverse(args.begin(), args.end()); // CLI11 takes a reversed vector
    std::string problem;
    // Help and version end the program at once with status 0. Any other parse error is kept in
    // problem, so that it is printed the same way as the program's own refusals.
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

    // Only the first problem is kept. Later checks still run and may store parsed values, but
    // those are never used, since a problem returns 2.
    auto check = [&](const char* option, const std::string& trouble) {
        if (problem.empty() && !trouble.empty()) problem = option + (": " + trouble);
    };
    if (!window.empty())
        check("--window", parseSize(window, &options->windowWidth, &options->windowHeight));
    if (!size.empty()) check("--size", parseSize(size, &options->width, &options->height));
    if (!camera.empty()) check("--camera", parseCamera(camera, &options->camera));
    options->hasCamera = !camera.empty();
    options->benchmark = benchmark->count() > 0;
    options->hasSize = !size.empty();
    long long count = 0, firstTick = 0;
    const bool hasFrames = !frames.empty(), hasTicks = !ticks.empty();
    const bool hasFrameMs = !frameMs.empty();
    // The limit depends on --benchmark, which was read just above. This is why options->benchmark
    // is set before the frames are parsed.
    if (hasFrames)
        check("--frames",
              parseWhole(frames, 1, options->benchmark ? maxBenchmarkFrames : maxFrames, &count));
    // UINT32_MAX fits in long long, so the whole 32-bit clock range can be given.
    if (hasTicks) check("--ticks", parseWhole(ticks, 0, UINT32_MAX, &firstTick));
    if (hasFrameMs) check("--frame-ms", parseNumber(frameMs, 0, maxFrameMs, &options->frameMs));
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
    if (!vsync.empty() && vsync != "on" && vsync != "off")
        check("--vsync", "expected on or off: " + vsync);
    // Absent or "off" both leave vsync off.
    options->vsync = vsync == "on";
    if (problem.empty() && !scaleMin.empty() && targetFps.empty())
        problem = "--scale-min goes with --target-fps";
    // A lowest scale above the highest is refused. For example, --scale 0.4 with --scale-min 0.5
    // fails here; the message names 1 as the highest when --scale is not given.
    if (problem.empty() && options->scaleMin > options->scale) {
        char text[120];
        std::snprintf(text, sizeof text,
                      "--scale-min %g is above the highest scale, %g (--scale, or 1)",
                      double(options->scaleMin), double(options->scale));
        problem = text;
    }
    if (problem.empty() && options->headless && !platformOffersHeadless())
        problem = "--headless is not offered on this platform: off-screen drawing needs EGL, "
                  "which only the Linux build has; use --window WxH for a window of that size";
    if (problem.empty() && options->headless && !window.empty())
        problem = "--window and --headless exclude each other";
    // The flight checks run only once everything else has passed, because they also write
    // options->replay.
    if (problem.empty()) problem = checkFlightOptions(benchmarkFlight, options);
    if (problem.empty() && fpsVideo->count() > 0 && options->video.empty())
        problem = "--fps-video goes with --video";
    if (problem.empty() && hasFrameMs && !options->video.empty())
        problem = "--frame-ms and --video exclude each other: the video's clock is --fps-video";
    if (problem.empty() && !options->benchmarkJson.empty() && !options->benchmark)
        problem = "--benchmark-json goes with --benchmark";
    if (!problem.empty()) {
        // The message is followed by the whole help text on standard error, and status 2 is
        // returned.
        std::fprintf(stderr, "cragfield: %s\n\n%s", problem.c_str(), app.help().c_str());
        return 2;
    }

    // count stays 0 when --frames is absent.
    options->frames = long(count);
    // A recorded flight ends with its file.
    if (!hasFrames && options->benchmark && options->replay.empty())
        options->frames = benchmarkDefaultFrames;
    // The range check allowed 0 to UINT32_MAX, so this narrowing keeps the value intact.
    options->ticks = uint32_t(firstTick);
    // Headless, benchmark and recorded runs always use the virtual clock: a frame is then a
    // pure function of the options, whatever the machine's speed.
    bool recording = !options->recordDir.empty();
    bool video = !options->video.empty();
    // --ticks or --frame-ms alone also switch on the virtual clock, even in a window.
    options->virtualClock =
        options->headless || options->benchmark || recording || video || hasTicks || hasFrameMs;
    // A --frame-ms that was given always wins; --video is excluded alongside it above. Otherwise a
    // video's frame time follows its rate: 30 frames a second gives 1000 / 30 = 33.33 ms.
    if (!hasFrameMs) {
        if (video)
            options->frameMs = 1000.0 / options->fpsVideo;
        else if (recording)
            options->frameMs = recordDefaultFrameMs;
        else if (options->benchmark)
            options->frameMs = benchmarkDefaultFrameMs;
    }
    // -1 tells the caller to go on with the run, since any status of 0 or above is an exit.
    return -1;
}
