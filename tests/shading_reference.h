// shading_reference.h: an independent CPU evaluation of what the terrain vertex stage and the
// shading fragment stage compute, for checking rendered positions and colours against.
#pragma once

#include "math/matrix.h"

// The shader functions under their shader names; they read the quantised lattice copy.
namespace reference {

// Copies NoiseLattice as the GL holds it; call once after buildNoiseLattice.
void quantiseLattice();

// The cell whose lower corner is the whole lattice point (i, j), wrapped at 256.
Vec4 latticeCell(float i, float j);
float SmoothNoiseSimple(Vec2 q);
Vec3 SmoothNoise(Vec2 q); // (value, d/dq.x, d/dq.y)

// The terrain pass's five octaves, with no floor.
float Terrain(Vec2 q);
// The shading pass's form: up to 12 octaves, fewer with growing squared distance dis;
// *m receives the amplitude weight.
float Terrain(Vec2 q, float dis, float* m);

Vec3 getSky(Vec3 rd, Vec3 o);
Vec3 getClouds(Vec3 rd, Vec3 sky, Vec3 o);
Vec3 getSkyRefection(Vec3 rd, Vec3 o);
Vec3 applyFog(Vec3 rgb, float dis, Vec3 o, Vec3 rd);

} // namespace reference

// Height the terrain vertex stage gives a grid vertex: local is its grid-local (x, z),
// fragVars its patch's (distX, distZ, distMult, stepSize).
float referenceVertexHeight(Vec2 local, float attrib, Vec4 fragVars, Vec3 cameraInt,
                            Vec3 cameraFrac);

// World direction of the view ray through the window point (fragX, fragY), origin at the
// bottom left, pixel centres at half units.
Vec3 referenceViewRay(float fragX, float fragY, int width, int height, const Mat4& cameraMatrix);

// Colour of a sky pixel whose view ray is rayDir.
Vec3 referenceSkyColour(Vec3 rayDir, Vec3 cameraPos);

// Normal the shading pass derives at a land point pos (not under the water's full tint).
Vec3 referenceTerrainNormal(Vec3 pos, Vec3 cameraPos, float resolutionX);

// Colour of a terrain pixel whose position buffer holds pos.
Vec3 referenceTerrainColour(Vec3 pos, Vec3 cameraPos, float time, float resolutionX);
