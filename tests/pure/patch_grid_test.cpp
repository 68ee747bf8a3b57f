// patch_grid_test.cpp: the CPU side of the terrain patch grid: rings, edge blending data,
// vertices, strip topology and draw order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include "terrain/patch_grid.h"
#include "terrain/world.h"

namespace {

// Every test of this fixture reads one shared World whose patch grid is built once for the whole
// suite, so no test may change a patch.
class PatchGridTest : public ::testing::Test {
  protected:
    // Only the grid of the world: these tests read no height.
    static World& world() {
        static World w;
        return w;
    }
    // ASSERT_TRUE inside SetUpTestSuite stops the setup on failure, so a grid that fails to build
    // shows up as a setup failure before any TEST_F body runs.
    static void SetUpTestSuite() { ASSERT_TRUE(buildPatchGrid(world())); }

    // The patch whose lower corner is (x0, z0), wherever the sort put it.
    static const TerrainPatch* patchAt(int x0, int z0) {
        for (const TerrainPatch* p : world().patchGrid) {
            // A patch is 16 units wide, so its centre is its lower corner plus 8 on each axis;
            // these small integers are exact in float, so == is safe to use. It returns null when
            // no patch has that corner.
            if (p->centre.x == float(x0 + 8) && p->centre.z == float(z0 + 8)) return p;
        }
        return nullptr;
    }
};

// The outer half size of the ring a patch lies in: 32, 64, 96 or 256.
int ringHalfSize(int x0, int z0) {
    // The farthest reach of the patch's square from the origin along either axis. For corner
    // (80,-96) it is max(96,-80,-80,96) = 96, giving ring 96; for (96,0) it is 112, which falls to
    // the outer ring 256.
    int reach = std::max({x0 + 16, -x0, z0 + 16, -z0});
    for (int half : {32, 64, 96}) {
        if (reach <= half) return half;
    }
    return 256;
}

TEST_F(PatchGridTest, EveryPlaceOfTheGridHasOnePatchWithItsBox) {
    std::set<std::pair<float, float>> centres;
    for (const TerrainPatch* p : world().patchGrid) {
        ASSERT_NE(p, nullptr);
        centres.insert({p->centre.x, p->centre.z});
        EXPECT_EQ(p->centre.y, -3.0f);
        EXPECT_EQ(p->extent.x, 8.0f);
        EXPECT_EQ(p->extent.y, 50.0f);
        EXPECT_EQ(p->extent.z, 8.0f);
        // The squared distance is horizontal only: it uses the centre's x and z and leaves y out.
        EXPECT_EQ(p->distSq, p->centre.x * p->centre.x + p->centre.z * p->centre.z);
    }
    // The set drops duplicates, so 1024 distinct centres, together with the loop below finding
    // each of the 32 by 32 expected corners, proves each place holds exactly one patch.
    ASSERT_EQ(centres.size(), 1024u);
    for (int z0 = -256; z0 < 256; z0 += 16)
        for (int x0 = -256; x0 < 256; x0 += 16)
            EXPECT_TRUE(centres.count({float(x0 + 8), float(z0 + 8)})) << x0 << "," << z0;
}

TEST_F(PatchGridTest, RingsHaveTheirResolutionAndCounts) {
    // half size -> (cells, patches, vertices, indices drawn)
    struct Ring {
        int cells, patches, vertices, indices;
    };
    // A patch of c cells a side has (c+1)^2 vertices and 2c^2+3c-1 strip indices; for c = 8 that
    // is 81 and 151. Patch counts are each ring's square minus the squares inside it: 4x4 = 16,
    // then 64-16 = 48, 144-64 = 80 and 1024-144 = 880.
    const std::map<int, Ring> rings = {{32, {64, 16, 4225, 8383}},
                                       {64, {32, 48, 1089, 2143}},
                                       {96, {16, 80, 289, 559}},
                                       {256, {8, 880, 81, 151}}};
    std::map<int, int> counted;
    for (const TerrainPatch* p : world().patchGrid) {
        int x0 = int(p->centre.x) - 8, z0 = int(p->centre.z) - 8;
        int half = ringHalfSize(x0, z0);
        const Ring& ring = rings.at(half);
        ++counted[half];
        // The step is the patch width over the ring's cells, for example 16/64 = 0.25 in the
        // innermost ring.
        EXPECT_EQ(p->stepSize, 16.0f / float(ring.cells)) << x0 << "," << z0;
        EXPECT_EQ(p->vertexCount, ring.vertices) << x0 << "," << z0;
        EXPECT_EQ(p->indexCount, ring.indices) << x0 << "," << z0;
    }
    // operator[] gives 0 for a ring that no patch reached, so a missing ring fails here instead of
    // throwing.
    for (const auto& [half, ring] : rings) EXPECT_EQ(counted[half], ring.patches) << half;
}

TEST_F(PatchGridTest, BorderPatchesMorphTowardTheCoarserRing) {
    // A flagged side is a ring's outer border; the morph starts 2.5 units inside the patch's
    // inner side, i.e. at half size - 13.5, and ramps over 12 units.
    std::map<int, int> flagged;
    for (const TerrainPatch* p : world().patchGrid) {
        int x0 = int(p->centre.x) - 8, z0 = int(p->centre.z) - 8;
        int half = ringHalfSize(x0, z0);
        bool inner = half < 256;
        bool borderX = inner && (x0 == -half || x0 + 16 == half);
        bool borderZ = inner && (z0 == -half || z0 + 16 == half);
        SCOPED_TRACE(testing::Message() << "corner " << x0 << "," << z0);
        // For ring 32 the inner side of a border patch sits at 16, and 16 + 2.5 = 18.5, which
        // equals 32 - 13.5. Sides that are not flagged must hold exactly 0.
        EXPECT_EQ(p->distX, borderX ? float(half) - 13.5f : 0.0f);
        EXPECT_EQ(p->distZ, borderZ ? float(half) - 13.5f : 0.0f);
        if (borderX || borderZ) {
            ++flagged[half];
            // One twelfth has no exact float form, so this compares within a few ULPs.
            EXPECT_FLOAT_EQ(p->distMult, 1.0f / 12.0f);
        } else {
            EXPECT_EQ(p->distMult, 0.0f);
        }
    }
    // An n by n ring has 4n-4 patches on its edge: n = 4, 8 and 12 give 12, 28 and 44. The
    // outermost ring has no coarser ring beyond it, so none of its patches are flagged.
    EXPECT_EQ(flagged[32], 12);
    EXPECT_EQ(flagged[64], 28);
    EXPECT_EQ(flagged[96], 44);
    EXPECT_EQ(flagged[256], 0);
}

TEST_F(PatchGridTest, NamedPatches) {
    const struct {
        int x0, z0;
        float stepSize, distX, distZ, distMult;
    } cases[] = {
        {-32, -32, 0.25f, 18.5f, 18.5f, 1.0f / 12}, {0, 0, 0.25f, 0, 0, 0},
        {80, -96, 1.0f, 82.5f, 82.5f, 1.0f / 12},   {96, 0, 2.0f, 0, 0, 0},
        {48, 0, 0.5f, 50.5f, 0, 1.0f / 12},         {-64, 48, 0.5f, 50.5f, 50.5f, 1.0f / 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "corner " << c.x0 << "," << c.z0);
        const TerrainPatch* p = patchAt(c.x0, c.z0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->stepSize, c.stepSize);
        EXPECT_EQ(p->distX, c.distX);
        EXPECT_EQ(p->distZ, c.distZ);
        EXPECT_FLOAT_EQ(p->distMult, c.distMult);
    }
}

TEST_F(PatchGridTest, VerticesLieOnTheCellGridWithSelectorsOnlyWhenFlagged) {
    for (const TerrainPatch* p : world().patchGrid) {
        int x0 = int(p->centre.x) - 8, z0 = int(p->centre.z) - 8;
        // The cell count comes back from the step, for example 16/0.5 = 32.
        int cells = int(16.0f / p->stepSize);
        bool flagged = p->distMult != 0;
        int bad = 0;
        for (int i = 0; i <= cells; ++i) {
            for (int j = 0; j <= cells; ++j) {
                // Each vertex is four floats (x, y, z, selector), stored row by row with row i
                // along z, and each row has cells+1 vertices.
                const float* v = p->vertices + 4 * (i * (cells + 1) + j);
                // Cell sizes are powers of two: every position is exact.
                float selector = !flagged         ? 0.0f
                                 : j % 2 && i % 2 ? 1.0f
                                 : j % 2          ? 2.0f
                                 : i % 2          ? 4.0f
                                                  : 0.0f;
                // Mismatches are counted here and checked once per patch, so one expectation
                // covers every vertex of that patch.
                bad += v[0] != float(x0) + float(j) * p->stepSize || v[1] != 0.0f ||
                       v[2] != float(z0) + float(i) * p->stepSize || v[3] != selector;
            }
        }
        EXPECT_EQ(bad, 0) << "corner " << x0 << "," << z0;
    }
}

TEST_F(PatchGridTest, ArraysAreSixteenByteAligned) {
    for (const TerrainPatch* p : world().patchGrid) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p->vertices) % 16, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p->indices) % 16, 0u);
    }
}

TEST_F(PatchGridTest, SortedFarthestFirst) {
    // The farthest patches are the four corners at (±248, ±248), with 2*248^2 = 123008; the
    // nearest are the four at (±8, ±8), with 128.
    EXPECT_EQ(world().patchGrid[0]->distSq, 2.0f * 248 * 248);
    EXPECT_EQ(std::fabs(world().patchGrid[0]->centre.x), 248.0f);
    EXPECT_EQ(std::fabs(world().patchGrid[0]->centre.z), 248.0f);
    EXPECT_EQ(world().patchGrid[patchGridCount - 1]->distSq, 128.0f);
    EXPECT_EQ(std::fabs(world().patchGrid[patchGridCount - 1]->centre.x), 8.0f);
    EXPECT_EQ(std::fabs(world().patchGrid[patchGridCount - 1]->centre.z), 8.0f);
    std::set<float> distinct;
    for (int i = 0; i < patchGridCount; ++i) {
        distinct.insert(world().patchGrid[i]->distSq);
        if (i > 0) {
            EXPECT_GE(world().patchGrid[i - 1]->distSq, world().patchGrid[i]->distSq) << i;
        }
    }
    // The absolute centre coordinates take 16 values, which form 136 unordered pairs. Some pairs
    // share a sum, for example 8^2+56^2 = 40^2+40^2 = 3200, leaving 109 distinct distances.
    EXPECT_EQ(distinct.size(), 109u);
}

// The cases show the result is b's distSq minus a's, cut toward zero. It is positive when b is
// farther, and a difference under one unit, such as 20.9 against 20, reads as equal.
TEST(PatchDistanceTest, ComparatorTruncatesTheDifference) {
    const struct {
        float a, b;
        int expected;
    } cases[] = {{10, 20, 10},   {20, 10, -10},   {128, 128, 0},
                 {20.9f, 20, 0}, {20, 10.5f, -9}, {123008, 128, -122880}};
    for (const auto& c : cases) {
        TerrainPatch a, b;
        a.distSq = c.a;
        b.distSq = c.b;
        EXPECT_EQ(comparePatchDistance(&a, &b), c.expected) << c.a << " vs " << c.b;
    }
}

// Single patches built directly. One record is reused so rebuilding releases its arrays.
TerrainPatch& scratchPatch() {
    static TerrainPatch patch;
    return patch;
}

TEST(TerrainPatchTest, CountsPerResolution) {
    const struct {
        int cells, vertices, indices;
    } cases[] = {{8, 81, 151}, {16, 289, 559}, {32, 1089, 2143}, {64, 4225, 8383}};
    for (const auto& c : cases) {
        TerrainPatch& p = scratchPatch();
        ASSERT_TRUE(buildTerrainPatch(p, c.cells, c.cells, 0, 0, 0, 16, 16));
        EXPECT_EQ(p.vertexCount, c.vertices) << c.cells;
        EXPECT_EQ(p.indexCount, c.indices) << c.cells;
        int largest = 0;
        // The largest index being vertexCount-1 shows the strip reaches the last vertex and never
        // points past the array.
        for (int k = 0; k < p.indexCount; ++k) largest = std::max(largest, int(p.indices[k]));
        EXPECT_EQ(largest, c.vertices - 1) << c.cells;
    }
}

TEST(TerrainPatchTest, StripRunsRowZeroRightThenRowOneBack) {
    TerrainPatch& p = scratchPatch();
    ASSERT_TRUE(buildTerrainPatch(p, 8, 8, 0, 0, 0, 16, 16));
    // Row 0 runs left to right, pairing each vertex with the one above it (0,9,1,10 ... 8,17). A
    // repeated 17 turns the strip, and row 1 runs back pairing 26,17 down to 18,9. A repeated 18
    // then joins row 2's start 18,27. That is one extra index per row join, hence 8*18+7 = 151.
    const int expected[] = {0,  9,  1,  10, 2,  11, 3,  12, 4,  13, 5,  14, 6,  15,
                            7,  16, 8,  17, 17, 26, 17, 25, 16, 24, 15, 23, 14, 22,
                            13, 21, 12, 20, 11, 19, 10, 18, 9,  18, 18, 27};
    for (int k = 0; k < int(std::size(expected)); ++k) EXPECT_EQ(p.indices[k], expected[k]) << k;
}

TEST(TerrainPatchTest, FlaggedPatchSelectorsAndMorphData) {
    TerrainPatch& p = scratchPatch();
    ASSERT_TRUE(buildTerrainPatch(p, 8, 8, edgePlusZ | edgeMinusX, 32, -48, 48, -32));
    // With 8 cells a row holds 9 vertices; j is the column along x, i is the row along z, and +3
    // picks the selector float.
    auto selector = [&](int j, int i) { return p.vertices[4 * (i * 9 + j) + 3]; };
    EXPECT_EQ(selector(1, 1), 1.0f);
    EXPECT_EQ(selector(1, 0), 2.0f);
    EXPECT_EQ(selector(0, 1), 4.0f);
    EXPECT_EQ(selector(2, 2), 0.0f);
    // Column 8 is even and row 7 is odd, so only the odd-row value 4 applies.
    EXPECT_EQ(selector(8, 7), 4.0f);
    // +z flagged: measured from the low side z0 + 2.5; -x flagged: from x1 - 2.5.
    EXPECT_EQ(p.distZ, 45.5f);
    EXPECT_EQ(p.distX, 45.5f);
    EXPECT_FLOAT_EQ(p.distMult, 1.0f / 12);
    EXPECT_EQ(p.stepSize, 2.0f);
    // The corners (32,-48) and (48,-32) give centre (40,-40) and distSq 40^2+40^2 = 3200, and 16
    // units over 8 cells gives step 2.
    EXPECT_EQ(p.centre.x, 40.0f);
    EXPECT_EQ(p.centre.z, -40.0f);
    EXPECT_EQ(p.distSq, 3200.0f);

    // The +z / +x bits win over -z / -x when both are given.
    ASSERT_TRUE(buildTerrainPatch(p, 8, 8, 15, 0, 0, 16, 16));
    // With all four bits set, z0+2.5 = 2.5 is used here, not z1-2.5 = 13.5.
    EXPECT_EQ(p.distZ, 2.5f);
    EXPECT_EQ(p.distX, 2.5f);
}

TEST(TerrainPatchTest, StripSplitsEveryCellAlongTheSameDiagonal) {
    for (int cells : {8, 16, 64}) {
        SCOPED_TRACE(cells);
        TerrainPatch& p = scratchPatch();
        // An unflagged patch spanning x from -16 to 0 and z from 0 to 16.
        ASSERT_TRUE(buildTerrainPatch(p, cells, cells, 0, -16, 0, 0, 16));
        const int n = cells + 1;
        std::map<std::pair<int, int>, int> halvesPerCell;
        int notHalfCell = 0, wrongDiagonal = 0;
        // In a strip each window of three consecutive indices is one triangle.
        for (int t = 0; t + 2 < p.indexCount; ++t) {
            int idx[3] = {p.indices[t], p.indices[t + 1], p.indices[t + 2]};
            // A window with a repeated index comes from a row join and covers no area.
            if (idx[0] == idx[1] || idx[1] == idx[2] || idx[0] == idx[2]) continue;
            // Grid coordinates (column along x, row along z) of the three corners.
            int col[3], row[3];
            for (int k = 0; k < 3; ++k) col[k] = idx[k] % n, row[k] = idx[k] / n;
            int minCol = std::min({col[0], col[1], col[2]});
            int maxCol = std::max({col[0], col[1], col[2]});
            int minRow = std::min({row[0], row[1], row[2]});
            int maxRow = std::max({row[0], row[1], row[2]});
            // Any real triangle reaching beyond one cell, such as one spanning two rows at a join,
            // is counted as a failure.
            if (maxCol - minCol != 1 || maxRow - minRow != 1) {
                ++notHalfCell;
                continue;
            }
            // Both halves of a cell split along (low x, high z)-(high x, low z) hold both ends.
            bool lowXHighZ = false, highXLowZ = false;
            for (int k = 0; k < 3; ++k) {
                lowXHighZ |= col[k] == minCol && row[k] == maxRow;
                highXLowZ |= col[k] == maxCol && row[k] == minRow;
            }
            wrongDiagonal += !(lowXHighZ && highXLowZ);
            ++halvesPerCell[{minCol, minRow}];
        }
        EXPECT_EQ(notHalfCell, 0);
        EXPECT_EQ(wrongDiagonal, 0);
        // c^2 cells, each covered by exactly two triangles, leave no cell missing or doubled.
        EXPECT_EQ(int(halvesPerCell.size()), cells * cells);
        for (const auto& [cell, halves] : halvesPerCell)
            EXPECT_EQ(halves, 2) << cell.first << "," << cell.second;
    }
}

} // namespace
