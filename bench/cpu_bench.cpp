// cpu_bench.cpp: the CPU work of a frame and of start-up: the terrain height under the camera,
// the frustum extraction with the box test over the real grid, and building the grid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "math/frustum.h"
#include "math/matrix.h"
#include "terrain/world.h"

namespace {

// The designed world, built on first use.
const World& designedWorld() {
    static World world;
    static const bool built = buildWorld(world, latticeSeed);
    if (!built) std::abort();
    return world;
}

// Once per frame, at the camera: lattice coordinates of a flight over varied ground.
void BM_TerrainHeight(benchmark::State& state) {
    const World& world = designedWorld();
    constexpr int pointCount = 1024;
    static float points[pointCount][2];
    for (int i = 0; i < pointCount; ++i) {
        points[i][0] = std::sin(float(i) * 0.37f) * 300.0f + float(i) * 0.11f;
        points[i][1] = std::cos(float(i) * 0.23f) * 300.0f - float(i) * 0.07f;
    }
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(terrainHeight(world, points[i][0], points[i][1]));
        i = (i + 1) % pointCount;
    }
}
BENCHMARK(BM_TerrainHeight);

// Once per frame: new planes, then the box of every patch in draw order.
void BM_FrustumCullGrid(benchmark::State& state) {
    const World& world = designedWorld();
    Mat4 camera = mat4Diagonal(1.0);
    camera = rotateCamera(camera, 5, {0, 0, 1});
    camera = rotateCamera(camera, 20, {1, 0, 0});
    camera = rotateCamera(camera, -40, {0, 1, 0});
    const Mat4 projection = translateProjection(
        projectionTimesCamera(setPerspective(16.0 / 9.0).matrix, camera), {-0.75f, -12.0f, -1.25f});
    int visible = 0;
    for (auto _ : state) {
        const Frustum frustum = extractFrustumPlanes(projection);
        visible = 0;
        for (const TerrainPatch* p : world.patchGrid)
            visible += patchInFrustum(frustum, p->centre, p->extent);
        benchmark::DoNotOptimize(visible);
    }
    state.counters["visible"] = visible;
    state.counters["boxes/s"] =
        benchmark::Counter(double(patchGridCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FrustumCullGrid);

// Start-up: all 1,024 patches with their arrays, and the sort. Each rebuild reuses the
// records and releases their previous arrays.
void BM_BuildPatchGrid(benchmark::State& state) {
    static World world;
    for (auto _ : state) {
        if (!buildPatchGrid(world)) std::abort();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildPatchGrid)->Unit(benchmark::kMillisecond);

// Start-up before the renderer: the grid and the lattice of a seed, in place.
void BM_BuildWorld(benchmark::State& state) {
    static World world;
    for (auto _ : state) {
        if (!buildWorld(world, latticeSeed)) std::abort();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildWorld)->Unit(benchmark::kMillisecond);

} // namespace
