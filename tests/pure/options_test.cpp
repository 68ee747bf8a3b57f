// options_test.cpp: the command line: what each good option sets, and that every bad one is
// refused with status 2 and a message naming it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "app/core/numbers.h"
#include "app/core/run_plan.h"
#include "app/io/options.h"
#include "render/core/png_text.h"
#include "render/core/quality.h"

// Puts "cragfield" in as argv[0] and captures both output streams. The help and usage text are
// thrown away, and only stderr is kept for the checks. The returned status follows parseOptions:
// -1 means go on and run, 0 means exit successfully (help, version), and 2 means the command line
// was refused.
static int parse(std::vector<const char*> args, Options* options, std::string* errors) {
    args.insert(args.begin(), "cragfield");
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    int status = parseOptions(int(args.size()), args.data(), options);
    // Stdout is dropped: these tests judge only the refusals on stderr. Tests that read the help
    // call parseOptions themselves.
    testing::internal::GetCapturedStdout();
    *errors = testing::internal::GetCapturedStderr();
    return status;
}

// Looks up an entry by its exact name and throws when there is none, so a renamed option fails the
// test loudly instead of dereferencing the end of the table.
static const OptionEntry& findEntry(const std::string& name) {
    const std::vector<OptionEntry>& table = optionTable();
    const auto entry = std::find_if(table.begin(), table.end(),
                                    [&](const OptionEntry& e) { return e.name == name; });
    if (entry == table.end()) throw std::runtime_error("no option " + name);
    return *entry;
}

static std::string findHelp(const std::string& name) {
    return findEntry(name).help;
}

// What the options make of a run, as the program plans it.
static RunPlan planOf(const Options& options) {
    // Plans with a default RunEnvironment, so anything the plan draws from the environment, such
    // as the random hour, has its default value.
    return planRun(options, {});
}

TEST(Options, NoOptionsRunsFullScreenOnTheRealClock) {
    Options options;
    std::string errors;
    // -1: the run goes ahead. With no options there is no headless mode, no window size, no camera
    // and no frame count.
    EXPECT_EQ(parse({}, &options, &errors), -1);
    EXPECT_FALSE(options.headless);
    EXPECT_EQ(options.windowWidth, 0);
    EXPECT_EQ(planOf(options).clock.kind, ClockKind::wall);
    EXPECT_EQ(planOf(options).surface, Surface::fullScreen);
    EXPECT_FALSE(options.hasCamera);
    EXPECT_EQ(options.frames, 0);
}

// The five camera values fill X, Y, Z, YAW and PITCH, and ROLL stays 0. --ticks 100 puts the plan
// on the steady clock starting at tick 100, and Options keeps the ticks as given.
TEST(Options, GoodValuesAreTakenAsWritten) {
    Options options;
    std::string errors;
    ASSERT_EQ(parse({"--headless", "--size", "320x180", "--frames", "3", "--screenshot", "a.png",
                     "--camera", "-536.35,0.55,150.8,70,-5", "--ticks", "100", "--frame-ms", "16"},
                    &options, &errors),
              -1)
        << errors;
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.width, 320);
    EXPECT_EQ(options.height, 180);
    EXPECT_EQ(options.frames, 3);
    EXPECT_EQ(options.screenshot, "a.png");
    EXPECT_TRUE(options.hasCamera);
    EXPECT_FLOAT_EQ(options.camera.position.x, -536.35f);
    EXPECT_FLOAT_EQ(options.camera.position.z, 150.8f);
    EXPECT_FLOAT_EQ(options.camera.yaw, 70);
    EXPECT_FLOAT_EQ(options.camera.pitch, -5);
    EXPECT_FLOAT_EQ(options.camera.roll, 0);
    EXPECT_EQ(planOf(options).clock.kind, ClockKind::steady);
    EXPECT_EQ(planOf(options).clock.startTicks, 100u);
    EXPECT_EQ(options.ticks, 100u);
    EXPECT_EQ(options.frameMs, 16u);

    Options windowed;
    // The "--camera=value" form is taken as well as a separate value, and a sixth field sets ROLL.
    ASSERT_EQ(parse({"--window", "800x600", "--camera=1,2,3,4,5,6"}, &windowed, &errors), -1);
    EXPECT_EQ(windowed.windowWidth, 800);
    EXPECT_EQ(windowed.windowHeight, 600);
    EXPECT_FLOAT_EQ(windowed.camera.roll, 6);
    // Only options such as --ticks, --frame-ms or --headless move a run off the wall clock; a
    // window size alone does not.
    EXPECT_EQ(planOf(windowed).clock.kind, ClockKind::wall)
        << "a window keeps the real clock unless asked";
}

TEST(Options, HeadlessAlwaysRunsOnTheVirtualClock) {
    Options options;
    std::string errors;
    ASSERT_EQ(parse({"--headless", "--frames", "2"}, &options, &errors), -1) << errors;
    const RunPlan plan = planOf(options);
    // Headless with no clock options still gets the steady clock, starting at tick 0 with 0 ms per
    // frame.
    EXPECT_EQ(plan.clock.kind, ClockKind::steady);
    EXPECT_EQ(plan.clock.startTicks, 0u);
    EXPECT_EQ(plan.clock.frameMs, 0u);
}

// Headless there is no key to end a run: what ends it, or the one frame a screenshot names.
TEST(Options, HeadlessRunsEndByThemselvesOrAreRefused) {
    // frames is the plan's end.frames. A screenshot alone headless ends after 1 frame, and an
    // explicit --frames overrides it. A benchmark without a file takes benchmarkDefaultFrames. A
    // replay or benchmark file gives 0 because the run ends with its file. A headless run with
    // nothing to end it, even with --record or --video, is refused with status 2.
    const struct {
        std::vector<const char*> args;
        int status;
        long frames;
    } cases[] = {
        {{"--headless", "--screenshot", "a.png"}, -1, 1},
        {{"--headless", "--screenshot", "a.png", "--record", "dir"}, -1, 1},
        {{"--headless", "--screenshot", "a.png", "--frames", "7"}, -1, 7},
        {{"--headless", "--frames", "3"}, -1, 3},
        {{"--headless", "--benchmark"}, -1, benchmarkDefaultFrames},
        {{"--headless", "--replay", "a.flight"}, -1, 0}, // ends with its file
        {{"--headless", "--benchmark", "a.flight"}, -1, 0},
        {{"--headless"}, 2, 0},
        {{"--headless", "--record", "dir"}, 2, 0},
        {{"--headless", "--video", "a.mp4"}, 2, 0},
        {{"--screenshot", "a.png"}, -1, 0}, // a window ends with Escape
    };
    for (const auto& c : cases) {
        Options options;
        std::string errors;
        std::string line;
        // The case's arguments as one line, used only to name it in failure messages.
        for (const char* arg : c.args) line += std::string(" ") + arg;
        EXPECT_EQ(parse(c.args, &options, &errors), c.status) << line << "\n" << errors;
        // Every refusal here must be the "nothing to end it" message, and it must start stderr:
        // find must return 0.
        if (c.status == 2)
            EXPECT_EQ(errors.find("cragfield: --headless has nothing to end it: give --frames N, "
                                  "--screenshot FILE (one frame), --replay FILE, --path FILE or "
                                  "--benchmark"),
                      0u)
                << errors;
        else
            EXPECT_EQ(planOf(options).end.frames, c.frames) << line;
    }
}

TEST(Options, HelpAndVersionExitZero) {
    Options options;
    std::string errors;
    // Both --help and --version print and ask the program to exit 0, not to run.
    EXPECT_EQ(parse({"--help"}, &options, &errors), 0);
    EXPECT_EQ(parse({"--version"}, &options, &errors), 0);
}

TEST(Options, ValuesAtTheEdgesOfTheirRangesAreTaken) {
    Options options;
    std::string errors;
    // Each value is at the top or bottom of its accepted range: a position of ±1e9, yaw and roll
    // of ±36000, pitch of -89, frames at INT_MAX, and ticks at UINT32_MAX.
    ASSERT_EQ(parse({"--camera", "-1e9,1e9,-1e9,36000,-89,-36000", "--frames", "2147483647",
                     "--ticks", "4294967295", "--frame-ms", "1000000"},
                    &options, &errors),
              -1)
        << errors;
    EXPECT_FLOAT_EQ(options.camera.position.x, -1e9f);
    EXPECT_FLOAT_EQ(options.camera.position.y, 1e9f);
    EXPECT_FLOAT_EQ(options.camera.yaw, 36000);
    EXPECT_FLOAT_EQ(options.camera.pitch, -89);
    EXPECT_FLOAT_EQ(options.camera.roll, -36000);
    EXPECT_EQ(options.frames, 2147483647);
    EXPECT_EQ(options.ticks, 4294967295u);
    EXPECT_EQ(options.frameMs, 1e6);

    // A clock that stands still is asked for with 0 and still counts as a virtual clock.
    Options still;
    // --frame-ms 0 asks for a clock that stands still; it is still the steady clock. --benchmark
    // raises the --frames limit to 1000000, where the refusals below show 1000001 refused. 16384
    // is the largest width --size and --window take.
    ASSERT_EQ(
        parse({"--window", "16384x1", "--frame-ms", "0", "--benchmark", "--frames", "1000000"},
              &still, &errors),
        -1)
        << errors;
    EXPECT_EQ(still.windowWidth, 16384);
    EXPECT_EQ(planOf(still).clock.kind, ClockKind::steady);
    EXPECT_EQ(planOf(still).clock.frameMs, 0);
    EXPECT_EQ(still.frames, 1000000);
}

TEST(Options, ScaleTargetFpsAndVsyncAreTakenAsWritten) {
    const struct {
        std::vector<const char*> args;
        float scale;
        int targetFps;
        float scaleMin;
        bool vsync;
    } cases[] = {
        {{}, 1, 0, 0.25f, false},
        {{"--scale", "0.25"}, 0.25f, 0, 0.25f, false},
        {{"--scale", "4", "--vsync", "on"}, 4, 0, 0.25f, true},
        {{"--scale=1.5", "--vsync", "off"}, 1.5f, 0, 0.25f, false},
        {{"--target-fps", "15"}, 1, 15, 0.25f, false},
        {{"--target-fps", "1000", "--scale", "2", "--scale-min", "2"}, 2, 1000, 2, false},
        {{"--target-fps", "1", "--scale-min", "0.5"}, 1, 1, 0.5f, false},
    };
    for (const auto& c : cases) {
        Options options;
        std::string errors;
        ASSERT_EQ(parse(c.args, &options, &errors), -1) << errors;
        EXPECT_FLOAT_EQ(options.scale, c.scale);
        EXPECT_EQ(options.targetFps, c.targetFps);
        EXPECT_FLOAT_EQ(options.scaleMin, c.scaleMin);
        EXPECT_EQ(options.vsync, c.vsync);
    }
}

// --quality takes each level by name, designed by default; a wrong name is refused with the
// levels listed, and the nearest named when it is close.
TEST(Options, QualityTakesTheLevelsByName) {
    // The levels are numbered 0 to 3 in the order designed, high, medium, low. With no --quality,
    // the value is designedQuality.
    const struct {
        std::vector<const char*> args;
        int quality;
    } taken[] = {
        {{}, designedQuality},
        {{"--quality", "designed"}, 0},
        {{"--quality", "high"}, 1},
        {{"--quality=medium"}, 2},
        {{"--quality", "low", "--target-fps", "15"}, 3},
    };
    for (const auto& c : taken) {
        Options options;
        std::string errors;
        ASSERT_EQ(parse(c.args, &options, &errors), -1) << errors;
        EXPECT_EQ(options.quality, c.quality);
        // With no arguments the level must be named "designed"; otherwise it is the name of the
        // level given.
        EXPECT_STREQ(qualityName(options.quality),
                     c.args.empty() ? "designed" : qualityName(c.quality));
    }
    // A wrong name is refused with the levels listed, and a close one gets a suggestion. "HIGH"
    // gets none because case counts: it is four edits from "high". "ultra" and the empty text are
    // not close to any level.
    const struct {
        const char* value;
        const char* says;
    } refused[] = {
        {"hihg", "; did you mean 'high'?"},
        {"meduim", "; did you mean 'medium'?"},
        {"lowe", "; did you mean 'low'?"},
        {"design", "; did you mean 'designed'?"},
        {"ultra", ""}, // nothing close
        {"HIGH", ""},  // four edits: not close
        {"", ""},
    };
    for (const auto& c : refused) {
        Options options;
        std::string errors;
        EXPECT_EQ(parse({"--quality", c.value}, &options, &errors), 2) << c.value;
        // The whole of stderr is compared: the message, the optional suggestion, and the one line
        // pointing to --help.
        EXPECT_EQ(errors, std::string("cragfield: --quality: expected designed, high, medium or "
                                      "low: ") +
                              c.value + c.says +
                              "\nTry 'cragfield --help' for more information.\n");
    }
    // The table's words are the levels, in their order.
    for (const OptionEntry& entry : optionTable())
        if (std::string(entry.name) == "--quality") {
            // The entry's value text must be the level names joined by '|' in level order, so the
            // table and qualityName cannot drift apart.
            std::string words;
            for (int level = 0; level < qualityLevels; level++)
                words += (level ? "|" : "") + std::string(qualityName(level));
            EXPECT_EQ(entry.value, words);
        }
}

// Each case needs only its `says` text somewhere in the first line of stderr, so the expected text
// can be a prefix of a longer message. The refusals cover malformed sizes, numbers past their type
// or range, non-finite camera values, options that need or exclude others, and bad light values.
TEST(Options, BadInputExitsTwoNamingTheProblem) {
    // Each case: the arguments, and what the first line of the message must say.
    const struct {
        std::vector<const char*> args;
        const char* says;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--size", "320"}, "--size: expected WIDTHxHEIGHT"},
        {{"--size", "0x180"}, "--size: expected WIDTHxHEIGHT, e.g. 1280x720, each from 1 to 16384"},
        {{"--size", "320x180x2"}, "--size: expected WIDTHxHEIGHT"},
        {{"--size", "16385x180"}, "--size: expected WIDTHxHEIGHT"},
        {{"--size", "320x-5"}, "--size: expected WIDTHxHEIGHT"},
        {{"--window", "abc"}, "--window: expected WIDTHxHEIGHT"},
        // Beyond int: sscanf would have wrapped it to something that looks valid.
        {{"--window", "4294967616x200"}, "--window: expected WIDTHxHEIGHT"},
        {{"--frames", "0"}, "--frames: must be at least 1: 0"},
        {{"--frames", "-3"}, "--frames: must be at least 1: -3"},
        {{"--frames", "99999999999999999999"}, "--frames: out of range, at most 2147483647"},
        {{"--frames", "2147483648"}, "--frames: out of range, at most 2147483647"},
        {{"--frames", "many"}, "--frames: expected a whole number: many"},
        {{"--frames", "1.5"}, "--frames: expected a whole number"},
        {{"--benchmark", "--frames", "1000001"}, "--frames: out of range, at most 1000000"},
        {{"--camera", "1,2,3,4"}, "--camera: expected X,Y,Z,YAW,PITCH[,ROLL] as numbers"},
        {{"--camera", "1,2,3,4,5,6,7"}, "--camera: expected X,Y,Z,YAW,PITCH[,ROLL]"},
        {{"--camera", "1,2,x,4,5"}, "--camera: expected X,Y,Z,YAW,PITCH[,ROLL]"},
        {{"--camera", "1,2,3,4,nan"}, "--camera: PITCH must be a finite number"},
        {{"--camera", "inf,2,3,4,5"}, "--camera: X must be a finite number"},
        {{"--camera", "1e30,0,0,0,0"}, "--camera: X = 1e+30 is out of range, from -1e+09 to 1e+09"},
        {{"--camera", "0,-1.0000001e9,0,0,0"}, "--camera: Y = -1000000100 is out of range"},
        // Beyond float: would have become infinite on the way in.
        {{"--camera", "0,0,1e39,0,0"}, "--camera: Z = 1e+39 is out of range"},
        {{"--camera", "0,0,0,1e30,0"},
         "--camera: YAW = 1e+30 is out of range, from -36000 to 36000 degrees"},
        {{"--camera", "0,0,0,0,89.5"},
         "--camera: PITCH = 89.5 is out of range, from -89 to 89 degrees"},
        {{"--camera", "0,0,0,0,0,-36001"}, "--camera: ROLL = -36001 is out of range"},
        {{"--ticks", "-1"}, "--ticks: must be at least 0: -1"},
        {{"--ticks", "4294967296"}, "--ticks: out of range, at most 4294967295"},
        {{"--ticks", "1e3"}, "--ticks: expected a whole number"},
        {{"--frame-ms", "soon"}, "--frame-ms: expected a number: soon"},
        {{"--frame-ms", "nan"}, "--frame-ms: must be a finite number"},
        {{"--frame-ms", "-inf"}, "--frame-ms: must be a finite number"},
        {{"--frame-ms", "-1"}, "--frame-ms: must be at least 0"},
        {{"--frame-ms", "1e7"}, "--frame-ms: out of range, at most 1e+06"},
        {{"--headless", "--window", "640x480"}, "--window and --headless exclude each other"},
        {{"--screenshot"}, "--screenshot"},
        {{"--video", "a.mp4", "--fps-video", "0"}, "--fps-video: must be at least 1: 0"},
        {{"--video", "a.mp4", "--fps-video", "241"}, "--fps-video: out of range, at most 240"},
        {{"--benchmark-json", "figures.json"}, "--benchmark-json"},
        {{"--video", "a.avi"}, "--video: the file name must end in .mp4 or .webm: a.avi"},
        {{"--video", ".webm"}, "--video: the file name must end in .mp4 or .webm: .webm"},
        {{"--replay", "a.flight", "--replay-speed", "0"}, "--replay-speed: must be at least 0.01"},
        {{"--replay", "a.flight", "--replay-speed", "-2"}, "--replay-speed: must be at least"},
        {{"--replay", "a.flight", "--replay-speed", "101"},
         "--replay-speed: out of range, at most 100"},
        {{"--replay", "a.flight", "--replay-speed", "fast"}, "--replay-speed: expected a number"},
        {{"--replay-speed", "2"}, "--replay-speed goes with --replay"},
        {{"--benchmark", "a.flight", "--replay-speed", "2"}, "--replay-speed goes with --replay"},
        {{"--scale", "0"}, "--scale: must be at least 0.25: 0"},
        {{"--scale", "0.2"}, "--scale: must be at least 0.25: 0.2"},
        {{"--scale", "5"}, "--scale: out of range, at most 4: 5"},
        {{"--scale", "-1"}, "--scale: must be at least 0.25: -1"},
        {{"--scale", "nan"}, "--scale: must be a finite number"},
        {{"--scale", "2x"}, "--scale: expected a number: 2x"},
        {{"--target-fps", "0"}, "--target-fps: must be at least 1: 0"},
        {{"--target-fps", "1001"}, "--target-fps: out of range, at most 1000"},
        {{"--target-fps", "15.5"}, "--target-fps: expected a whole number"},
        {{"--vsync", "maybe"}, "--vsync: expected on or off: maybe"},
        {{"--screensaver", "--monitors", "all"}, "--monitors: expected each, primary or span: all"},
        {{"--headless", "--frame-range", "5-3"},
         "--frame-range: expected A-B or A-, frames from 1, A at most B: 5-3"},
        {{"--headless", "--frame-range", "0-3"},
         "--frame-range: expected A-B or A-, frames from 1, A at most B: 0-3"},
        {{"--headless", "--frame-range", "-3"},
         "--frame-range: expected A-B or A-, frames from 1, A at most B: -3"},
        {{"--vsync"}, "--vsync"},
        {{"--scale-min", "0.5"}, "--scale-min goes with --target-fps"},
        {{"--target-fps", "15", "--scale-min", "0.1"}, "--scale-min: must be at least 0.25"},
        {{"--target-fps", "15", "--scale-min", "1.5"},
         "--scale-min 1.5 is above the highest scale, 1 (--scale, or 1)"},
        {{"--target-fps", "15", "--scale", "0.5", "--scale-min", "0.75"},
         "--scale-min 0.75 is above the highest scale, 0.5"},
        {{"--seed", "-1"}, "--seed: must be at least 0: -1"},
        {{"--seed", "4294967296"}, "--seed: out of range, at most 4294967295"},
        {{"--seed", "lucky"}, "--seed: expected a whole number: lucky"},
        {{"--autopilot", "--autopilot-idle", "-3"}, "--autopilot-idle: must be at least 0: -3"},
        {{"--autopilot", "--autopilot-idle", "soon"}, "--autopilot-idle: expected a number"},
        {{"--autopilot-idle", "5"}, "--autopilot-idle goes with --autopilot"},
        {{"--autopilot", "--replay", "x.flight"}, "--autopilot and --replay exclude each other"},
        {{"--autopilot-speed", "2"}, "--autopilot-speed goes with --autopilot"},
        {{"--autopilot", "--autopilot-speed", "0.05"}, "--autopilot-speed: must be at least 0.1"},
        {{"--screensaver", "--autopilot-speed", "5"}, "--autopilot-speed: out of range, at most 4"},
        {{"--root", "--autopilot-speed", "fast"}, "--autopilot-speed: expected a number: fast"},
        {{"--seed", "5", "--replay", "x.flight"}, "--seed and --replay exclude each other"},
        {{"--redraw", "x.png"}, "--redraw needs --screenshot OUT"},
        {{"--redraw", "x.png", "--screenshot", "y.png", "--size", "9x9"},
         "--redraw takes only --screenshot OUT"},
        {{"--redraw", "/nonexistent/x.png", "--screenshot", "y.png"},
         "--redraw: cannot read /nonexistent/x.png"},
        {{"--sun", "95,0"}, "--sun: the elevation must be from -20 to 90 degrees"},
        {{"--sun", "-21,0"}, "--sun: the elevation must be from -20 to 90 degrees"},
        {{"--sun", "a,b"}, "--sun: expected ELEVATION,AZIMUTH in degrees"},
        {{"--sun", "30"}, "--sun: expected ELEVATION,AZIMUTH in degrees"},
        {{"--sun", "30,inf"}, "--sun: the azimuth must be from"},
        {{"--time-of-day", "teatime"}, "--time-of-day: expected dawn, morning, noon"},
        {{"--time-of-day", "25"}, "--time-of-day: expected dawn, morning, noon"},
        {{"--haze", "2"}, "--haze: out of range, at most 1"},
        {{"--clouds", "-1"}, "--clouds: must be at least 0: -1"},
        {{"--day-length", "0"}, "--day-length: must be at least 0.01: 0"},
        {{"--headless", "--frame-range", "1-5", "--time-of-day", "random"},
         "--frame-range and --time-of-day random exclude each other"},
    };
    for (const auto& c : cases) {
        Options options;
        std::string errors;
        EXPECT_EQ(parse(c.args, &options, &errors), 2) << c.says;
        // The first line of stderr, up to its first newline; the refusal must be on it.
        std::string first = errors.substr(0, errors.find('\n'));
        EXPECT_NE(first.find(c.says), std::string::npos) << first;
        // One error and where to look, not the whole usage.
        EXPECT_EQ(errors.substr(errors.find('\n') + 1),
                  "Try 'cragfield --help' for more information.\n")
            << errors;
    }
}

// Each case lists the light the plan must hold. Options not given keep hour 6.2, haze 0.5 and
// clouds 0.5. --sun fixes the sun where it is given. "dusk" stands for hour 18.05. --haze alone
// fixes the designed sun's elevation and azimuth.
TEST(Options, TheLightOptionsAreTakenAndPlanned) {
    const struct {
        std::vector<const char*> args;
        bool fixedSun;
        double elevation, azimuth, hour, dayLength, haze, clouds;
    } cases[] = {
        {{"--sun", "-12.5,300"}, true, -12.5, 300, 6.2, 0, 0.5, 0.5},
        {{"--sun", "35.2643897,45", "--haze", "0", "--clouds", "1"},
         true,
         35.2643897,
         45,
         6.2,
         0,
         0,
         1},
        {{"--time-of-day", "dusk"},
         false,
         designedSunElevation,
         designedSunAzimuth,
         18.05,
         0,
         0.5,
         0.5},
        {{"--time-of-day", "17.25", "--day-length", "10"},
         false,
         designedSunElevation,
         designedSunAzimuth,
         17.25,
         10,
         0.5,
         0.5},
        // A moving day starts at dawn; haze alone lights the designed sun by the daylight sky.
        {{"--day-length", "0.5"},
         false,
         designedSunElevation,
         designedSunAzimuth,
         6.2,
         0.5,
         0.5,
         0.5},
        {{"--haze", "1"}, true, designedSunElevation, designedSunAzimuth, 6.2, 0, 1, 0.5},
    };
    for (const auto& c : cases) {
        Options options;
        std::string errors;
        ASSERT_EQ(parse(c.args, &options, &errors), -1) << c.args[0] << ": " << errors;
        const DaylightSettings& l = planOf(options).light;
        SCOPED_TRACE(c.args[0]);
        EXPECT_TRUE(l.on);
        EXPECT_EQ(l.fixedSun, c.fixedSun);
        EXPECT_EQ(l.elevation, c.elevation);
        EXPECT_EQ(l.azimuth, c.azimuth);
        EXPECT_EQ(l.hour, c.hour);
        EXPECT_EQ(l.dayLengthMin, c.dayLength);
        EXPECT_EQ(l.haze, c.haze);
        EXPECT_EQ(l.clouds, c.clouds);
    }
    // With no light option the plan's light is off.
    Options none;
    std::string errors;
    ASSERT_EQ(parse({"--headless", "--frames", "1"}, &none, &errors), -1);
    EXPECT_FALSE(planOf(none).light.on);

    // random: the caller's hour, and the hour it prints redraws it.
    Options random;
    // "random" only marks the option; the hour comes from the RunEnvironment passed to planRun.
    // Parsing that hour, 13.37, as a number gives the same planned hour, so a random run can be
    // drawn again from the hour it prints.
    ASSERT_EQ(parse({"--time-of-day", "random"}, &random, &errors), -1);
    EXPECT_TRUE(random.timeOfDayRandom);
    RunEnvironment environment;
    environment.randomHour = 13.37;
    EXPECT_EQ(planRun(random, environment).light.hour, 13.37);
    Options again;
    ASSERT_EQ(parse({"--time-of-day", "13.37"}, &again, &errors), -1);
    EXPECT_EQ(planOf(again).light.hour, 13.37);
}

// Without --seed, hasSeed stays false but seed already holds latticeSeed. "random" sets hasSeed.
// --autopilot idles 10 s before flying by default, at speed 1.
TEST(Options, SeedAutopilotAndTheirDefaults) {
    Options plain, seeded, random, flying;
    std::string errors;
    ASSERT_EQ(parse({}, &plain, &errors), -1);
    EXPECT_FALSE(plain.hasSeed);
    EXPECT_EQ(plain.seed, latticeSeed) << "without --seed the world is the designed one";
    EXPECT_FALSE(plain.autopilot);
    ASSERT_EQ(parse({"--seed", "4294967295"}, &seeded, &errors), -1) << errors;
    EXPECT_EQ(seeded.seed, 4294967295u);
    ASSERT_EQ(parse({"--seed", "0"}, &seeded, &errors), -1) << errors;
    EXPECT_EQ(seeded.seed, 0u);
    ASSERT_EQ(parse({"--seed", "random"}, &random, &errors), -1) << errors;
    EXPECT_TRUE(random.hasSeed);
    ASSERT_EQ(parse({"--autopilot"}, &flying, &errors), -1) << errors;
    EXPECT_TRUE(flying.autopilot);
    EXPECT_EQ(flying.autopilotIdleS, 10);
    // flying is parsed again here, and each parse starts from the defaults, so autopilotSpeed is
    // back to 1 after the earlier --autopilot-idle parse.
    ASSERT_EQ(parse({"--autopilot", "--autopilot-idle", "0.5"}, &flying, &errors), -1) << errors;
    EXPECT_EQ(flying.autopilotIdleS, 0.5);
    EXPECT_EQ(flying.autopilotSpeed, 1);
    ASSERT_EQ(parse({"--autopilot", "--autopilot-speed", "0.1"}, &flying, &errors), -1) << errors;
    EXPECT_EQ(flying.autopilotSpeed, 0.1);
    Options saver;
    // --window-id takes a hex value. The plan turns the autopilot on for a host window and carries
    // the --autopilot-speed given with it.
    ASSERT_EQ(parse({"--window-id", "0x1a", "--autopilot-speed", "4"}, &saver, &errors), -1)
        << errors;
    EXPECT_TRUE(planOf(saver).input.autopilot) << "a screensaver flies by itself";
    EXPECT_EQ(planOf(saver).input.autopilotSpeed, 4);
}

// --redraw takes its options from the PNG's text chunk, nothing else.
TEST(Options, RedrawRefusesFilesWithoutItsChunk) {
    // Two files in the test's temp directory. The first has no PNG signature. The second is a PNG
    // with only its signature and end chunk, so it carries no redraw text.
    const std::string dir = testing::TempDir();
    const std::string text = dir + "redraw-not-png.txt", bare = dir + "redraw-bare.png";
    std::FILE* f = std::fopen(text.c_str(), "wb");
    std::fputs("hello\n", f);
    std::fclose(f);
    // A PNG's signature and an end chunk, no text.
    const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0,    0,
                                 0,    0,   'I', 'E', 'N',  'D',  0xae, 0x42, 0x60, 0x82};
    f = std::fopen(bare.c_str(), "wb");
    std::fwrite(png, 1, sizeof png, f);
    std::fclose(f);
    const struct {
        std::string file;
        const char* says;
    } cases[] = {
        {text, ": not a PNG file"},
        {bare, ": no redraw text chunk"},
    };
    // Each refusal must name --redraw, then the file as given, then what is wrong with it.
    for (const auto& c : cases) {
        Options options;
        std::string errors;
        EXPECT_EQ(parse({"--redraw", c.file.c_str(), "--screenshot", "out.png"}, &options, &errors),
                  2);
        const std::string first = errors.substr(0, errors.find('\n'));
        EXPECT_NE(first.find("--redraw: " + c.file + c.says), std::string::npos) << first;
    }
}

TEST(Options, HelpStatesTheRangesTheCheckHolds) {
    Options options;
    // parseOptions is called directly because the parse helper drops stdout, where the help goes.
    testing::internal::CaptureStdout();
    const char* args[] = {"cragfield", "--help"};
    ASSERT_EQ(parseOptions(2, args, &options), 0);
    std::string help = testing::internal::GetCapturedStdout();
    // Each text is a range that some check enforces, so the help and the checks must state the
    // same numbers.
    for (const char* range :
         {"X, Y and Z from -1e+09 to 1e+09", "YAW and ROLL from -36000 to 36000",
          "PITCH from -89 to 89", "from 1 to 2147483647", "with --benchmark at most 1000000",
          "from 0 to 4294967295"})
        EXPECT_NE(help.find(range), std::string::npos) << range << "\n" << help;
}

// The help and the man page come from one table: every option either shows is in the other,
// with the same words, and the help has no stray validator text.
TEST(Options, HelpAndManPageListTheSameOptionsInTheSameWords) {
    Options options;
    testing::internal::CaptureStdout();
    const char* args[] = {"cragfield", "--help"};
    ASSERT_EQ(parseOptions(2, args, &options), 0);
    const std::string help = testing::internal::GetCapturedStdout();
    // CRAGFIELD_MAN_PAGE is the man page's path, defined by the build.
    std::ifstream in(CRAGFIELD_MAN_PAGE);
    std::string man((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(man.empty()) << CRAGFIELD_MAN_PAGE;
    // The man page without roff's escapes, one line of text per paragraph as the help has it.
    std::string plain;
    // Turns roff's "\-" into '-' and drops the "\&" escape; i++ skips the escape's second
    // character. Any other backslash is copied as it stands.
    for (size_t i = 0; i < man.size(); i++) {
        if (man.compare(i, 2, "\\-") == 0) {
            plain += '-';
            i++;
        } else if (man.compare(i, 2, "\\&") == 0) {
            i++;
        } else {
            plain += man[i];
        }
    }
    // The OPTIONS section runs up to the CONTROLS heading. If that heading is missing, to is npos
    // and substr takes the rest of the page.
    const size_t from = plain.find(".SH OPTIONS"), to = plain.find(".SH CONTROLS");
    ASSERT_NE(from, std::string::npos);
    const std::string section = plain.substr(from, to - from);

    std::vector<std::string> inHelp, inMan;
    // Option lines in the help start with a newline, two spaces and a dash, and the names run to
    // the next space or newline. at++ moves each search past the match just found.
    for (size_t at = 0; (at = help.find("\n  -", at)) != std::string::npos; at++) {
        const std::string names = help.substr(at + 3, help.find_first_of(" \n", at + 3) - at - 3);
        // The part from "--" on, so a line with a short form such as "-h,--help" is listed as
        // "--help".
        inHelp.push_back(names.substr(names.find("--"))); // "-h,--help" is --help
    }
    // Each .TP paragraph names its option with the first "--" after it, ending at a space, quote
    // or newline.
    for (size_t at = 0; (at = section.find(".TP\n", at)) != std::string::npos; at++) {
        size_t name = section.find("--", at);
        inMan.push_back(section.substr(name, section.find_first_of(" \"\n", name) - name));
    }
    // Both lists are sorted so only the set of names is compared, not their order in either text.
    std::sort(inHelp.begin(), inHelp.end());
    std::sort(inMan.begin(), inMan.end());
    EXPECT_EQ(inHelp, inMan);
    for (const char* name :
         {"--record-flight", "--replay", "--video", "--fps-video", "--replay-speed", "--benchmark"})
        EXPECT_NE(std::find(inMan.begin(), inMan.end(), name), inMan.end()) << name;

    std::string helpText; // the help's words, its wrapped lines joined
    // Builds the help's descriptions as one text, joined with spaces, so a sentence the help wraps
    // over several lines can be found whole. An option line keeps only what follows the first
    // double space after its names. An option line with no such gap is skipped. A continuation
    // line loses its indent.
    for (size_t at = 0, end; (end = help.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string line = help.substr(at, end - at);
        const size_t words = line.find_first_not_of(' ');
        if (words == std::string::npos) continue;
        if (line[words] == '-') {
            const size_t gap = line.find("  ", words);
            if (gap == std::string::npos) continue;
            line = line.substr(line.find_first_not_of(' ', gap));
        } else {
            line = line.substr(words);
        }
        helpText += line + " ";
    }
    for (const OptionEntry& entry : optionTable()) {
        // In the man page each help text must end a paragraph: it is followed by a period and a
        // newline.
        EXPECT_NE(section.find(entry.help + ".\n"), std::string::npos) << entry.name;
        EXPECT_NE(helpText.find(entry.help), std::string::npos) << entry.name << "\n" << help;
    }
    // " in [" and ":INT" must not appear anywhere in the printed help.
    EXPECT_EQ(help.find(" in ["), std::string::npos) << help;
    EXPECT_EQ(help.find(":INT"), std::string::npos) << help;
    for (const char* key : {"F11 or Alt+Enter", "arrow keys", "F12"})
        EXPECT_NE(help.find(key), std::string::npos) << key;
    // The man page must not say "reads no files", and the F11 key must appear on it.
    EXPECT_EQ(man.find("reads no files"), std::string::npos);
    EXPECT_NE(plain.find("F11"), std::string::npos);
}

// A PNG of nothing but the redraw text chunk: enough for --redraw, which reads only chunks.
static std::string writeRedrawPng(const std::string& name, const char* commandLine) {
    const std::string path = testing::TempDir() + name;
    uint8_t chunk[256];
    const size_t size = formatPngTextChunk(chunk, sizeof chunk, pngRedrawKeyword, commandLine);
    const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const uint8_t end[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(signature, 1, sizeof signature, f);
    std::fwrite(chunk, 1, size, f);
    std::fwrite(end, 1, sizeof end, f);
    std::fclose(f);
    return path;
}

// Every rule of the table and every named check: a command line that breaks it, refused with
// status 2 and its own words, and the nearest line that keeps it, taken.
TEST(Options, EveryRuleRefusesItsBreachAndTakesItsNeighbour) {
    // The file carries "cragfield --headless --size 8x8", so the --redraw cases below have a file
    // they can read.
    const std::string png = writeRedrawPng("rules.png", "cragfield --headless --size 8x8");
    const char* redraw = png.c_str();
    // Refusal texts shared by several cases, each compared whole.
    const char* const replaySpeed =
        "--replay-speed goes with --replay (a benchmark flies as fast as it can)";
    const char* const targetFps =
        "--target-fps follows the wall clock: not with --headless, --record, --video, --ticks "
        "or --frame-ms, whose virtual clock would make each run of the same command draw "
        "different frames";
    const char* const saver = "--screensaver runs full screen on its own: not with --headless, "
                              "--window, --root, --window-id, --benchmark, --replay or "
                              "--record-flight";
    const char* const host =
        "--root and --window-id draw into a window given: not with --headless or --window";
    const char* const keyedPath =
        "--path puts the camera at its keys: not with --replay, --benchmark FILE, --camera, "
        "--autopilot, --record-flight, --record-path, --frame-ms or a screensaver's "
        "--screensaver, --root and --window-id";
    // Each case holds a command line that breaks one rule, the whole first line of its refusal
    // after "cragfield: ", and a nearby command line that keeps the rule and must be taken.
    const struct {
        std::vector<const char*> refused;
        std::string says; // the whole first line after "cragfield: "
        std::vector<const char*> taken;
    } cases[] = {
        {{"--headless", "--frames", "1", "--window", "64x36"},
         "--window and --headless exclude each other",
         {"--window", "64x36", "--frames", "1"}},
        {{"--sun", "10,0", "--day-length", "5"},
         "--sun stands still; --time-of-day and --day-length put the sun on the day's path: "
         "give one or the other",
         {"--time-of-day", "noon", "--day-length", "5"}},
        {{"--clouds", "1", "--replay", "a.flight"},
         "--sun, --time-of-day, --day-length, --haze and --clouds exclude --replay: the flight "
         "carries its light",
         {"--clouds", "1", "--autopilot"}},
        {{"--camera", "1,2,3,4,5", "--replay", "a.flight"},
         "--camera and --replay exclude each other: the flight starts where it was recorded",
         {"--camera", "1,2,3,4,5", "--benchmark"}},
        {{"--camera", "1,2,3,4,5", "--benchmark", "a.flight"},
         "--camera and --replay exclude each other: the flight starts where it was recorded",
         {"--camera", "1,2,3,4,5", "--frames", "9"}},
        {{"--frame-ms", "16", "--video", "a.mp4"},
         "--frame-ms and --video exclude each other: the video's clock is --fps-video",
         {"--frame-ms", "16", "--record", "dir"}},
        {{"--benchmark-json", "f.json"},
         "--benchmark-json goes with --benchmark",
         {"--benchmark-json", "f.json", "--benchmark"}},
        {{"--record-flight", "f", "--replay", "a.flight"},
         "--record-flight and --replay exclude each other",
         {"--record-flight", "f", "--window", "64x36"}},
        {{"--record-flight", "f", "--benchmark", "a.flight"},
         "--record-flight and --replay exclude each other",
         {"--record-flight", "f", "--benchmark"}},
        {{"--record-flight", "f", "--headless", "--frames", "1"},
         "--record-flight records the window's input: not with --headless",
         {"--record-flight", "f", "--frames", "1"}},
        {{"--replay", "a.flight", "--benchmark", "b.flight"},
         "--benchmark FILE and --replay FILE exclude each other: both fly a flight",
         {"--replay", "a.flight", "--benchmark"}},
        {{"--replay-speed", "2"}, replaySpeed, {"--replay-speed", "2", "--replay", "a.flight"}},
        {{"--replay-speed", "2", "--replay", "a.flight", "--benchmark"},
         replaySpeed,
         {"--replay-speed", "2", "--replay", "a.flight", "--headless"}},
        {{"--fps-video", "25"},
         "--fps-video goes with --video",
         {"--fps-video", "25", "--video", "a.webm"}},
        {{"--seed", "5", "--replay", "a.flight"},
         "--seed and --replay exclude each other: the flight carries its world's seed",
         {"--seed", "5", "--benchmark"}},
        {{"--autopilot", "--replay", "a.flight"},
         "--autopilot and --replay exclude each other: a replay flies its recorded input",
         {"--autopilot", "--benchmark"}},
        {{"--autopilot-idle", "5"},
         "--autopilot-idle goes with --autopilot",
         {"--autopilot-idle", "5", "--autopilot"}},
        {{"--autopilot-speed", "2"},
         "--autopilot-speed goes with --autopilot (or a screensaver: --screensaver, --root, "
         "--window-id)",
         {"--autopilot-speed", "2", "--window-id", "7"}},
        {{"--redraw", redraw, "--screenshot", "out.png", "--size", "9x9"},
         "--redraw takes only --screenshot OUT (and --no-error-boxes), not --size",
         {"--redraw", redraw, "--screenshot", "out.png", "--no-error-boxes"}},
        {{"--redraw", redraw},
         "--redraw needs --screenshot OUT: where to write the frame",
         {"--redraw", redraw, "--screenshot", "out.png"}},
        {{"--target-fps", "15", "--headless", "--frames", "3"},
         targetFps,
         {"--target-fps", "15", "--window", "64x36", "--frames", "3"}},
        {{"--target-fps", "15", "--record", "dir"}, targetFps, {"--target-fps", "15", "--fps"}},
        {{"--target-fps", "15", "--video", "a.mp4"},
         targetFps,
         {"--target-fps", "15", "--replay", "a.flight"}},
        // A benchmark in a window measures how the frame rate is held; it keeps no frames.
        {{"--target-fps", "15", "--benchmark", "--headless"},
         targetFps,
         {"--target-fps", "15", "--benchmark", "--window", "64x36"}},
        {{"--frame-range", "2-3", "--frames", "4"},
         "--frame-range draws part of a flight headless: add --headless",
         {"--frame-range", "2-3", "--frames", "4", "--headless"}},
        {{"--count-frames", "--path", "a.path"},
         "--count-frames counts a headless run's frames: add --headless",
         {"--count-frames", "--path", "a.path", "--headless"}},
        {{"--frame-range", "2-", "--headless", "--frames", "4", "--seed", "random"},
         "--frame-range and --seed random exclude each other: every range must fly the same "
         "world; give --seed N",
         {"--frame-range", "2-", "--headless", "--frames", "4", "--seed", "5"}},
        {{"--target-fps", "15", "--ticks", "0"},
         targetFps,
         {"--target-fps", "15", "--vsync", "on"}},
        {{"--target-fps", "15", "--frame-ms", "0"},
         targetFps,
         {"--target-fps", "15", "--screensaver"}},
        {{"--scale-min", "0.5"},
         "--scale-min goes with --target-fps",
         {"--scale-min", "0.5", "--target-fps", "15"}},
        {{"--screensaver", "--headless", "--frames", "1"},
         saver,
         {"--screensaver", "--frames", "1"}},
        {{"--screensaver", "--window", "64x36"}, saver, {"--screensaver", "--scale", "0.5"}},
        {{"--monitors", "span"},
         "--monitors goes with --screensaver",
         {"--monitors", "span", "--screensaver"}},
        {{"--screensaver", "--root"}, saver, {"--root"}},
        {{"--screensaver", "--window-id", "7"}, saver, {"--window-id", "7"}},
        {{"--screensaver", "--benchmark"}, saver, {"--screensaver", "--seed", "3"}},
        {{"--screensaver", "--replay", "a.flight"}, saver, {"--screensaver", "--autopilot"}},
        {{"--screensaver", "--record-flight", "f"}, saver, {"--screensaver", "--fps"}},
        {{"--root", "--headless", "--frames", "1"}, host, {"--root", "--frames", "1"}},
        {{"--root", "--window", "64x36"}, host, {"--root", "--vsync", "off"}},
        {{"--window-id", "7", "--headless", "--frames", "1"},
         host,
         {"--window-id", "7", "--frames", "1"}},
        {{"--window-id", "7", "--window", "64x36"}, host, {"--window-id", "0x7", "--fps"}},
        // The named checks.
        {{"--target-fps", "15", "--scale", "0.5", "--scale-min", "0.75"},
         "--scale-min 0.75 is above the highest scale, 0.5 (--scale, or 1)",
         {"--target-fps", "15", "--scale", "0.75", "--scale-min", "0.75"}},
        {{"--headless", "--record", "dir"},
         "--headless has nothing to end it: give --frames N, --screenshot FILE (one frame), "
         "--replay FILE, --path FILE or --benchmark",
         {"--headless", "--record", "dir", "--benchmark", "a.flight"}},
        // A path is its own end, and puts the camera itself.
        {{"--path", "a.path", "--camera", "1,2,3,4,5"},
         keyedPath,
         {"--path", "a.path", "--headless", "--record", "dir"}},
        {{"--path", "a.path", "--benchmark", "a.flight"},
         keyedPath,
         {"--path", "a.path", "--benchmark"}},
        {{"--path", "a.path", "--frame-ms", "16"}, keyedPath, {"--path", "a.path", "--ticks", "5"}},
        {{"--path", "a.path", "--record-path", "b.path"},
         keyedPath,
         {"--path", "a.path", "--window", "64x36", "--seed", "3"}},
        {{"--record-path", "b.path", "--headless", "--frames", "1"},
         "--record-path places keys with the window's K and Backspace: not with --headless, "
         "--screensaver, --root or --window-id",
         {"--record-path", "b.path", "--window", "64x36"}},
        {{"--key-seconds", "2"},
         "--key-seconds goes with --record-path",
         {"--key-seconds", "2", "--record-path", "b.path"}},
    };
    // Collects every refusal seen, so the loop after the cases can require each rule in the table
    // to have one.
    std::vector<std::string> said;
    for (const auto& c : cases) {
        Options options;
        std::string errors, line;
        for (const char* arg : c.refused) line += std::string(" ") + arg;
        EXPECT_EQ(parse(c.refused, &options, &errors), 2) << line;
        // Compared exactly: prefix "cragfield: " plus the whole expected refusal, up to the first
        // newline.
        EXPECT_EQ(errors.substr(0, errors.find('\n')), "cragfield: " + c.says) << line;
        said.push_back(c.says);
        line.clear();
        for (const char* arg : c.taken) line += std::string(" ") + arg;
        Options taken;
        // errors is reused here, so on failure the message shows what the taken line's parse
        // wrote.
        EXPECT_EQ(parse(c.taken, &taken, &errors), -1) << line << "\n" << errors;
    }
    // A rule added to the table without a case here fails this test.
    for (const OptionEntry& entry : optionTable())
        for (const OptionRule& rule : entry.rules)
            EXPECT_TRUE(
                std::any_of(said.begin(), said.end(),
                            [&](const std::string& s) { return s.find(rule.refusal) == 0; }))
                << entry.name << ": " << rule.refusal;
}

// XSCREENSAVER_WINDOW names the window like --window-id, and keeps its rules.
TEST(Options, TheScreensaversWindowInTheEnvironmentKeepsTheWindowIdsRules) {
    // The variable's earlier value is kept and put back at the end, so the other tests see the
    // environment as it was.
    const char* before = std::getenv("XSCREENSAVER_WINDOW");
    const std::string kept = before ? before : "";
    setenv("XSCREENSAVER_WINDOW", "0x2a", 1);
    Options options;
    std::string errors;
    // With XSCREENSAVER_WINDOW set, --autopilot-speed is taken as it is with --window-id. Its hex
    // value 0x2a becomes hostWindow 42.
    EXPECT_EQ(parse({"--autopilot-speed", "2"}, &options, &errors), -1) << errors;
    EXPECT_EQ(options.hostWindow, 42u);
    // The variable counts as --window-id, so --window breaks the host window's rule.
    EXPECT_EQ(parse({"--window", "64x36"}, &options, &errors), 2);
    EXPECT_EQ(errors.find("cragfield: --root and --window-id draw into a window given"), 0u)
        << errors;
    setenv("XSCREENSAVER_WINDOW", "zero", 1);
    // A value that is not a window id is refused even with no arguments at all.
    EXPECT_EQ(parse({}, &options, &errors), 2);
    EXPECT_EQ(errors.find("cragfield: XSCREENSAVER_WINDOW: expected a window id"), 0u) << errors;
    if (before)
        setenv("XSCREENSAVER_WINDOW", kept.c_str(), 1);
    else
        unsetenv("XSCREENSAVER_WINDOW");
}

// A misspelt option is named with the table's nearest name; nothing is offered when nothing
// is close.
TEST(Options, AMisspeltOptionIsNamedWithTheNearestOne) {
    // The nearest name is offered for one dash as well as two. "--fp" is one edit from "--fps" but
    // gets no suggestion. "--full-screen" and "--bogus" get none either.
    const struct {
        std::vector<const char*> args;
        std::string says;
    } cases[] = {
        {{"--windw", "800x600"}, "unknown option '--windw'; did you mean '--window'?"},
        {{"--headless", "--frames", "1", "--scael=2"},
         "unknown option '--scael'; did you mean '--scale'?"},
        {{"-windw", "800x600"}, "unknown option '-windw'; did you mean '--window'?"},
        {{"--hlep"}, "unknown option '--hlep'; did you mean '--help'?"},
        {{"--frame-m", "16"}, "unknown option '--frame-m'; did you mean '--frame-ms'?"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--fp"}, "unknown option '--fp'"}, // one edit, but half the name
        {{"--full-screen"}, "unknown option '--full-screen'"},
    };
    for (const auto& c : cases) {
        Options options;
        std::string errors;
        EXPECT_EQ(parse(c.args, &options, &errors), 2) << c.says;
        // The whole of stderr is compared, so nothing else may be printed.
        EXPECT_EQ(errors,
                  "cragfield: " + c.says + "\nTry 'cragfield --help' for more information.\n");
    }
    // Every option in the table, two of its letters swapped, is found again.
    for (const OptionEntry& entry : optionTable()) {
        // Makes a typo by swapping two neighbouring letters, starting at index 3, the second
        // letter after "--". It skips pairs of equal letters, whose swap would change nothing. For
        // example, "--seed" has 'e','e' at 3 and 4, so the swap is at 4 and gives "--sede".
        std::string typo = entry.name;
        size_t at = 3;
        while (typo[at] == typo[at + 1]) at++;
        std::swap(typo[at], typo[at + 1]);
        Options options;
        std::string errors;
        // The typo alone must be refused, and the refusal must offer exactly the entry it came
        // from.
        EXPECT_EQ(parse({typo.c_str()}, &options, &errors), 2) << typo;
        EXPECT_EQ(errors.substr(0, errors.find('\n')),
                  "cragfield: unknown option '" + typo + "'; did you mean '" + entry.name + "'?");
    }
}

// The help states the numbers the checks hold, and the defaults Options starts from.
TEST(Options, HelpTakesItsNumbersFromTheTable) {
    auto help = [](const char* name) { return findHelp(name); };
    const Options defaults;
    // For each of these options, the table's fallback must equal the value a default Options
    // holds, and its help must say "(default X)" with X in realText's form.
    const struct {
        const char* name;
        double fallback;
    } defaulted[] = {
        {"--fps-video", double(defaults.fpsVideo)},
        {"--replay-speed", defaults.replaySpeed},
        {"--autopilot-idle", defaults.autopilotIdleS},
        {"--autopilot-speed", defaults.autopilotSpeed},
        {"--scale-min", defaults.scaleMin},
    };
    for (const auto& d : defaulted) {
        const OptionEntry& entry = findEntry(d.name);
        EXPECT_EQ(entry.fallback, d.fallback) << d.name;
        EXPECT_NE(help(d.name).find("(default " + realText(d.fallback) + ")"), std::string::npos)
            << help(d.name);
    }
    // Each entry that reads a whole or real number must give its maximum in its help after " to ".
    // A whole maximum is printed with %.0f, so INT_MAX appears as 2147483647 rather than in
    // exponent form; any other maximum goes through realText. The help may contain no '{'.
    for (const OptionEntry& entry : optionTable()) {
        if (entry.kind != OptionKind::whole && entry.kind != OptionKind::real) continue;
        char range[80];
        std::snprintf(range, sizeof range, "%.0f", entry.max);
        const std::string max = entry.max == std::floor(entry.max) ? range : realText(entry.max);
        EXPECT_NE(entry.help.find(" to " + max), std::string::npos)
            << entry.name << ": " << entry.help;
        EXPECT_EQ(entry.help.find('{'), std::string::npos) << entry.help;
    }
    // The --scale help must give minScale and maxScale, in realText's form, as its range.
    EXPECT_NE(help("--scale").find("from " + realText(minScale) + " to " + realText(maxScale)),
              std::string::npos);
}

// Every name the rules and the narrowings speak of is an option of the table, or one given
// with the value it may leave out ("--benchmark FILE"): a misspelt name would match nothing,
// and its rule would hold nothing.
TEST(Options, TheRulesNameOnlyTheTablesOptions) {
    const std::vector<OptionEntry>& table = optionTable();
    // A name is known if it is an entry's exact name, or the entry's name plus a space and the
    // value inside its brackets when the value is written "[...]". For example, "--benchmark FILE"
    // is known, while "--replay FILE" is not, as the judged cases require.
    auto known = [&](const std::string& name) {
        return std::any_of(table.begin(), table.end(), [&](const OptionEntry& entry) {
            const std::string value = entry.value ? entry.value : "";
            // The size check needs at least one character between the brackets before the value
            // counts as optional.
            const bool optional = value.size() > 2 && value[0] == '[' && value.back() == ']';
            return name == entry.name ||
                   (optional && name == entry.name + (" " + value.substr(1, value.size() - 2)));
        });
    };
    const struct {
        const char* name;
        bool known;
    } judged[] = {{"--benchmark FILE", true}, {"--replay FILE", false}, {"--benchmrk", false}};
    for (const auto& j : judged) EXPECT_EQ(known(j.name), j.known) << j.name;

    // Entry names must be unique, and every name used by narrowedBy or by a rule must be known.
    std::vector<std::string> names;
    for (const OptionEntry& entry : table) {
        EXPECT_EQ(std::count(names.begin(), names.end(), entry.name), 0) << entry.name;
        names.push_back(entry.name);
        EXPECT_TRUE(!entry.narrowedBy || known(entry.narrowedBy)) << entry.name;
        for (const OptionRule& rule : entry.rules)
            for (const char* name : rule.names)
                EXPECT_TRUE(known(name)) << entry.name << ": " << name;
    }
}

// Where in an Options each member an entry stores into lies.
static std::vector<const void*> membersOf(const OptionEntry& entry, const Options& o) {
    // An entry's field is either nothing (monostate), one pointer to a member, or a pair of them,
    // such as a width and a height. Its given flag adds one more member. All addresses come from
    // the same Options object, so two entries on one member give the same address.
    std::vector<const void*> at;
    std::visit(
        [&]<class Field>(Field field) {
            // Only the pair alternative has a .second, so this requires-expression chooses the
            // two-member branch.
            if constexpr (requires { field.second; }) {
                at.push_back(&(o.*(field.first)));
                at.push_back(&(o.*(field.second)));
            } else if constexpr (!std::is_same_v<Field, std::monostate>) {
                at.push_back(&(o.*field));
            }
        },
        entry.field);
    if (entry.given) at.push_back(&(o.*(entry.given)));
    return at;
}

// Each entry stores into members of its own, of the type its kind reads: two entries on one
// member, or a value read into a member of another type, is a fault of the table.
TEST(Options, EachEntryStoresIntoMembersOfItsOwnOfItsKindsType) {
    // taken holds every member address claimed so far; finding one again means two entries store
    // into the same member.
    const Options o;
    std::vector<const void*> taken;
    for (const OptionEntry& entry : optionTable()) {
        EXPECT_TRUE(optionFieldFits(entry)) << entry.name;
        for (const void* member : membersOf(entry, o)) {
            EXPECT_EQ(std::count(taken.begin(), taken.end(), member), 0) << entry.name;
            taken.push_back(member);
        }
    }
    // What the check must refuse: each entry with one fault.
    auto broken = [](const char* name, auto fault) {
        OptionEntry entry = findEntry(name);
        fault(entry);
        return optionFieldFits(entry);
    };
    EXPECT_FALSE(broken("--scale", [](OptionEntry& e) { e.field = &Options::frames; }));
    EXPECT_FALSE(broken("--size", [](OptionEntry& e) { e.field = &Options::width; }));
    EXPECT_FALSE(broken("--frame-range", [](OptionEntry& e) {
        e.field = std::pair{&Options::windowWidth, &Options::windowHeight};
    }));
    EXPECT_FALSE(broken("--quality", [](OptionEntry& e) { e.field = &Options::screenshot; }));
    EXPECT_FALSE(broken("--seed", [](OptionEntry& e) { e.field = &Options::hostWindow; }));
    EXPECT_FALSE(broken("--fps", [](OptionEntry& e) { e.given = nullptr; }));
    EXPECT_FALSE(broken("--fps", [](OptionEntry& e) { e.field = &Options::fps; }));
    EXPECT_FALSE(broken("--haze", [](OptionEntry& e) { e.take = nullptr; }));
}

// Each file, folder and frame range lands in its own member, and nothing in the others.
TEST(Options, EachFileAndRangeLandsInItsOwnMember) {
    // Every string member a path option stores into. Each case must fill only its own member and
    // leave the rest empty.
    std::string Options::*const files[] = {
        &Options::screenshot, &Options::benchmarkJson, &Options::recordDir, &Options::recordFlight,
        &Options::replay,     &Options::video,         &Options::redraw};
    const struct {
        std::vector<const char*> args;
        std::string Options::*member;
        const char* path;
    } cases[] = {
        {{"--screenshot", "a.png"}, &Options::screenshot, "a.png"},
        {{"--benchmark", "--benchmark-json", "b.json"}, &Options::benchmarkJson, "b.json"},
        {{"--record", "c"}, &Options::recordDir, "c"},
        {{"--record-flight", "d.flight"}, &Options::recordFlight, "d.flight"},
        {{"--replay", "e.flight"}, &Options::replay, "e.flight"},
        // --benchmark FILE flies FILE like --replay; with a folder named it is taken as given.
        {{"--benchmark", "f/g.flight"}, &Options::replay, "f/g.flight"},
        {{"--video", "h.webm"}, &Options::video, "h.webm"},
    };
    for (const auto& c : cases) {
        Options options;
        std::string errors;
        ASSERT_EQ(parse(c.args, &options, &errors), -1) << c.path << ": " << errors;
        for (std::string Options::*file : files)
            EXPECT_EQ(options.*file, file == c.member ? c.path : "") << c.path;
    }
    // The open-ended "4-" is stored with rangeLast 0; a closed range keeps both of its ends.
    const struct {
        const char* range;
        long first, last;
    } ranges[] = {{"3-9", 3, 9}, {"4-", 4, 0}, {"7-7", 7, 7}};
    for (const auto& r : ranges) {
        Options options;
        std::string errors;
        ASSERT_EQ(
            parse({"--headless", "--frames", "9", "--frame-range", r.range}, &options, &errors), -1)
            << errors;
        EXPECT_EQ(options.rangeFirst, r.first) << r.range;
        EXPECT_EQ(options.rangeLast, r.last) << r.range;
    }
}

// A parse gives what its command line says, whatever the options held before.
TEST(Options, EachParseStartsFromTheDefaults) {
    // The first parse sets many members: headless mode, frames, size, sun, random seed and
    // screenshot. The second parse into the same Options must put every one of them back to a
    // default Options' value.
    Options options;
    std::string errors;
    ASSERT_EQ(parse({"--headless", "--frames", "3", "--size", "8x8", "--sun", "10,20", "--seed",
                     "random", "--screenshot", "a.png"},
                    &options, &errors),
              -1)
        << errors;
    ASSERT_EQ(parse({"--window", "64x36"}, &options, &errors), -1) << errors;
    const Options defaults;
    EXPECT_FALSE(options.headless);
    EXPECT_EQ(options.frames, defaults.frames);
    EXPECT_FALSE(options.hasSize);
    EXPECT_EQ(options.width, defaults.width);
    EXPECT_FALSE(options.light.on);
    EXPECT_FALSE(options.hasSeed);
    EXPECT_FALSE(options.seedRandom);
    EXPECT_EQ(options.screenshot, "");
    EXPECT_EQ(options.windowWidth, 64);
}
