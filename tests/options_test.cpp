// options_test.cpp: the command line: what each good option sets, and that every bad one is
// refused with status 2 and a message naming it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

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
    EXPECT_EQ(parse({}, &options, &errors), -1);
    EXPECT_FALSE(options.headless);
    EXPECT_EQ(options.windowWidth, 0);
    EXPECT_FALSE(options.virtualClock);
    EXPECT_FALSE(options.hasCamera);
    EXPECT_EQ(options.frames, 0);
}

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
    EXPECT_TRUE(options.virtualClock);
    EXPECT_EQ(options.ticks, 100u);
    EXPECT_EQ(options.frameMs, 16u);

    Options windowed;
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
    EXPECT_EQ(options.ticks, 0u);
    EXPECT_EQ(options.frameMs, 0u);
}

TEST(Options, HelpAndVersionExitZero) {
    Options options;
    std::string errors;
    EXPECT_EQ(parse({"--help"}, &options, &errors), 0);
    EXPECT_EQ(parse({"--version"}, &options, &errors), 0);
}

TEST(Options, BadInputExitsTwoNamingTheProblem) {
    const struct {
        std::vector<const char*> args;
        const char* mentions;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--size", "320"}, "--size"},
        {{"--size", "0x180"}, "--size"},
        {{"--size", "320x180x2"}, "--size"},
        {{"--window", "abc"}, "--window"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "-3"}, "--frames"},
        {{"--frames", "many"}, "--frames"},
        {{"--camera", "1,2,3,4"}, "--camera"},
        {{"--camera", "1,2,3,4,5,6,7"}, "--camera"},
        {{"--camera", "1,2,x,4,5"}, "--camera"},
        {{"--camera", "1,2,3,4,nan"}, "--camera"},
        {{"--ticks", "-1"}, "--ticks"},
        {{"--frame-ms", "soon"}, "--frame-ms"},
        {{"--headless", "--window", "640x480"}, "--window"},
        {{"--screenshot"}, "--screenshot"},
        {{"--benchmark-json", "figures.json"}, "--benchmark-json"},
    };
    for (const auto& c : cases) {
        Options options;
        std::string errors;
        EXPECT_EQ(parse(c.args, &options, &errors), 2) << c.args[0];
        EXPECT_NE(errors.find(c.mentions), std::string::npos) << errors;
        EXPECT_NE(errors.find("Usage"), std::string::npos) << "the usage follows the message";
    }
}
