// simulation_test.cpp: the frame's first step on its own. The program, drawing headless, writes
// every frame's camera into its benchmark JSON; the simulation, run here from the same command
// line with no GL context at all, must reach the very same pose frame after frame.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/core/run_plan.h"
#include "app/core/simulation.h"
#include "app/flight_run.h"
#include "app/io/options.h"
#include "platform/platform.h"
#include "terrain/world.h"

namespace {

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// The program's own run: the camera after each frame, from its JSON.
nlohmann::json drawnFrames(const std::string& args) {
    const std::string json =
        testing::TempDir() + "cragfield-sim-" + std::to_string(getpid()) + ".json";
    const std::string command = "CRAGFIELD_NO_ERROR_BOXES=1 timeout 300 " CRAGFIELD_EXE " " + args +
                                " --benchmark-json " + json + " >/dev/null </dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(json);
    const nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
    std::remove(json.c_str());
    return report.is_discarded() ? nlohmann::json() : report["perFrame"];
}

TEST(Simulation, WithNoGLReachesEveryPoseADrawnRunReaches) {
    const char* const lines[] = {
        "--headless --size 96x54 --benchmark --frames 90",
        "--headless --size 96x54 --benchmark --autopilot --seed 7 --frames 90",
        "--headless --size 96x54 --benchmark " CRAGFIELD_SOURCE_DIR
        "/bench/flights/tour.flight --frames 90",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const nlohmann::json drawn = drawnFrames(line);
        ASSERT_EQ(drawn.size(), 90u);

        std::vector<std::string> args = words(std::string("cragfield ") + line);
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        Options options;
        ASSERT_EQ(parseOptions(int(argv.size()), argv.data(), &options), -1);
        static Flight flight;
        if (!options.replay.empty()) {
            ASSERT_TRUE(readReplayedFlight(options.replay, &flight));
        }
        RunEnvironment environment;
        environment.flight = &flight;
        const RunPlan plan = planRun(options, environment);
        static World world;
        ASSERT_TRUE(buildWorld(world, plan.seed));

        // The machine as a headless run reads it: the image's size, no keys, a resting cursor.
        PlatformConfig config;
        config.headless = true;
        config.width = plan.width;
        config.height = plan.height;
        configurePlatform(config);
        InputState machine;
        pumpEvents(machine);
        static Simulation sim;
        sim = {};
        startSimulation(sim, plan, &flight, world, 0, {machine.cursorX, machine.cursorY});
        const float aspect = float(plan.width) / float(plan.height);
        for (long frame = 1; frame <= plan.end.frames; frame++) {
            simulateFrame(sim, plan, machine, frame, 0, aspect);
            pumpEvents(machine);
            const nlohmann::json& camera = drawn[size_t(frame - 1)]["camera"];
            const Camera& c = sim.camera;
            ASSERT_EQ(c.position.x, camera["x"].get<double>()) << "frame " << frame;
            ASSERT_EQ(c.position.y, camera["y"].get<double>()) << "frame " << frame;
            ASSERT_EQ(c.position.z, camera["z"].get<double>()) << "frame " << frame;
            ASSERT_EQ(c.yaw, camera["yaw"].get<float>()) << "frame " << frame;
            ASSERT_EQ(c.pitch, camera["pitch"].get<float>()) << "frame " << frame;
            ASSERT_EQ(c.roll, camera["roll"].get<float>()) << "frame " << frame;
        }
    }
}

} // namespace
