// noise_test.cpp: the noise lattice, both value noises and the CPU terrain height, checked
// against stated values and against a double-precision evaluation written from the formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "terrain/lattice_offsets.h"
#include "terrain/noise.h"
#include "terrain/world.h"

namespace {

// Double-precision reference, built from the generator's recurrence and reading the four
// corners of a square straight from the value table, not from the packed cells.
struct Reference {
    std::vector<double> values;

    Reference() : values(65536) {
        uint32_t s = 2323;
        for (double& v : values) {
            s = s * 214013u + 2531011u;
            v = double((s >> 16) & 0x7fff) / 32768.0;
        }
    }

    double at(double column, double row) const {
        long c = long(column) % 256, r = long(row) % 256;
        if (c < 0) c += 256;
        if (r < 0) r += 256;
        return values[size_t(c + 256 * r)];
    }

    // Bilinear blend of the square's corners with the given fade; d/du and d/dv through the
    // chain rule with the fade's derivative.
    struct Sample {
        double value, du, dv;
    };
    template <class Fade, class FadeSlope>
    Sample blend(double u, double v, Fade fade, FadeSlope slope) const {
        double i = std::floor(u), j = std::floor(v);
        double fu = u - i, fv = v - j;
        double a = at(i, j), b = at(i + 1, j), c = at(i, j + 1), d = at(i + 1, j + 1);
        double U = fade(fu), W = fade(fv);
        return {a * (1 - U) * (1 - W) + b * U * (1 - W) + c * (1 - U) * W + d * U * W,
                slope(fu) * ((b - a) * (1 - W) + (d - c) * W),
                slope(fv) * ((c - a) * (1 - U) + (d - b) * U)};
    }

    Sample quintic(double u, double v) const {
        return blend(
            u, v,
            [](double t) { return 6 * std::pow(t, 5) - 15 * std::pow(t, 4) + 10 * t * t * t; },
            [](double t) { return 30 * t * t * (t - 1) * (t - 1); });
    }

    double cubic(double u, double v) const {
        return blend(
                   u, v, [](double t) { return 3 * t * t - 2 * t * t * t; },
                   [](double) { return 0.0; })
            .value;
    }

    // Five octaves. The coordinates are rounded to float after each scaling because the height
    // is defined on that float sequence: in the fifth octave they reach about 50 times the
    // input, where one float step already moves the height by ~1e-4.
    double height(float u, float v) const {
        double s = cubic(0.25 * u, 0.25 * v) * 0.8 + 0.2;
        double w = s * s * 33, sumU = 0, sumV = 0, f = 0, sign = 1;
        for (int octave = 0; octave < 5; ++octave) {
            Sample n = quintic(u, v);
            sumU += n.du;
            sumV += n.dv;
            f += sign * n.value * w / (sumU * sumU + sumV * sumV + 1);
            sign = -sign;
            w *= 0.42;
            u = float(double(u) * double(2.7f));
            v = float(double(v) * double(2.7f));
        }
        return f;
    }
};

// The exact height at a world point: every lattice coordinate formed from the world position
// in double, with the float constants 0.04 and 2.7, and never rounded to float.
double exactHeightAtWorld(const Reference& ref, double x, double z) {
    const double scale = double(0.04f);
    double s = ref.cubic(x * scale * 0.25, z * scale * 0.25) * 0.8 + 0.2;
    double w = s * s * 33, sumU = 0, sumV = 0, f = 0, sign = 1, octave = scale;
    for (int k = 0; k < 5; ++k) {
        Reference::Sample n = ref.quintic(x * octave, z * octave);
        sumU += n.du;
        sumV += n.dv;
        f += sign * n.value * w / (sumU * sumU + sumV * sumV + 1);
        sign = -sign;
        w *= 0.42;
        octave *= double(2.7f);
    }
    return f;
}

const Reference& reference() {
    static const Reference r;
    return r;
}

// The designed world, built once for the file.
World& designedWorld() {
    static World world;
    return world;
}

class NoiseTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(buildWorld(designedWorld(), latticeSeed)); }
    const World& world = designedWorld();
};

TEST(LatticeRandomTest, FirstDrawsFromSeed2323) {
    LatticeRandom random;
    random.seed(latticeSeed);
    for (int expected : {7624, 7051, 2652, 32074}) EXPECT_EQ(random.next(), expected);
}

TEST_F(NoiseTest, FirstCellsHoldTheStatedValues) {
    EXPECT_EQ(world.NoiseLattice[0].x, 0.232666015625f);
    EXPECT_EQ(world.NoiseLattice[1].x, 0.215179443359375f);
    EXPECT_EQ(world.NoiseLattice[2].x, 0.0809326171875f);
    EXPECT_EQ(world.NoiseLattice[3].x, 0.97882080078125f);
    EXPECT_EQ(world.NoiseLattice[0].y, 0.215179443359375f);
    EXPECT_EQ(world.NoiseLattice[0].z, 0.468292236328125f);
    EXPECT_EQ(world.NoiseLattice[0].w, 0.7232666015625f);
}

// Another seed builds another world by the same generator, beside the designed one and without
// touching it; a world rebuilt in place with the designed seed is the designed world, draw for
// draw.
TEST_F(NoiseTest, ASeedBuildsItsOwnWorldBesideTheDesignedOne) {
    const float designedHeight = terrainHeight(world, 10.25f, -3.75f);
    World other;
    for (uint32_t seed : {0u, 7u, 4294967295u}) {
        ASSERT_TRUE(buildWorld(other, seed));
        EXPECT_EQ(other.seed, seed);
        LatticeRandom random;
        random.seed(seed);
        for (int cell = 0; cell < 4; cell++)
            EXPECT_EQ(other.NoiseLattice[cell].x, float(random.next()) / 32768.0f) << seed;
        EXPECT_EQ(other.NoiseLattice[255].y, other.NoiseLattice[0].x) << seed;
        EXPECT_NE(terrainHeight(other, 10.25f, -3.75f), designedHeight) << seed;
        EXPECT_EQ(terrainHeight(world, 10.25f, -3.75f), designedHeight) << seed;
        EXPECT_EQ(world.NoiseLattice[0].x, 7624.0f / 32768.0f) << seed;
    }
    ASSERT_TRUE(buildWorld(other, latticeSeed));
    EXPECT_EQ(other.NoiseLattice[0].x, 7624.0f / 32768.0f);
    EXPECT_EQ(other.NoiseLattice[3].x, 32074.0f / 32768.0f);
    EXPECT_EQ(other.NoiseLattice[0].w, 0.7232666015625f);
    EXPECT_EQ(terrainHeight(other, 10.25f, -3.75f), designedHeight);
}

TEST_F(NoiseTest, NeighbourChannelsWrapAtTheTableEdges) {
    const Vec4* cell = world.NoiseLattice;
    EXPECT_EQ(cell[255].y, cell[0].x);             // column 255, row 0: right neighbour
    EXPECT_EQ(cell[255 * 256].z, cell[0].x);       // column 0, row 255: next row
    EXPECT_EQ(cell[255 + 255 * 256].w, cell[0].x); // last cell: diagonal
    EXPECT_EQ(cell[0].z, cell[256].x);
    EXPECT_EQ(cell[0].w, cell[257].x);
}

TEST_F(NoiseTest, EveryCellMatchesTheGeneratorSequence) {
    // k / 32768 is exact in a float, so every channel must match exactly.
    const Reference& ref = reference();
    int mismatches = 0;
    for (int r = 0; r < 256; ++r) {
        for (int c = 0; c < 256; ++c) {
            const Vec4& cell = world.NoiseLattice[c + 256 * r];
            mismatches += cell.x != float(ref.at(c, r)) || cell.y != float(ref.at(c + 1, r)) ||
                          cell.z != float(ref.at(c, r + 1)) ||
                          cell.w != float(ref.at(c + 1, r + 1));
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(NoiseTest, IntegerCoordinatesReturnTheCellValueWithFlatSlope) {
    // Negative and out-of-table coordinates wrap with a floored modulo.
    const struct {
        float u, v;
        int column, row;
    } cases[] = {{0, 0, 0, 0},     {3, 0, 3, 0},           {17, 42, 17, 42},
                 {-1, 0, 255, 0},  {0, -1, 0, 255},        {-256, 0, 0, 0},
                 {256, 256, 0, 0}, {-257, -513, 255, 255}, {1000, -3000, 232, 72}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "u=" << c.u << " v=" << c.v);
        float expected = world.NoiseLattice[c.column + 256 * c.row].x;
        Vec3 n = SmoothNoise(world, c.u, c.v);
        EXPECT_EQ(n.x, expected);
        EXPECT_EQ(n.y, 0.0f);
        EXPECT_EQ(n.z, 0.0f);
        EXPECT_EQ(SmoothNoiseSimple(world, c.u, c.v), expected);
    }
}

TEST_F(NoiseTest, CellCentreIsTheMeanOfItsCorners) {
    Vec3 n = SmoothNoise(world, 0.5f, 0.5f);
    // Stated values; the fades are exactly 1/2 and the slope factor 15/8 at t = 1/2, so only a
    // few roundings of values below 1 separate them from the float results.
    EXPECT_NEAR(n.x, 0.40985107421875, 1e-6);
    EXPECT_NEAR(n.y, 0.222644805908203125, 1e-6);
    EXPECT_NEAR(n.z, 0.697231292724609375, 1e-6);
    EXPECT_NEAR(SmoothNoiseSimple(world, 0.5f, 0.5f), 0.40985107421875, 1e-6);
}

TEST_F(NoiseTest, MatchesDoubleReferenceAnywhere) {
    // Values are below 1 and slopes below 1.875; about ten float roundings keep both within
    // 4e-6. The cases cover the wrap at -0.5 (column 255, fraction 0.5), 256.25 (column 0,
    // fraction 0.25), -256 (column 0) and far-away coordinates.
    const float points[][2] = {{-0.5f, 0.25f},         {256.25f, -0.5f},        {-256.0f, 3.75f},
                               {0.1f, 0.9f},           {12.7f, -5.3f},          {-130.6f, 77.2f},
                               {1000.375f, -777.625f}, {255.96875f, 255.03125f}};
    const Reference& ref = reference();
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << "u=" << p[0] << " v=" << p[1]);
        Reference::Sample expected = ref.quintic(p[0], p[1]);
        Vec3 n = SmoothNoise(world, p[0], p[1]);
        EXPECT_NEAR(n.x, expected.value, 4e-6);
        EXPECT_NEAR(n.y, expected.du, 4e-6);
        EXPECT_NEAR(n.z, expected.dv, 4e-6);
        EXPECT_NEAR(SmoothNoiseSimple(world, p[0], p[1]), ref.cubic(p[0], p[1]), 4e-6);
    }
}

TEST_F(NoiseTest, DerivativesMatchFiniteDifferences) {
    // Central differences with h = 1/64 (exact in float at these magnitudes): the truncation
    // error is h^2/6 times the third derivative (below ~60 here), under 3e-3, and the rounding
    // error 1e-7 / h is negligible.
    const float h = 1.0f / 64.0f;
    const float points[][2] = {{0.3f, 0.7f}, {5.55f, -2.2f}, {-40.4f, 17.6f}, {100.2f, 200.8f}};
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << "u=" << p[0] << " v=" << p[1]);
        Vec3 n = SmoothNoise(world, p[0], p[1]);
        float du =
            (SmoothNoise(world, p[0] + h, p[1]).x - SmoothNoise(world, p[0] - h, p[1]).x) / (2 * h);
        float dv =
            (SmoothNoise(world, p[0], p[1] + h).x - SmoothNoise(world, p[0], p[1] - h).x) / (2 * h);
        EXPECT_NEAR(n.y, du, 3e-3);
        EXPECT_NEAR(n.z, dv, 3e-3);
    }
}

TEST_F(NoiseTest, ContinuousAcrossCellEdges) {
    // Just below an integer the fade is within 1e-6 of 1 and the slope factor of 0, so the
    // values must meet the neighbour's within that; the slopes vanish on both sides. Edges
    // include the table's own wrap at 256 and at 0 from below.
    const struct {
        float u, v;
        bool alongU;
    } edges[] = {{1, 0.3f, true},  {256, 0.6f, true},  {0, 0.45f, true},  {-17, 9.2f, true},
                 {0.7f, 1, false}, {3.1f, 256, false}, {40.2f, 0, false}, {-8.9f, -100, false}};
    for (const auto& e : edges) {
        SCOPED_TRACE(testing::Message() << "u=" << e.u << " v=" << e.v);
        float belowU = e.alongU ? std::nextafter(e.u, -1e9f) : e.u;
        float belowV = e.alongU ? e.v : std::nextafter(e.v, -1e9f);
        Vec3 below = SmoothNoise(world, belowU, belowV);
        Vec3 at = SmoothNoise(world, e.u, e.v);
        EXPECT_NEAR(below.x, at.x, 1e-5);
        EXPECT_NEAR(below.y, at.y, 1e-4);
        EXPECT_NEAR(below.z, at.z, 1e-4);
        EXPECT_NEAR(e.alongU ? below.y : below.z, 0.0f, 1e-4);
        EXPECT_NEAR(SmoothNoiseSimple(world, belowU, belowV), SmoothNoiseSimple(world, e.u, e.v),
                    1e-5);
    }
}

TEST_F(NoiseTest, HeightAtOriginSumsTheSameSampleFiveTimes) {
    // Every octave samples (0, 0), where the slopes are 0: a geometric series in -0.42.
    double a = 7624.0 / 32768.0;
    double s = 0.8 * a + 0.2;
    double series = 1 - 0.42 + 0.42 * 0.42 - std::pow(0.42, 3) + std::pow(0.42, 4);
    double expected = 33 * s * s * a * series;
    EXPECT_NEAR(expected, 0.81672, 1e-5);
    EXPECT_NEAR(terrainHeight(world, 0, 0), expected,
                2e-6); // a dozen float roundings of values < 1
}

TEST_F(NoiseTest, HeightAtStatedPoints) {
    EXPECT_NEAR(terrainHeight(world, 10.25f, -3.75f), 1.5138, 1e-4);
    EXPECT_NEAR(terrainHeight(world, 3.3f, 7.7f), 9.6788, 1e-4);
}

TEST_F(NoiseTest, HeightMatchesReferenceAndIsFlooredAtWaterLevel) {
    // The first octave's term reaches about 33 where a float step is 2e-6; a few dozen such
    // roundings stay below 4e-5. Within 1e-3 of the floor the side is left undecided.
    const Reference& ref = reference();
    int floored = 0, above = 0;
    for (int a = -64; a <= 64; ++a) {
        for (int b = -64; b <= 64; ++b) {
            float u = float(a) * 0.37f, v = float(b) * 0.29f;
            double expected = ref.height(u, v);
            float h = terrainHeight(world, u, v);
            if (expected < -0.1 - 1e-3) {
                ++floored;
                ASSERT_EQ(h, -0.1f) << "u=" << u << " v=" << v << " sum=" << expected;
            } else if (expected > -0.1 + 1e-3) {
                ++above;
                ASSERT_NEAR(h, expected, 4e-5) << "u=" << u << " v=" << v;
            }
        }
    }
    // Both sides must actually have been exercised.
    EXPECT_GT(floored, 100);
    EXPECT_GT(above, 10000);
}

TEST_F(NoiseTest, HeightFarFromTheStartMatchesTheExactHeight) {
    // A float keeps no fraction of world x * 0.04 * 2.7^4 beyond about 1e5 units; the split
    // form keeps the heights as exact as at the start (the float sum's roundings, 4e-5) out to
    // the camera's limit. Points a fraction of a unit apart must get their own heights too.
    const Reference& ref = reference();
    const double bases[][2] = {{-536.3542, 150.79822},
                               {1.0e4 + 0.3, -2.0e4 + 0.7},
                               {1.0e6 + 0.125, 3.0e6 - 0.6},
                               {-1.0e8 - 0.55, 1.0e8 + 0.45},
                               {1.0e9 - 0.35, -1.0e9 + 0.95}};
    for (const auto& base : bases) {
        SCOPED_TRACE(testing::Message()
                     << std::fixed << "near (" << base[0] << ", " << base[1] << ")");
        int above = 0;
        double lowest = 1e9, highest = -1e9;
        for (int a = -10; a <= 10; ++a) {
            for (int b = -10; b <= 10; ++b) {
                double x = base[0] + a * 0.37, z = base[1] + b * 0.29;
                double expected = exactHeightAtWorld(ref, x, z);
                float h = terrainHeightAt(world, x, z);
                if (expected < -0.1 - 1e-3) {
                    ASSERT_EQ(h, -0.1f) << "x=" << x << " z=" << z;
                } else if (expected > -0.1 + 1e-3) {
                    ++above;
                    ASSERT_NEAR(h, expected, 4e-5) << "x=" << x << " z=" << z;
                    lowest = std::min(lowest, expected);
                    highest = std::max(highest, expected);
                }
            }
        }
        // Relief, not one flat value: the samples lie on ground that rises and falls.
        if (above > 0) {
            EXPECT_GT(highest - lowest, 0.05);
        }
    }
}

TEST_F(NoiseTest, OffsetsAreWholeCellsAndFractionsForAnyOrigin) {
    // The shaders add small parts to the fractions and fetch at cell + whole part: the cells
    // must be whole numbers in 0..255 and the fractions in [0, 1), the phases in [0, 2 pi),
    // out to the camera's limit and for any water clock.
    const double origins[][2] = {{0, 0}, {-536, 150}, {-1e9, 1e9}, {1e9, -1e9}, {123456788, -2}};
    for (const auto& o : origins) {
        for (float time : {0.0f, 10800.0f, 6.4e6f}) {
            SCOPED_TRACE(testing::Message()
                         << "origin (" << o[0] << ", " << o[1] << "), time " << time);
            const LatticeOffsets lattice = gridLatticeOffsets(o[0], o[1]);
            const SurfaceOffsets surface = gridSurfaceOffsets(o[0], o[1], time);
            auto check = [](Vec4 split) {
                for (float cell : {split.x, split.y}) {
                    EXPECT_EQ(cell, std::floor(cell));
                    EXPECT_GE(cell, 0.0f);
                    EXPECT_LE(cell, 255.0f);
                }
                for (float fraction : {split.z, split.w}) {
                    EXPECT_GE(fraction, 0.0f);
                    EXPECT_LE(fraction, 1.0f);
                }
            };
            for (const Vec4& split : lattice.slot) check(split);
            for (int slot = 0; slot < shorePhaseSlot; ++slot) check(surface.slot[slot]);
            for (float phase : {surface.slot[shorePhaseSlot].x, surface.slot[shorePhaseSlot].y}) {
                EXPECT_GE(phase, 0.0f);
                EXPECT_LE(phase, 6.2831855f);
            }
        }
    }
    // At the start the octaves' large parts are the origin's own lattice coordinates.
    const LatticeOffsets start = gridLatticeOffsets(-536, 150);
    for (int k = 0; k < fractalOctaves; ++k) {
        double u = -536 * octaveScale(k), v = 150 * octaveScale(k);
        Vec4 split = start.slot[firstOctaveSlot + k];
        EXPECT_NEAR(std::remainder(split.x + split.z - u, 256.0), 0.0, 1e-4) << "octave " << k;
        EXPECT_NEAR(std::remainder(split.y + split.w - v, 256.0), 0.0, 1e-4) << "octave " << k;
    }
}

} // namespace
