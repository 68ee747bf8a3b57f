// lattice_offsets.h: far from the start, a world position times a noise scale is too large for
// a float to keep any fraction. Every noise lookup of a world position is therefore split: the
// large part, the grid origin's lattice coordinate, is formed here once a frame in double and
// reduced modulo the lattice's 256-cell period; the shaders add the small part, the
// grid-local position times the same scale.
#pragma once

#include "math/matrix.h"
#include "terrain/shader_constants.h"

// The factors world x and z are multiplied by, as the shaders form them from their float
// constants, but multiplied out in double.
double amplitudeScale();        // 0.04 * 0.25: how rugged a region is
double octaveScale(int octave); // 0.04 * 2.7^octave

// One lookup's large part: (whole cell along x, whole cell along z, fraction along x,
// fraction along z). The cells are whole numbers in 0..255, the fractions in [0, 1): a float
// keeps both exactly enough, and the shader's local part adds to the fraction alone, so the
// sum never grows beyond the local part's own size.
Vec4 latticeSplit(double u, double v);

struct LatticeOffsets {
    Vec4 slot[latticeSlots];
};
struct SurfaceOffsets {
    Vec4 slot[surfaceSlots];
};

// The large parts of the fractal's lookups for the grid origin (originX, originZ).
LatticeOffsets gridLatticeOffsets(double originX, double originZ);
// The rest, for a frame whose water clock reads time (3 units a second, as a float).
SurfaceOffsets gridSurfaceOffsets(double originX, double originZ, float time);
