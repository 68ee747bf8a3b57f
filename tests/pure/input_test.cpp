// input_test.cpp: the producers of the frame's input state. Whoever stands in for the
// machine, the camera steps read it the same way: the benchmark's path, flown once with its
// steps written down, flies to the very same pose when the written flight is replayed.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "app/core/run_plan.h"
#include "app/core/simulation.h"
#include "app/flight_run.h"
#include "platform/platform.h"
#include "terrain/world.h"

namespace {

constexpr int kFrames = 400; // long enough for the cursor to wrap at the left edge
constexpr int kWidth = 320, kHeight = 180;

// Flies the simulation step of the frame loop, with no GL, for kFrames frames 40 ms apart on
// the steady clock, writing what each frame read into the recording when there is one.
Camera fly(Simulation& sim, const World& world, const RunPlan& plan, const Flight* flight,
           FlightWriter* recording) {
    configurePlatform({.headless = true, .width = kWidth, .height = kHeight});
    InputState machine;
    pumpEvents(machine);
    const CursorPoint cursor{machine.cursorX, machine.cursorY};
    startSimulation(sim, plan, flight, world, 0, cursor);
    if (recording)
        writeFlightHeader(*recording, plan.seed, kWidth, kHeight, plan.camera,
                          simulationStartTicks(sim), cursor);
    for (long frame = 1; frame <= kFrames; frame++) {
        simulateFrame(sim, plan, machine, frame, 0, float(kWidth) / kHeight);
        if (recording) {
            EXPECT_TRUE(recordFlightFrame(*recording, sim.log, 0));
        }
        pumpEvents(machine);
    }
    return sim.camera;
}

// The benchmark's path on a steady clock from 1000, 40 ms a frame, as the command line plans it.
Options scriptedOptions() {
    Options options;
    options.headless = true;
    options.benchmark = true;
    options.hasTicks = options.hasFrameMs = true;
    options.ticks = 1000;
    options.frameMs = 40;
    options.frames = kFrames;
    return options;
}

TEST(InputProducers, TheBenchmarkPathAndItsReplayFlyToTheSamePose) {
    static World world; // the ground clamp reads its height
    ASSERT_TRUE(buildWorld(world, latticeSeed));
    const std::string path =
        testing::TempDir() + "cragfield-producers-" + std::to_string(getpid()) + ".flight";
    const RunPlan scripted = planRun(scriptedOptions(), {});
    ASSERT_EQ(scripted.input.source, InputSource::benchmarkPath);
    ASSERT_EQ(scripted.clock.kind, ClockKind::steady);
    FlightWriter recording;
    ASSERT_TRUE(openFlightWriter(recording, path));
    static Simulation flownSim;
    const Camera flown = fly(flownSim, world, scripted, nullptr, &recording);
    ASSERT_TRUE(closeFlightWriter(recording));

    Flight flight;
    std::string error;
    ASSERT_TRUE(readFlightFile(path, &flight, &error)) << error;
    // The path turned left all the way, and the cursor wrapped at the screen's edge.
    EXPECT_GT(flown.yaw, 70.0f + 30.0f);
    int wraps = 0;
    for (const FlightStep& step : flight.steps) wraps += step.moved;
    EXPECT_GT(wraps, 0);

    Options replayOptions;
    replayOptions.headless = true;
    replayOptions.replay = path;
    RunEnvironment environment;
    environment.flight = &flight;
    const RunPlan replay = planRun(replayOptions, environment);
    ASSERT_EQ(replay.input.source, InputSource::replay);
    ASSERT_EQ(replay.end.frames, kFrames);
    static Simulation replayed;
    const Camera again = fly(replayed, world, replay, &flight, nullptr);
    EXPECT_EQ(replayed.nextFrame, size_t(kFrames));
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
