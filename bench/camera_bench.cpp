// camera_bench.cpp: the camera's fixed step and the whole CPU side of a frame, from the step
// count to the frustum test of every patch, on a scripted flight over the real terrain.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/camera.h"
#include "app/timing.h"
#include "math/frustum.h"
#include "math/matrix.h"
#include "platform/platform.h"
#include "terrain/noise.h"
#include "terrain/patch_grid.h"

namespace {

constexpr int benchWidth = 1920;
constexpr int benchHeight = 1080;

// Forward with W, the cursor sweeping slowly left and right; restarted now and then so every
// run flies the same few hundred units.
void startFlight() {
    configurePlatform({.headless = true, .width = benchWidth, .height = benchHeight});
    scriptedInput = {};
    scriptedInput.active = true;
    scriptedInput.keyDown[int(Key::W)] = true;
    scriptedInput.cursorX = benchWidth / 2;
    scriptedInput.cursorY = benchHeight / 2;
    cameraMatrix = Mat4{};
    resetCamera(CameraStart{});
}

void moveCursor(int step) {
    scriptedInput.cursorX += (step & 256) ? 3 : -3;
    scriptedInput.cursorY += (step & 512) ? 1 : -1;
}

void BM_CameraStep(benchmark::State& state) {
    startFlight();
    int step = 0;
    for (auto _ : state) {
        moveCursor(step);
        cameraStep();
        benchmark::DoNotOptimize(cameraPos);
        if (++step == 8192) {
            step = 0;
            startFlight();
        }
    }
    scriptedInput = {};
}
BENCHMARK(BM_CameraStep);

// Everything a frame does before its first GL call: 40 ms frames, so three or four steps.
void BM_FrameCpuWork(benchmark::State& state) {
    if (!NoiseLattice && !buildNoiseLattice()) std::abort();
    static bool gridBuilt = buildPatchGrid();
    if (!gridBuilt) std::abort();

    startFlight();
    uint32_t ticks = 1000;
    lastTick = ticks;
    stepAccumulator = 0;
    int step = 0, frame = 0;
    long totalSteps = 0, totalVisible = 0;
    Vec3 cameraInt, cameraFrac;
    for (auto _ : state) {
        ticks += 40;
        const int steps = cameraStepsDue(ticks);
        for (int i = 0; i < steps; ++i) {
            moveCursor(step++);
            cameraStep();
        }
        clampPitch();
        rebuildCameraMatrix();
        clampToGround();
        const float t = setPerspective(double(benchWidth) / benchHeight);
        projectionMatrix = projectionTimesCamera();
        snapCameraToGrid(cameraPos, 2.0f, &cameraInt, &cameraFrac);
        projectionMatrix = translateProjection(cameraFrac);
        extractFrustumPlanes();
        int visible = 0;
        for (const TerrainPatch* p : patchGrid) visible += patchInFrustum(p->centre, p->extent);
        benchmark::DoNotOptimize(visible);
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(cameraInt);
        totalSteps += steps;
        totalVisible += visible;
        if (++frame == 2048) {
            frame = 0;
            step = 0;
            startFlight();
        }
    }
    scriptedInput = {};
    const double frames = double(state.iterations());
    state.counters["steps/frame"] = double(totalSteps) / frames;
    state.counters["visible"] = double(totalVisible) / frames;
}
BENCHMARK(BM_FrameCpuWork)->Unit(benchmark::kMicrosecond);

} // namespace
