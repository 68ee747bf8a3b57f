// run_plan_test.cpp: what each kind of command line makes of a run, decided once: the surface,
// where the input comes from, the clock, what ends it. A table of command lines and the plan
// each gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/run_plan.h"

namespace {

RunPlan planOf(std::vector<const char*> args, const RunEnvironment& environment = {}) {
    args.insert(args.begin(), "cragfield");
    Options options;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int status = parseOptions(int(args.size()), args.data(), &options);
    testing::internal::GetCapturedStdout();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, -1) << errors;
    return planRun(options, environment);
}

TEST(RunPlan, EachKindOfRunIsOneChoiceOfSurfaceInputClockAndEnd) {
    const auto wall = ClockKind::wall, steady = ClockKind::steady, flight = ClockKind::flight;
    const auto machine = InputSource::machine, path = InputSource::benchmarkPath,
               replay = InputSource::replay;
    const auto full = Surface::fullScreen, window = Surface::window, headless = Surface::headless,
               hosted = Surface::hostedWindow, saver = Surface::screensaver;
    constexpr bool Y = true, N = false;
    const struct Case {
        std::vector<const char*> args;
        Surface surface;
        InputSource source;
        bool autopilot, personCanTouch, movesCursor;
        ClockKind clock;
        double frameMs;
        long frames;
        bool escape, stir, reportsEarly, vsync;
    } cases[] = {
        // One run a row: its surface and input (autopilot, a person may take over, the
        // machine's cursor is moved), its clock, and its end (frames, Escape, a stir, a word
        // when cut short), and vsync.
        // clang-format off
        // The designed program: full screen, the machine's keys and mouse, the wall clock.
        {{},                                    full,     machine, N, Y, Y, wall,   0,         0,   Y, N, Y, N},
        {{"--window", "640x360"},               window,   machine, N, Y, Y, wall,   0,         0,   Y, N, Y, N},
        {{"--window", "640x360", "--autopilot"}, window,  machine, Y, Y, Y, wall,   0,         0,   Y, N, Y, N},
        // Headless: no person, a steady clock that stands still unless told, one frame.
        {{"--headless", "--screenshot", "a.png"}, headless, machine, N, N, Y, steady, 0,      1,   Y, N, Y, N},
        {{"--headless", "--autopilot", "--frames", "9"}, headless, machine, Y, N, N, steady, 0, 9, Y, N, Y, N},
        {{"--headless", "--video", "a.webm", "--frames", "3"}, headless, machine, N, N, Y, steady, 1000.0 / 30, 3, Y, N, Y, N},
        {{"--headless", "--record", "d", "--frames", "3"}, headless, machine, N, N, Y, steady, 1000.0 / 30, 3, Y, N, Y, N},
        // The benchmark's path stands in for the whole keyboard, Escape too.
        {{"--benchmark"},                        full,     path,    N, Y, N, steady, 16,        600, N, N, Y, N},
        {{"--headless", "--benchmark", "--autopilot"}, headless, machine, Y, N, N, steady, 16, 600, Y, N, Y, N},
        // A window on a clock of its own asking.
        {{"--window", "64x64", "--frame-ms", "40"}, window, machine, N, Y, Y, steady, 40,     0,   Y, N, Y, N},
        // Screensavers fly by themselves, nobody takes over, the cursor is not theirs, vsync.
        {{"--screensaver"},                      saver,    machine, Y, N, N, wall,   0,         0,   Y, Y, N, Y},
        {{"--root"},                             hosted,   machine, Y, N, N, wall,   0,         0,   Y, N, N, Y},
        {{"--window-id", "0x2a", "--vsync", "off"}, hosted, machine, Y, N, N, wall,  0,         0,   Y, N, N, N},
        // A replay flies its recorded clock and steps; a window keeps its pace.
        {{"--replay", "x.flight"},               full,     replay,  N, Y, N, flight, 0,         2,   Y, N, Y, N},
        {{"--headless", "--replay", "x.flight", "--frames", "1"}, headless, replay, N, N, N, flight, 0, 1, Y, N, Y, N},
        // clang-format on
    };
    Flight recorded;
    recorded.frames.resize(2);
    recorded.seed = 77;
    recorded.screenWidth = 320;
    recorded.screenHeight = 200;
    RunEnvironment environment;
    environment.flight = &recorded;
    for (const Case& c : cases) {
        std::string line;
        for (const char* a : c.args) line += std::string(" ") + a;
        SCOPED_TRACE("cragfield" + line);
        const RunPlan plan = planOf(c.args, environment);
        EXPECT_EQ(plan.surface, c.surface);
        EXPECT_EQ(plan.input.source, c.source);
        EXPECT_EQ(plan.input.autopilot, c.autopilot);
        EXPECT_EQ(plan.input.personCanTouch, c.personCanTouch);
        EXPECT_EQ(plan.input.movesCursor, c.movesCursor);
        EXPECT_EQ(plan.clock.kind, c.clock);
        EXPECT_EQ(plan.clock.frameMs, c.frameMs);
        EXPECT_EQ(plan.end.frames, c.frames);
        EXPECT_EQ(plan.end.escape, c.escape);
        EXPECT_EQ(plan.end.stir, c.stir);
        EXPECT_EQ(plan.end.reportsEarly, c.reportsEarly);
        EXPECT_EQ(plan.vsync, c.vsync);
    }
}

TEST(RunPlan, TheWorldTheSizeAndTheStartFollowFromOneRule) {
    Flight recorded;
    recorded.seed = 77;
    recorded.screenWidth = 320;
    recorded.screenHeight = 200;
    recorded.camera.yaw = 12;
    recorded.frames.resize(5);
    RunEnvironment environment;
    environment.flight = &recorded;
    environment.randomSeed = 4242;

    EXPECT_EQ(planOf({}).seed, latticeSeed) << "the designed world";
    EXPECT_EQ(planOf({"--seed", "9"}).seed, 9u);
    EXPECT_EQ(planOf({"--seed", "random"}, environment).seed, 4242u);
    EXPECT_EQ(planOf({"--screensaver"}, environment).seed, 4242u) << "a new world each time";
    EXPECT_EQ(planOf({"--screensaver", "--seed", "5"}, environment).seed, 5u);

    // A replay flies in its own world, from its own start, at its own size headless.
    const RunPlan replay = planOf({"--headless", "--replay", "x.flight"}, environment);
    EXPECT_EQ(replay.seed, 77u);
    EXPECT_EQ(replay.camera.yaw, 12);
    EXPECT_EQ(replay.width, 320);
    EXPECT_EQ(replay.height, 200);
    EXPECT_EQ(replay.end.frames, 5);
    const RunPlan resized =
        planOf({"--headless", "--replay", "x.flight", "--size", "64x48"}, environment);
    EXPECT_EQ(resized.width, 64);
    EXPECT_EQ(resized.height, 48);
    EXPECT_EQ(
        planOf({"--headless", "--replay", "x.flight", "--frames", "9"}, environment).end.frames, 5)
        << "a replay ends with its flight";

    // Only a vsync the user asked for is worth a word when the driver refuses it.
    EXPECT_FALSE(planOf({"--screensaver"}).vsyncTyped);
    EXPECT_TRUE(planOf({"--screensaver", "--vsync", "on"}).vsyncTyped);
}

TEST(RunPlan, ARunEndsAtItsCountOrEarlyOnEscapeAStirTheCloseButtonOrASignal) {
    PlanEnd end;
    end.frames = 10;
    end.stir = true;
    const CursorPoint rest{100, 100};
    InputState quiet;
    quiet.cursorX = quiet.cursorY = 100;
    InputState escape = quiet, moved = quiet, closed = quiet;
    escape.down[uint8_t(Key::Escape)] = true;
    moved.cursorX = 110;
    closed.closeRequested = true;
    const struct {
        const char* name;
        const InputState& machine;
        long frame;
        int signal;
        bool escape, ends, early;
    } cases[] = {
        {"nothing", quiet, 3, 0, false, false, false},
        {"the last frame", quiet, 10, 0, false, true, false},
        {"Escape", escape, 3, 0, true, true, true},
        {"Escape on the last frame", escape, 10, 0, true, true, false},
        {"a stir", moved, 3, 0, false, true, true},
        {"the close button", closed, 3, 0, false, true, true},
        {"a signal", quiet, 3, 15, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunEnd result = checkRunEnd(end, c.machine, rest, c.frame, c.signal);
        EXPECT_EQ(result.escape, c.escape);
        EXPECT_EQ(result.ends, c.ends);
        EXPECT_EQ(result.early, c.early);
    }
    // The benchmark's path stands in for the keyboard: Escape is not its to read.
    end.escape = false;
    EXPECT_FALSE(checkRunEnd(end, escape, rest, 3, 0).ends);
}

} // namespace

// The outputs as the plan chooses them, once, in the order a frame reaches them.
TEST(RunPlan, EachOutputIsASinkChosenOnceFromThePlan) {
    const struct {
        std::vector<const char*> args;
        const char* sinks;
    } cases[] = {
        // The designed program: only F12 and F3 listen.
        {{}, "f12 hud"},
        {{"--headless", "--screenshot", "a.png"}, "screenshot"},
        {{"--headless", "--record", "d", "--video", "a.webm", "--screenshot", "a.png", "--frames",
          "3"},
         "screenshot record video"},
        {{"--headless", "--frames", "2"}, ""},
        // The display in saved frames only when asked for; never a screensaver's own.
        {{"--headless", "--frames", "2", "--hud", "--record", "d"}, "record hud"},
        // A window on the wall clock is watched for a pace too slow to fly by; a hold
        // replaces the watch.
        {{"--window", "64x64", "--fps"}, "f12 fps hud watch"},
        {{"--window", "64x64", "--target-fps", "15"}, "f12 hud hold"},
        {{"--window", "64x64", "--frame-ms", "16"}, "f12 hud"},
        {{"--window", "64x64", "--record-flight", "f.flight"}, "f12 flight camera hud watch"},
        {{"--window", "64x64", "--record-path", "p.path"}, "f12 hud watch path"},
        {{"--benchmark", "--benchmark-json", "b.json"}, "f12 benchmark hud"},
        {{"--headless", "--replay", "x.flight", "--benchmark"}, "camera benchmark"},
        {{"--screensaver"}, "f12"},
    };
    const char* const names[sinkKinds] = {"screenshot", "record", "video",     "f12",
                                          "flight",     "camera", "benchmark", "fps",
                                          "hud",        "hold",   "watch",     "path"};
    Flight recorded;
    recorded.frames.resize(2);
    RunEnvironment environment;
    environment.flight = &recorded;
    for (const auto& c : cases) {
        std::string line;
        for (const char* a : c.args) line += std::string(" ") + a;
        SCOPED_TRACE("cragfield" + line);
        const SinkChoice choice = chooseSinks(planOf(c.args, environment));
        std::string chosen;
        for (int i = 0; i < choice.count; i++)
            chosen += (i ? " " : "") + std::string(names[int(choice.kinds[i])]);
        EXPECT_EQ(chosen, c.sinks);
    }
}
