// world.cpp: builds one seed's patch grid and noise lattice, timed for the benchmark's
// start-up figures, and gives their memory back with the world.
#include "terrain/world.h"

#include <chrono>

namespace {
float millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}
} // namespace

World::~World() {
    for (TerrainPatch& patch : patches) releaseTerrainPatch(patch);
    delete[] NoiseLattice;
}

bool buildWorld(World& world, uint32_t seed, WorldBuildReport* report) {
    WorldBuildReport ignored;
    WorldBuildReport& r = report ? *report : ignored;
    world.seed = seed;
    auto start = std::chrono::steady_clock::now();
    if (!buildPatchGrid(world)) {
        r.failure = "Not enough memory for the terrain patches.";
        return false;
    }
    r.gridMs = millisecondsSince(start);
    start = std::chrono::steady_clock::now();
    if (!buildNoiseLattice(world, seed)) {
        r.failure = "Not enough memory for the noise lattice.";
        return false;
    }
    r.latticeMs = millisecondsSince(start);
    return true;
}
