// input_test.cpp: the producers of the frame's input state. Whoever stands in for the
// machine, the camera steps read it the same way: the benchmark's path, flown once with its
// steps written down, flies to the very same pose when the written flight is replayed.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "app/frame_loop.h"
#include "platform/platform.h"
#include "terrain/noise.h"

namespace {

constexpr int kFrames = 400; // long enough for the cursor to wrap at the left edge
constexpr int kWidth = 320, kHeight = 180;

// Flies the camera part of the frame loop for kFrames frames 40 ms apart on the virtual clock.
Camera fly(App& app, InputSource source) {
    configurePlatform({.headless = true,
                       .width = kWidth,
                       .height = kHeight,
                       .virtualClock = true,
                       .startTicks = 1000,
                       .frameMs = 40});
    app.source = source;
    pumpEvents(app.machine);
    const RunStart start = readRunStart(app.flight, CameraStart{}, app.machine, latticeSeed);
    app.clock = {start.ticks, 0};
    app.camera = resetCamera(start.camera, start.cursor);
    for (long frame = 1; frame <= kFrames; frame++) {
        produceFrameInput(app, frame);
        advanceCamera(app, readFrameTicks(app.flight, app.input.state));
        endRunFrame(app.flight);
        pumpEvents(app.machine);
    }
    return app.camera;
}

TEST(InputProducers, TheBenchmarkPathAndItsReplayFlyToTheSamePose) {
    ASSERT_TRUE(NoiseLattice || buildNoiseLattice()); // the ground clamp reads the height
    const std::string path =
        testing::TempDir() + "cragfield-producers-" + std::to_string(getpid()) + ".flight";
    static App scripted;
    ASSERT_TRUE(openFlightWriter(scripted.flight.writer, path));
    const Camera flown = fly(scripted, InputSource::benchmarkPath);
    ASSERT_TRUE(closeFlightWriter(scripted.flight.writer));
    static App replayed;
    std::string error;
    ASSERT_TRUE(readFlightFile(path, &replayed.flight.flight, &error)) << error;
    // The path turned left all the way, and the cursor wrapped at the screen's edge.
    EXPECT_GT(flown.yaw, 70.0f + 30.0f);
    int wraps = 0;
    for (const FlightStep& step : replayed.flight.flight.steps) wraps += step.moved;
    EXPECT_GT(wraps, 0);
    replayed.flight.replaying = true;
    const Camera again = fly(replayed, InputSource::replay);
    EXPECT_EQ(replayed.flight.nextFrame, size_t(kFrames));
    EXPECT_EQ(again.position.x, flown.position.x);
    EXPECT_EQ(again.position.y, flown.position.y);
    EXPECT_EQ(again.position.z, flown.position.z);
    EXPECT_EQ(again.yaw, flown.yaw);
    EXPECT_EQ(again.pitch, flown.pitch);
    EXPECT_EQ(again.roll, flown.roll);
    std::remove(path.c_str());
}

TEST(Screensaver, EndsOnAKeyAButtonOrTheMouseMovedMoreThanAFewPixels) {
    const CursorPoint rest{100, 50};
    const struct {
        const char* name;
        int x, y;
        bool press;
        bool ends;
    } cases[] = {
        {"resting", 100, 50, false, false},
        {"a nudge of three pixels", 103, 50, false, false},
        {"four along each axis", 104, 54, false, true},
        {"five pixels up", 100, 45, false, true},
        {"a key or a button, the mouse still", 100, 50, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InputState state;
        state.cursorX = c.x;
        state.cursorY = c.y;
        state.anyPress = c.press;
        EXPECT_EQ(screensaverStirred(state, rest), c.ends);
    }
}

} // namespace
