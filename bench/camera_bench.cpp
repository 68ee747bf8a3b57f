// camera_bench.cpp: the camera's fixed step and the whole CPU side of a frame, from the step
// count to the frustum test of every patch, on a scripted flight over the real terrain.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/core/camera.h"
#include "app/core/timing.h"
#include "render/core/frame_view.h"
#include "terrain/world.h"

namespace {

constexpr int benchWidth = 1920;
constexpr int benchHeight = 1080;

// Forward with W, the cursor sweeping slowly left and right; restarted now and then so every
// run flies the same few hundred units.
struct Flight {
    Camera camera;
    CameraInput input;
    int step = 0;
};

void startFlight(Flight& flight) {
    flight.input = {};
    flight.input.cursor = {benchWidth / 2, benchHeight / 2};
    flight.input.screenWidth = benchWidth;
    flight.input.screenHeight = benchHeight;
    flight.input.moveZ = -1; // W held
    flight.camera = resetCamera(CameraStart{}, flight.input.cursor);
    flight.step = 0;
}

void stepFlight(Flight& flight) {
    const int step = flight.step++;
    flight.input.cursor.x += (step & 256) ? 3 : -3;
    flight.input.cursor.y += (step & 512) ? 1 : -1;
    if (cameraStep(flight.camera, flight.input)) flight.input.cursor = flight.camera.lastCursor;
}

void BM_CameraStep(benchmark::State& state) {
    Flight flight;
    startFlight(flight);
    for (auto _ : state) {
        stepFlight(flight);
        benchmark::DoNotOptimize(flight.camera.position);
        if (flight.step == 8192) startFlight(flight);
    }
}
BENCHMARK(BM_CameraStep);

// Everything a frame does before its first GL call: 40 ms frames, so three or four steps.
void BM_FrameCpuWork(benchmark::State& state) {
    static World world;
    static const bool built = buildWorld(world, latticeSeed);
    if (!built) std::abort();

    Flight flight;
    startFlight(flight);
    uint32_t ticks = 1000;
    StepClock clock{ticks, 0};
    int frame = 0;
    long totalSteps = 0, totalVisible = 0;
    for (auto _ : state) {
        ticks += 40;
        const int steps = cameraStepsDue(clock, ticks);
        for (int i = 0; i < steps; ++i) stepFlight(flight);
        clampPitch(flight.camera);
        rebuildCameraMatrix(flight.camera);
        clampToGround(flight.camera, world);
        const FrameView view = buildFrameView(flight.camera.position, flight.camera.rotation,
                                              float(benchWidth) / benchHeight);
        int visible = 0;
        for (const TerrainPatch* p : world.patchGrid)
            visible += patchInFrustum(view.frustum, p->centre, p->extent);
        benchmark::DoNotOptimize(visible);
        benchmark::DoNotOptimize(view);
        totalSteps += steps;
        totalVisible += visible;
        if (++frame == 2048) {
            frame = 0;
            startFlight(flight);
        }
    }
    const double frames = double(state.iterations());
    state.counters["steps/frame"] = double(totalSteps) / frames;
    state.counters["visible"] = double(totalVisible) / frames;
}
BENCHMARK(BM_FrameCpuWork)->Unit(benchmark::kMicrosecond);

} // namespace
