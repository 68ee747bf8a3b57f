// world.h: the landscape of one seed, owned in one place: the noise lattice every height and
// texture comes from, and the patch grid the terrain is drawn with. Built on the CPU before any
// renderer exists; the renderer uploads it, the camera and the autopilot read heights from it.
#pragma once

#include <cstdint>

#include "terrain/noise.h"
#include "terrain/patch_grid.h"

struct World {
    uint32_t seed = latticeSeed;
    // 256 x 256 cells, row by row; each cell holds the values at the four corners of its
    // lattice square: (own, right neighbour, next row, diagonal), indices wrapping at 256.
    Vec4* NoiseLattice = nullptr;
    // Sorted farthest first when built and never re-sorted: the order the terrain is drawn in.
    TerrainPatch* patchGrid[patchGridCount] = {};
    TerrainPatch patches[patchGridCount]; // the records patchGrid points into

    World() = default;
    // patchGrid points into the world itself: it stays where it was built.
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();
};

// What building a world took, in milliseconds, and when it failed, what ran short.
struct WorldBuildReport {
    float gridMs = 0;
    float latticeMs = 0;
    const char* failure = nullptr; // the sentence the user is shown
};

// Builds the patch grid and the lattice of seed into world, replacing what it held. False when
// memory ran short, with report->failure saying which part. latticeSeed is the designed world.
bool buildWorld(World& world, uint32_t seed, WorldBuildReport* report = nullptr);
