// noise.h: the seeded noise lattice every random-looking feature comes from, the two value
// noises read from a world's lattice and the CPU terrain height. The shaders compute the same
// noise from the lattice uploaded as a texture.
#pragma once

#include <cstdint>

#include "math/matrix.h"

// The generator that defines the landscape; never the C library's rand.
struct LatticeRandom {
    uint32_t state = 0;

    void seed(uint32_t s) { state = s; }
    int next() {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7fff);
    }
};

constexpr int latticeSize = 256;
constexpr uint32_t latticeSeed = 2323;

struct World; // world.h: holds the lattice these functions read

// The frequency factor from one octave to the next; also given to both shader programs.
inline constexpr float multFractal = 2.7f;

// Allocates (once) and fills world.NoiseLattice from the seed; false when the table cannot be
// allocated. buildWorld calls it.
bool buildNoiseLattice(World& world, uint32_t seed);

// Value noise with quintic fade: (value, d/du, d/dv), in lattice units.
Vec3 SmoothNoise(const World& world, float u, float v);

// Value noise with cubic fade.
float SmoothNoiseSimple(const World& world, float u, float v);

// Five-octave fractal height at lattice coordinates (world x * 0.04, world z * 0.04), floored
// at -0.1.
float terrainHeight(const World& world, float u, float v);

// The same height at world (x, z), for any distance from the start: each octave's lattice
// coordinate, world times 0.04 * 2.7^octave, is formed in double and reduced to the lattice's
// period before the float noise sees it, as the shaders' split lookups do.
float terrainHeightAt(const World& world, double x, double z);
