// lattice_offsets.cpp: the large parts of the shaders' noise lookups, in double, reduced to
// the lattice's period.
#include "terrain/lattice_offsets.h"

#include <cmath>
#include <numbers>

#include "terrain/noise.h"

double amplitudeScale() {
    return double(0.04f) * 0.25;
}

double octaveScale(int octave) {
    double scale = double(0.04f);
    for (int k = 0; k < octave; ++k) scale *= double(2.7f);
    return scale;
}

// x modulo the period, in [0, period): the lattice repeats, so nothing is lost but magnitude.
static double reduce(double x, double period) {
    double r = x - period * std::floor(x / period);
    return r >= period ? r - period : r; // a tiny negative x rounds up to the period itself
}

Vec4 latticeSplit(double u, double v) {
    u = reduce(u, latticeSize);
    v = reduce(v, latticeSize);
    double cellU = std::floor(u), cellV = std::floor(v);
    return {float(cellU), float(cellV), float(u - cellU), float(v - cellV)};
}

LatticeOffsets gridLatticeOffsets(double x, double z) {
    LatticeOffsets o;
    const double a = amplitudeScale();
    o.slot[amplitudeSlot] = latticeSplit(x * a, z * a);
    for (int k = 0; k < fractalOctaves; ++k) {
        const double s = octaveScale(k);
        o.slot[firstOctaveSlot + k] = latticeSplit(x * s, z * s);
    }
    return o;
}

SurfaceOffsets gridSurfaceOffsets(double x, double z, float time) {
    SurfaceOffsets o;
    o.slot[earthSlot] = latticeSplit(x * double(0.05f), z * double(0.05f));
    o.slot[grassSlot] = latticeSplit(x * double(0.085f), z * double(0.085f));
    const double cloud = double(0.01f);
    o.slot[cloudCoverageSlot] = latticeSplit(x * cloud * double(0.06f), z * cloud * double(0.06f));
    double octave = cloud;
    for (int k = 0; k < 4; ++k) {
        o.slot[firstCloudSlot + k] = latticeSplit(x * octave, z * octave);
        octave *= double(3.8f);
    }

    // The water's clock enters the large part too: a float time times 0.67 keeps no fraction
    // after a few days of uptime.
    const double t = time;
    o.slot[firstRippleSlot] =
        latticeSplit(x * 16.0 + t * double(0.67f), z * 15.0 - t * double(0.5f));
    o.slot[firstRippleSlot + 1] =
        latticeSplit(x * 17.0 + t * double(0.57f), z * 19.0 + t * double(0.3f));
    o.slot[firstRippleSlot + 2] =
        latticeSplit(x * 33.0 - t * double(0.57f), z * 35.0 - t * double(0.6f));
    const double shoreScale = double(0.2f), shoreDrift = t * double(0.1f);
    o.slot[shoreSlot] = latticeSplit(x * shoreScale + shoreDrift, z * shoreScale + shoreDrift);
    o.slot[sparkleSlot] = latticeSplit(x * double(374.4f), z * double(354.4f));
    o.slot[shoreRippleSlot] =
        latticeSplit(x * double(74.4f) + t * double(0.11f), z * double(74.4f) + t * double(0.8f));
    // sin and cos of a large float argument are noise; their phase is reduced here instead.
    const double turn = 2.0 * std::numbers::pi;
    o.slot[shorePhaseSlot] = {float(reduce(z * shoreScale - shoreDrift, turn)),
                              float(reduce(x * shoreScale, turn)), 0.0f, 0.0f};
    return o;
}
