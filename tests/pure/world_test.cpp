// world_test.cpp: a world built from a seed with no GL context at all, and what reads it: the
// camera's ground clamp and the autopilot's ground. Two worlds live side by side, each with
// its own heights, and a simulation over one is not disturbed by another over the other.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "app/core/autopilot.h"
#include "app/core/camera.h"
#include "app/core/simulation.h"
#include "terrain/world.h"

namespace {

constexpr int kWidth = 320, kHeight = 180;

// Worlds are large (the patch records): on the heap, each built for its seed.
std::unique_ptr<World> builtWorld(uint32_t seed) {
    auto world = std::make_unique<World>();
    EXPECT_TRUE(buildWorld(*world, seed)) << seed;
    return world;
}

// A place where the worlds of seeds 7 and 2323 lie a good unit apart in height.
constexpr double placeX = 37.5, placeZ = -112.25;

TEST(World, BuildsTheGridAndTheLatticeOfItsSeed) {
    World world;
    WorldBuildReport report;
    ASSERT_TRUE(buildWorld(world, 7, &report));
    EXPECT_EQ(report.failure, nullptr);
    EXPECT_GE(report.gridMs, 0.0f);
    EXPECT_GE(report.latticeMs, 0.0f);
    EXPECT_EQ(world.seed, 7u);

    LatticeRandom random;
    random.seed(7);
    for (int cell = 0; cell < 16; cell++)
        EXPECT_EQ(world.NoiseLattice[cell].x, float(random.next()) / 32768.0f) << cell;

    // The order points at the world's own records, each once, farthest first.
    bool seen[patchGridCount] = {};
    for (int i = 0; i < patchGridCount; i++) {
        const TerrainPatch* patch = world.patchGrid[i];
        ASSERT_GE(patch, world.patches);
        ASSERT_LT(patch, world.patches + patchGridCount);
        EXPECT_FALSE(seen[patch - world.patches]) << i;
        seen[patch - world.patches] = true;
        if (i > 0) {
            EXPECT_GE(world.patchGrid[i - 1]->distSq, patch->distSq) << i;
        }
    }

    // Built again in place with another seed: the same records and table, new values.
    const Vec4* table = world.NoiseLattice;
    const float before = terrainHeightAt(world, placeX, placeZ);
    ASSERT_TRUE(buildWorld(world, latticeSeed));
    EXPECT_EQ(world.NoiseLattice, table);
    EXPECT_EQ(world.NoiseLattice[0].x, 7624.0f / 32768.0f);
    EXPECT_NE(terrainHeightAt(world, placeX, placeZ), before);
}

TEST(World, TheGroundClampLiftsTheCameraOntoItsOwnWorld) {
    const auto seven = builtWorld(7);
    const auto designed = builtWorld(latticeSeed);
    const float h7 = terrainHeightAt(*seven, placeX, placeZ);
    const float h2323 = terrainHeightAt(*designed, placeX, placeZ);
    // Far enough apart that lifting onto the wrong world could not pass for the right one.
    ASSERT_GT(std::fabs(h7 - h2323), 1.0f) << h7 << " " << h2323;

    const struct {
        const char* name;
        const World& world;
        float height;
    } cases[] = {{"seed 7", *seven, h7}, {"seed 2323", *designed, h2323}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Camera camera = resetCamera(CameraStart{{placeX, -20, placeZ}, 0, 0, 0}, {0, 0});
        clampToGround(camera, c.world);
        EXPECT_EQ(camera.position.y, double(c.height + 0.25f));
        // The autopilot's ground is the same height.
        const GroundHeight ground = c.world;
        EXPECT_EQ(ground(placeX, placeZ), c.height);
    }
}

// The autopilot flying a run's frames over a world, as the frame loop simulates them.
struct AutopilotRun {
    RunPlan plan;
    Simulation sim;
    InputState machine;
    long frame = 0;

    AutopilotRun(const World& world, uint32_t seed) {
        plan.seed = seed;
        plan.input.autopilot = true;
        plan.clock.kind = ClockKind::steady;
        plan.clock.frameMs = 40;
        machine.screenWidth = kWidth;
        machine.screenHeight = kHeight;
        machine.cursorX = kWidth / 2;
        machine.cursorY = kHeight / 2;
        startSimulation(sim, plan, nullptr, world, 0, {kWidth / 2, kHeight / 2});
    }
    void fly(int frames) {
        for (int i = 0; i < frames; i++)
            simulateFrame(sim, plan, machine, ++frame, 0, float(kWidth) / kHeight);
    }
};

TEST(World, AnAutopilotOverOneWorldIsUndisturbedByAnotherOverAnother) {
    const auto seven = builtWorld(7);
    const auto designed = builtWorld(latticeSeed);

    AutopilotRun alone(*seven, 7);
    alone.fly(250);
    const Vec3d& end = alone.sim.camera.position;
    // Ten seconds of flight: it got somewhere and stayed above this world's ground.
    EXPECT_GT(std::hypot(end.x, end.z), 100.0);
    EXPECT_GE(end.y, double(terrainHeightAt(*seven, end.x, end.z)) + 0.25 - 1e-4);

    // The same flight again, frame by frame beside one over the designed world.
    AutopilotRun again(*seven, 7), beside(*designed, 7);
    for (int i = 0; i < 250; i++) {
        again.fly(1);
        beside.fly(1);
    }
    EXPECT_EQ(again.sim.camera.position.x, end.x);
    EXPECT_EQ(again.sim.camera.position.y, end.y);
    EXPECT_EQ(again.sim.camera.position.z, end.z);
    EXPECT_EQ(again.sim.camera.yaw, alone.sim.camera.yaw);
    EXPECT_EQ(again.sim.camera.pitch, alone.sim.camera.pitch);
    // The same autopilot seed over another landscape flies another flight.
    EXPECT_NE(beside.sim.camera.position.y, end.y);
}

} // namespace
