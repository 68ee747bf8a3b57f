// shading_reference.h: an independent CPU evaluation of what the terrain vertex stage and the
// shading fragment stage compute, for checking rendered positions and colours against. It is
// the exact form: world positions and all arithmetic in double, with the shaders' float
// constants, so it says what a frame should show anywhere, however far from the start.
#pragma once

#include "math/matrix.h"
#include "render/core/sky_model.h"
#include "terrain/world.h"

namespace reference {

struct V2 {
    double x = 0, y = 0;
};
struct V3 {
    double x = 0, y = 0, z = 0;
};

// Copies the world's NoiseLattice as the GL holds it; call once the world is built.
void quantiseLattice(const World& world);

// The cell whose lower corner is the whole lattice point (i, j), wrapped at 256.
Vec4 latticeCell(double i, double j);
double SmoothNoiseSimple(V2 q);
V3 SmoothNoise(V2 q); // (value, d/dq.x, d/dq.y)

// The terrain pass's five octaves, with no floor.
double Terrain(V2 q);
// The shading pass's form: up to 12 octaves, fewer with growing squared distance dis;
// *m receives the amplitude weight.
double Terrain(V2 q, double dis, double* m);

// cloudOctaves: four in the designed picture, fewer at the lowest quality level.
V3 getSky(V3 rd, V3 o, int cloudOctaves = 4);
V3 getClouds(V3 rd, V3 sky, V3 o, int cloudOctaves = 4);
V3 getSkyRefection(V3 rd, V3 o, int cloudOctaves = 4);
V3 applyFog(V3 rgb, double dis, V3 o, V3 rd, int cloudOctaves = 4);
// The share of the colour the fog takes, the blend factor of applyFog.
double fogShare(double dis, V3 o, V3 rd);

// The daylight sky along rd for a sky state, without clouds, in the picture's colours; with
// lights, the sun's and the moon's discs and the stars (only the sky's own pixels show them).
V3 daylightSky(V3 rd, const SkyState& sky, double lights = 1.0);

} // namespace reference

// Height the terrain vertex stage gives a grid vertex: local is its grid-local (x, z),
// gridOrigin the grid origin's world (x, z), fragVars its patch's (distX, distZ, distMult,
// stepSize), cameraFrac the grid origin minus the camera.
double referenceVertexHeight(Vec2 local, float attrib, Vec4 fragVars, reference::V2 gridOrigin,
                             Vec3 cameraFrac);

// World direction of the view ray through the window point (fragX, fragY), origin at the
// bottom left, pixel centres at half units.
reference::V3 referenceViewRay(double fragX, double fragY, int width, int height,
                               const Mat4& cameraMatrix);

// Colour of a sky pixel whose view ray is rayDir, for a camera at world position camera, at a
// quality level (render/core/quality.h; 0 the designed picture).
reference::V3 referenceSkyColour(reference::V3 rayDir, reference::V3 camera, int quality = 0);

// Normal the shading pass derives at a land point at world position pos (not under the water's
// full tint), at a quality level. The designed level's comes from heights a small step apart;
// the lower levels' is the true normal of the fractal they sum, here from heights a millionth
// of a unit apart in double, independent of how the shader differentiates it.
reference::V3 referenceTerrainNormal(reference::V3 pos, reference::V3 camera, double resolutionX,
                                     int quality = 0);

// Colour of a terrain pixel at world position pos at a quality level; time is the shading
// pass's float clock.
reference::V3 referenceTerrainColour(reference::V3 pos, reference::V3 camera, double time,
                                     double resolutionX, int quality = 0);

// The same two under a daylight sky state: its sky, clouds, sun, moon, light and fog.
reference::V3 referenceDaylightSkyColour(reference::V3 rayDir, reference::V3 camera,
                                         const SkyState& light);
reference::V3 referenceDaylightTerrainColour(reference::V3 pos, reference::V3 camera, double time,
                                             double resolutionX, const SkyState& light);

// Largest difference of a pixel's 8-bit channels (RGB) from a reference colour, which the
// picture shows clamped to [0, 1], in 1/255 steps.
float referenceColourError(const unsigned char* pixel, reference::V3 colour);
