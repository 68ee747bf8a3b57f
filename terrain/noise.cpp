// noise.cpp: the seeded 256 x 256 noise lattice, the two value noises read from it and the
// five-octave terrain height the camera keeps above.
#include "terrain/noise.h"

#include <cmath>
#include <new>

#include "terrain/lattice_offsets.h"
#include "terrain/world.h"

namespace {

constexpr int latticeCells = latticeSize * latticeSize;

// One cell read: the four corner values of the lattice square holding (u, v), and the
// position inside it.
struct LatticeSample {
    Vec4 corners;
    float fu, fv;
};

// Wraps a whole lattice coordinate into 0..255. Floored, so negative coordinates wrap too.
int wrapLattice(float i) {
    float w = i - std::floor(i / float(latticeSize)) * float(latticeSize);
    // Only a non-finite coordinate lands outside; read cell 0 rather than out of bounds.
    return w >= 0.0f && w < float(latticeSize) ? int(w) : 0;
}

LatticeSample latticeLookup(const Vec4* lattice, float u, float v) {
    float i = std::floor(u);
    float j = std::floor(v);
    int column = wrapLattice(i);
    int row = wrapLattice(j);
    return {lattice[column + latticeSize * row], u - i, v - j};
}

// The same for a split coordinate: whole cells and fractions, as latticeSplit gives them.
LatticeSample latticeLookup(const Vec4* lattice, Vec4 split) {
    return {lattice[int(split.x) + latticeSize * int(split.y)], split.z, split.w};
}

} // namespace

bool buildNoiseLattice(World& world, uint32_t seed) {
    // Allocated once; a second call refills the same table instead of leaking a megabyte.
    if (!world.NoiseLattice) world.NoiseLattice = new (std::nothrow) Vec4[latticeCells];
    if (!world.NoiseLattice) return false;
    Vec4* const lattice = world.NoiseLattice;

    LatticeRandom random;
    random.seed(seed);
    // k / 32768 is exact in a float. One draw per cell in storage order defines the landscape.
    for (int cell = 0; cell < latticeCells; ++cell) {
        lattice[cell].x = float(random.next()) * (1.0f / 32768.0f);
    }

    for (int r = 0; r < latticeSize; ++r) {
        int nextRow = (r + 1) % latticeSize;
        for (int c = 0; c < latticeSize; ++c) {
            int nextColumn = (c + 1) % latticeSize;
            Vec4& cell = lattice[c + latticeSize * r];
            cell.y = lattice[nextColumn + latticeSize * r].x;
            cell.z = lattice[c + latticeSize * nextRow].x;
            cell.w = lattice[nextColumn + latticeSize * nextRow].x;
        }
    }
    return true;
}

static Vec3 smoothNoise(LatticeSample s) {
    float fu = s.fu, fv = s.fv;

    // Quintic fade 6t^5 - 15t^4 + 10t^3 and its derivative 30t^2(t - 1)^2: both the value and
    // the slope are continuous across cells.
    float fadeU = fu * fu * fu * (fu * (fu * 6.0f - 15.0f) + 10.0f);
    float fadeV = fv * fv * fv * (fv * (fv * 6.0f - 15.0f) + 10.0f);
    float slopeU = 30.0f * fu * fu * (fu * (fu - 2.0f) + 1.0f);
    float slopeV = 30.0f * fv * fv * (fv * (fv - 2.0f) + 1.0f);

    float a = s.corners.x, b = s.corners.y, c = s.corners.z, d = s.corners.w;
    float k0 = a;
    float k1 = b - a;
    float k2 = c - a;
    float k3 = a - b - c + d;

    return {k0 + k1 * fadeU + k2 * fadeV + k3 * fadeU * fadeV, slopeU * (k1 + k3 * fadeV),
            slopeV * (k2 + k3 * fadeU)};
}

static float smoothNoiseSimple(LatticeSample s) {
    float fadeU = s.fu * s.fu * (3.0f - 2.0f * s.fu);
    float fadeV = s.fv * s.fv * (3.0f - 2.0f * s.fv);

    float a = s.corners.x, b = s.corners.y, c = s.corners.z, d = s.corners.w;
    float m = a + (b - a) * fadeU;
    float n = c + (d - c) * fadeU;
    return m + (n - m) * fadeV;
}

Vec3 SmoothNoise(const World& world, float u, float v) {
    return smoothNoise(latticeLookup(world.NoiseLattice, u, v));
}

float SmoothNoiseSimple(const World& world, float u, float v) {
    return smoothNoiseSimple(latticeLookup(world.NoiseLattice, u, v));
}

// The five-octave sum over samples given by sample(octave), -1 standing for the amplitude's.
template <class Sample> static float fractalHeight(Sample sample) {
    float s = smoothNoiseSimple(sample(-1)) * 0.8f + 0.2f;
    float weight = s * s * 33.0f;

    float sumU = 0.0f, sumV = 0.0f;
    float height = 0.0f;
    float sign = 1.0f;
    for (int octave = 0; octave < 5; ++octave) {
        Vec3 n = smoothNoise(sample(octave));
        sumU += n.y;
        sumV += n.z;
        height += n.x * weight / (sumV * sumV + sumU * sumU + 1.0f) * sign;
        sign = -sign;
        weight *= 0.42f;
    }
    return height < -0.1f ? -0.1f : height;
}

float terrainHeightAt(const World& world, double x, double z) {
    const Vec4* lattice = world.NoiseLattice;
    return fractalHeight([lattice, x, z](int octave) {
        double scale = octave < 0 ? amplitudeScale() : octaveScale(octave);
        return latticeLookup(lattice, latticeSplit(x * scale, z * scale));
    });
}

float terrainHeight(const World& world, float u, float v) {
    // A quarter-frequency noise sets how rugged the region is: the first octave's weight lies
    // between 1.32 and 33.
    float s = SmoothNoiseSimple(world, 0.25f * u, 0.25f * v) * 0.8f + 0.2f;
    float weight = s * s * 33.0f;

    float sumU = 0.0f, sumV = 0.0f;
    float height = 0.0f;
    float sign = 1.0f;
    for (int octave = 0; octave < 5; ++octave) {
        Vec3 n = SmoothNoise(world, u, v);
        sumU += n.y;
        sumV += n.z;
        // Slopes gathered so far damp the finer octaves: steep ground stays smooth.
        height += n.x * weight / (sumV * sumV + sumU * sumU + 1.0f) * sign;
        sign = -sign;
        weight *= 0.42f;
        u *= multFractal;
        v *= multFractal;
    }
    // -0.1 is the water level: below it the ground reference is the water surface.
    return height < -0.1f ? -0.1f : height;
}
