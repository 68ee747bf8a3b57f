// patch_grid.h: the 32 x 32 grid of terrain patches that travels with the camera, with four
// rings of detail (64, 32, 16 and 8 cells a side) and the data that lets a ring's border blend
// into the next coarser ring. Built once on the CPU; render/terrain_pass.cpp uploads and draws.
#pragma once

#include <cstdint>

#include "math/matrix.h"

struct TerrainPatch {
    float* vertices = nullptr;   // vertexCount x (x, 0, z, selector), 16-byte aligned
    uint16_t* indices = nullptr; // triangle strip, 16-byte aligned
    // distX..stepSize are uploaded together as the vec4 uniform fragVars: keep them adjacent.
    float distX = 0;
    float distZ = 0;
    float distMult = 0;
    float stepSize = 0;
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    Vec3 centre;
    Vec3 extent;
    float distSq = 0;
};

// Sides of a patch that border the next coarser ring.
enum EdgeFlag : int {
    edgePlusZ = 1,
    edgeMinusZ = 2,
    edgePlusX = 4,
    edgeMinusX = 8,
};

constexpr int patchGridCount = 1024;

struct World; // world.h: holds the patches and their order

// Fills one patch's CPU side: box, morph parameters, vertices and strip indices. False when
// its arrays cannot be allocated.
bool buildTerrainPatch(TerrainPatch& patch, int cellsX, int cellsZ, int edgeFlags, float x0,
                       float z0, float x1, float z1);

// Gives back a patch's arrays; the record can be built again.
void releaseTerrainPatch(TerrainPatch& patch);

// Builds the world's 1,024 patches and sorts its patchGrid with comparePatchDistance. False
// when memory for a patch cannot be had. buildWorld calls it.
bool buildPatchGrid(World& world);

// Truncated b.distSq - a.distSq: negative puts a first, so the farthest patch comes first.
int comparePatchDistance(const TerrainPatch* a, const TerrainPatch* b);
