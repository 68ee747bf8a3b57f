// options_test.cpp: the command line: what each good option sets, and that every bad one is
// refused with status 2 and a message naming it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

// Gives the cases a real command line by putting the program's name first, then runs the parser
// with both streams captured. Standard output is read and dropped, since help and version text
// would only clutter the test log, but its capture must still be ended before the next call starts
// one. Standard error comes back in errors. Status -1 means the run goes on, 0 means it ends well
// at once (help, version), and 2 means the line was refused.
static int parse(std::vector<const char*> args, Options* options, std::string* errors) {
    args.insert(args.begin(), "cragfield");
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    int status = parseOptions(int(args.size()), args.data(), options);
    testing::internal::GetCapturedStdout();
    *errors = testing::internal::GetCapturedStderr();
    return status;
}

TEST(Options, NoOptionsRunsFullScreenOnTheRealClock) {
    Options options;
    std::string errors;
    // -1: nothing stops the run, so the defaults below are what a bare command line runs with.
    EXPECT_EQ(parse({}, &options, &errors), -1);
    EXPECT_FALSE(options.headless);
    // No --window leaves windowWidth at 0, which together with headless false is the full-screen
    // case.
    EXPECT_EQ(options.windowWidth, 0);
    EXPECT_FALSE(options.virtualClock);
    EXPECT_FALSE(options.hasCamera);
    EXPECT_EQ(options.frames, 0);
}

TEST(Options, GoodValuesAreTakenAsWritten) {
    Options options;
    std::string errors;
    // The camera has five values, so roll is left out and must come back as 0. Giving --ticks and
    // --frame-ms with --headless also selects the virtual clock.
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
    // The next test shows that --headless alone sets this, so it does not depend on --ticks or
    // --frame-ms here.
    EXPECT_TRUE(options.virtualClock);
    EXPECT_EQ(options.ticks, 100u);
    EXPECT_EQ(options.frameMs, 16u);

    Options windowed;
    // The "--camera=VALUE" spelling is taken as well as the separate argument, and a sixth value
    // sets roll (6 here).
    ASSERT_EQ(parse({"--window", "800x600", "--camera=1,2,3,4,5,6"}, &windowed, &errors), -1);
    EXPECT_EQ(windowed.windowWidth, 800);
    EXPECT_EQ(windowed.windowHeight, 600);
    EXPECT_FLOAT_EQ(windowed.camera.roll, 6);
    EXPECT_FALSE(windowed.virtualClock) << "a window keeps the real clock unless asked";
}

TEST(Options, HeadlessAlwaysRunsOnTheVirtualClock) {
    Options options;
    std::string errors;
    ASSERT_EQ(parse({"--headless"}, &options, &errors), -1);
    EXPECT_TRUE(options.virtualClock);
    // With no --ticks or --frame-ms, both stay 0: the virtual clock starts at tick 0 and, at frame
    // time 0, stands still.
    EXPECT_EQ(options.ticks, 0u);
    EXPECT_EQ(options.frameMs, 0u);
}

TEST(Options, HelpAndVersionExitZero) {
    Options options;
    std::string errors;
    EXPECT_EQ(parse({"--help"}, &options, &errors), 0);
    EXPECT_EQ(parse({"--version"}, &options, &errors), 0);
}

TEST(Options, ValuesAtTheEdgesOfTheirRangesAreTaken) {
    Options options;
    std::string errors;
    // Each value sits exactly on a bound. The refusal cases below test one step past each: pitch
    // 89.5, roll -36001, frames 2147483648, ticks 4294967296, frame-ms 1e7.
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
    // 16384 is the largest width and 1 the smallest height the --size/--window message allows.
    // With --benchmark, frames may reach 1000000 but not 1000001.
    ASSERT_EQ(
        parse({"--window", "16384x1", "--frame-ms", "0", "--benchmark", "--frames", "1000000"},
              &still, &errors),
        -1)
        << errors;
    EXPECT_EQ(still.windowWidth, 16384);
    EXPECT_TRUE(still.virtualClock);
    EXPECT_EQ(still.frameMs, 0);
    EXPECT_EQ(still.frames, 1000000);
}

TEST(Options, ScaleTargetFpsAndVsyncAreTakenAsWritten) {
    // One row per command line, with the scale, target frame rate, lowest scale and vsync it must
    // yield. The empty row gives the defaults: scale 1, no target (0), lowest scale 0.25, vsync
    // off. --scale-min may equal the highest scale (2 and 2), but a refusal case shows 1.5 above 1
    // is refused.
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
        // A fresh Options for each row, so no value set by an earlier row can make a later one
        // pass.
        Options options;
        std::string errors;
        ASSERT_EQ(parse(c.args, &options, &errors), -1) << errors;
        EXPECT_FLOAT_EQ(options.scale, c.scale);
        EXPECT_EQ(options.targetFps, c.targetFps);
        EXPECT_FLOAT_EQ(options.scaleMin, c.scaleMin);
        EXPECT_EQ(options.vsync, c.vsync);
    }
}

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
        {{"--benchmark-json", "figures.json"}, "--benchmark-json"},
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
        {{"--vsync"}, "--vsync"},
        {{"--scale-min", "0.5"}, "--scale-min goes with --target-fps"},
        {{"--target-fps", "15", "--scale-min", "0.1"}, "--scale-min: must be at least 0.25"},
        {{"--target-fps", "15", "--scale-min", "1.5"},
         "--scale-min 1.5 is above the highest scale, 1 (--scale, or 1)"},
        {{"--target-fps", "15", "--scale", "0.5", "--scale-min", "0.75"},
         "--scale-min 0.75 is above the highest scale, 0.5"},
    };
    for (const auto& c : cases) {
        Options options;
        std::string errors;
        // Every refusal must return 2. The expected phrase is streamed so a failure shows which
        // case it was.
        EXPECT_EQ(parse(c.args, &options, &errors), 2) << c.says;
        // Only the first line is searched, because the usage text follows and could hold the
        // phrase by chance. The match is a substring, so "--bogus" passes wherever it stands in
        // that line.
        std::string first = errors.substr(0, errors.find('\n'));
        EXPECT_NE(first.find(c.says), std::string::npos) << first;
        // The message alone is not enough: each refusal must be followed by the usage text on
        // standard error.
        EXPECT_NE(errors.find("Usage"), std::string::npos) << "the usage follows the message";
    }
}

TEST(Options, HelpStatesTheRangesTheCheckHolds) {
    Options options;
    // Help is written to standard output, the stream parse drops, so here it is captured directly
    // and read back.
    testing::internal::CaptureStdout();
    // Called without parse, so the program's name has to be given here as the first argument.
    const char* args[] = {"cragfield", "--help"};
    ASSERT_EQ(parseOptions(2, args, &options), 0);
    std::string help = testing::internal::GetCapturedStdout();
    // Each phrase is a range the refusal cases hold the parser to: ±1e9 for X, Y and Z, ±36000 for
    // yaw and roll, ±89 for pitch, 1 to 2147483647 frames (1000000 with --benchmark), and 0 to
    // 4294967295 ticks. If a bound changes in one place only, this fails.
    for (const char* range :
         {"X, Y and Z from -1e+09 to 1e+09", "YAW and ROLL from -36000 to 36000",
          "PITCH from -89 to 89", "from 1 to 2147483647", "with --benchmark at most 1000000",
          "from 0 to 4294967295"})
        EXPECT_NE(help.find(range), std::string::npos) << range << "\n" << help;
}
