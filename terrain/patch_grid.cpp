// patch_grid.cpp: builds the CPU side of the 32 x 32 terrain patches (boxes, morph data,
// vertices and strip indices) and sorts them farthest first.
#include "terrain/patch_grid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "terrain/world.h"

namespace {

constexpr std::align_val_t arrayAlignment{16};

void* allocateAligned(std::size_t bytes) {
    return ::operator new[](bytes, arrayAlignment, std::nothrow);
}

void releaseAligned(void* p) {
    if (p) ::operator delete[](p, arrayAlignment);
}

// 0, 1, 2 or 4: which way the terrain vertex shader slides a vertex toward the twice-as-coarse
// grid.
float morphSelector(int column, int row) {
    bool oddColumn = column % 2 != 0;
    bool oddRow = row % 2 != 0;
    if (oddColumn && oddRow) return 1.0f; // coarse cell centre: along its diagonal
    if (oddColumn) return 2.0f;           // middle of a coarse edge along x
    if (oddRow) return 4.0f;              // middle of a coarse edge along z
    return 0.0f;                          // on the coarse grid: stays put
}

struct Ring {
    int cells;
    int flags;
};

// Level of detail and the sides that border the next coarser ring, for the patch whose lower
// corner is (x0, z0). Each "> 32" or "> 64" test matches only the ring's last row or column.
Ring ringOf(int x0, int z0) {
    auto outside = [&](int lo, int hi) { return x0 < lo || x0 > hi || z0 < lo || z0 > hi; };
    Ring ring{};
    if (outside(-96, 95)) {
        ring.cells = 8;
    } else if (outside(-64, 63)) {
        ring.cells = 16;
        if (z0 > 64) ring.flags |= edgePlusZ;
        if (z0 == -96) ring.flags |= edgeMinusZ;
        if (x0 > 64) ring.flags |= edgePlusX;
        if (x0 == -96) ring.flags |= edgeMinusX;
    } else if (outside(-32, 31)) {
        ring.cells = 32;
        if (z0 > 32) ring.flags |= edgePlusZ;
        if (z0 == -64) ring.flags |= edgeMinusZ;
        if (x0 > 32) ring.flags |= edgePlusX;
        if (x0 == -64) ring.flags |= edgeMinusX;
    } else {
        ring.cells = 64;
        if (z0 == 16) ring.flags |= edgePlusZ;
        if (z0 == -32) ring.flags |= edgeMinusZ;
        if (x0 == 16) ring.flags |= edgePlusX;
        if (x0 == -32) ring.flags |= edgeMinusX;
    }
    return ring;
}

} // namespace

bool buildTerrainPatch(TerrainPatch& patch, int cellsX, int cellsZ, int edgeFlags, float x0,
                       float z0, float x1, float z1) {
    // Box over the fixed height band -53..47 that the frustum test culls against.
    patch.centre = {(x0 + x1) / 2.0f, -3.0f, (z0 + z1) / 2.0f};
    patch.extent = {patch.centre.x - x0, 50.0f, patch.centre.z - z0};
    patch.distSq = patch.centre.x * patch.centre.x + patch.centre.z * patch.centre.z;

    patch.stepSize = (x1 - x0) / float(cellsX);
    float stepZ = (z1 - z0) / float(cellsZ);

    // A rebuilt record gives back its previous arrays first.
    releaseTerrainPatch(patch);
    patch.vertexCount = (cellsX + 1) * (cellsZ + 1);
    patch.indexCount = 0;
    int rowLength = cellsX + 1;
    int appendedCount = cellsZ * (2 * rowLength + 1); // the last repeat included
    patch.vertices = static_cast<float*>(allocateAligned(std::size_t(patch.vertexCount) * 16));
    patch.indices =
        static_cast<uint16_t*>(allocateAligned(std::size_t(appendedCount) * sizeof(uint16_t)));
    if (!patch.vertices || !patch.indices) return false;

    patch.distX = 0.0f;
    patch.distZ = 0.0f;
    patch.distMult = 0.0f;
    if (edgeFlags != 0) {
        // The ramp ends 2 units short of each side: 1/12 for a 16-unit patch. It starts
        // 2.5 units in from the inner side, so the morph is complete 1.5 units before the
        // coarser ring begins.
        patch.distMult = 1.0f / ((z1 - 2.0f) - (z0 + 2.0f));
        if (edgeFlags & edgePlusZ) {
            patch.distZ = std::fabs(z0 + 2.5f);
        } else if (edgeFlags & edgeMinusZ) {
            patch.distZ = std::fabs(z1 - 2.5f);
        }
        if (edgeFlags & edgePlusX) {
            patch.distX = std::fabs(x0 + 2.5f);
        } else if (edgeFlags & edgeMinusX) {
            patch.distX = std::fabs(x1 - 2.5f);
        }
    }

    float* vertex = patch.vertices;
    float z = z0;
    for (int i = 0; i <= cellsZ; ++i) {
        float x = x0;
        for (int j = 0; j <= cellsX; ++j) {
            vertex[0] = x;
            vertex[1] = 0.0f; // the vertex shader lifts it to the terrain
            vertex[2] = z;
            vertex[3] = edgeFlags != 0 ? morphSelector(j, i) : 0.0f;
            vertex += 4;
            x += patch.stepSize;
        }
        z += stepZ;
    }

    // One strip, even rows left to right and odd rows back. The repeated index at each row
    // end makes only degenerate triangles, and every cell is split along its
    // (low x, high z)-(high x, low z) diagonal. Odd rows come out wound the other way; face
    // culling is off, so that does not show.
    uint16_t* out = patch.indices;
    for (int r = 0; r < cellsZ; ++r) {
        if (r % 2 == 0) {
            for (int k = 0; k <= cellsX; ++k) {
                *out++ = uint16_t(r * rowLength + k);
                *out++ = uint16_t((r + 1) * rowLength + k);
            }
            *out = out[-1];
        } else {
            for (int k = cellsX; k >= 0; --k) {
                *out++ = uint16_t((r + 1) * rowLength + k);
                *out++ = uint16_t(r * rowLength + k);
            }
            *out = out[-2];
        }
        ++out;
    }
    // The repeat after the last row is neither counted nor uploaded.
    patch.indexCount = int32_t(out - patch.indices) - 1;
    return true;
}

void releaseTerrainPatch(TerrainPatch& patch) {
    releaseAligned(patch.vertices);
    releaseAligned(patch.indices);
    patch.vertices = nullptr;
    patch.indices = nullptr;
}

bool buildPatchGrid(World& world) {
    TerrainPatch** patchGrid = world.patchGrid;
    int count = 0;
    for (int z0 = -256; z0 < 256; z0 += 16) {
        for (int x0 = -256; x0 < 256; x0 += 16) {
            Ring ring = ringOf(x0, z0);
            TerrainPatch& patch = world.patches[count];
            if (!buildTerrainPatch(patch, ring.cells, ring.cells, ring.flags, float(x0), float(z0),
                                   float(x0 + 16), float(z0 + 16))) {
                return false;
            }
            patchGrid[count++] = &patch;
        }
    }
    // Farthest first. Distinct distances differ by at least 64, so truncation never ties them.
    std::sort(patchGrid, patchGrid + patchGridCount,
              [](const TerrainPatch* a, const TerrainPatch* b) {
                  return comparePatchDistance(a, b) < 0;
              });
    return true;
}

int comparePatchDistance(const TerrainPatch* a, const TerrainPatch* b) {
    return int(b->distSq - a->distSq);
}
