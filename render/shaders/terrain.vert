// terrain.vert: lifts the flat patch grid to the fractal terrain, blends ring borders towards
// the coarser ring's surface, and hands the grid-local position on to the fragment stage.
// Nothing here sees a world coordinate: each noise lookup adds a grid-local part to the large
// part the CPU formed for the grid origin, so the terrain is as fine a million units out as at
// the start.
#version 120
#include "terrain/shader_constants.h"
#include "render/shaders/noise.glsl"

attribute vec3 vertex;  // grid-local; y is always 0 and never read
attribute float attrib; // blend class: 0, 1, 2 or 4

uniform mat4 projectionMatrix; // perspective * camera rotation * translation by cameraFrac
uniform vec3 cameraFrac;       // grid origin minus camera position
uniform float multFractal;
// The grid origin's lattice coordinates, formed on the CPU in double and reduced to the
// lattice's period, per lookup: whole cells in xy, fractions in zw. The origin itself is not
// needed here.
uniform vec4 latticeOffsets[firstOctaveSlot + terrainOctaves];
uniform vec4 fragVars; // distX, distZ, distMult, stepSize

varying vec4 worldCoord; // grid-local x and z, world height y

// Five octaves at the grid-local point local. Slopes summed so far damp the finer octaves, so
// steep ground stays smooth and flat ground gets rough.
float Terrain(vec2 local) {
    vec2 q = local * 0.04;
    float w = SmoothNoiseSimple(latticeOffsets[amplitudeSlot], q * 0.25) * 0.8 + 0.2;
    w = w * w * 33.0;
    vec2 g = vec2(0.0);
    float f = 0.0;
    float octaveSign = 1.0;
    for (int octave = 0; octave < terrainOctaves; octave++) {
        vec3 n = SmoothNoise(latticeOffsets[firstOctaveSlot + octave], q);
        g += n.yz;
        f += octaveSign * w * n.x / (1.0 + g.x * g.x + g.y * g.y);
        octaveSign = -octaveSign;
        w *= 0.42;
        q *= multFractal;
    }
    return f;
}

// GLSL 1.20 has no bit operators.
bool hasBit(float c, float bit) {
    return mod(floor(c / bit), 2.0) == 1.0;
}

void main() {
    vec2 P = vertex.xz; // grid-local x and z
    float y = Terrain(P);

    // Built without this for patches that border no coarser ring: a software rasterizer runs
    // both sides of a branch, and the blend's two extra heights would triple the work.
#ifndef NO_BORDER_BLEND
    float c = float(int(attrib));
    if (c != 0.0) {
        // Offset in x and z from the exact camera, not the snapped origin, so the blend moves
        // smoothly when the grid jumps by a step.
        vec2 R = vertex.xz + cameraFrac.xz;
        float distX = fragVars.x;
        float distZ = fragVars.y;
        float t = 0.0;
        if (distX != 0.0 && distZ != 0.0) {
            // Corner patch: the two excesses combine, so the blend follows a quarter circle.
            float a = max(abs(R.x) - distX, 0.0);
            float b = max(abs(R.y) - distZ, 0.0);
            t = sqrt(a * a + b * b) * fragVars.z;
        } else if (distX != 0.0) {
            t = (abs(R.x) - distX) * fragVars.z;
        } else if (distZ != 0.0) {
            t = (abs(R.y) - distZ) * fragVars.z;
        }
        t = clamp(t, 0.0, 1.0);

        // The two neighbours one step away lie on the coarser ring's surface; class 1 uses the
        // diagonal the strip's triangles are cut along.
        float s = fragVars.w;
        vec2 offset = vec2(0.0);
        if (hasBit(c, 1.0)) {
            offset = vec2(-s, s);
        } else if (hasBit(c, 2.0)) {
            offset = vec2(-s, 0.0);
        } else if (hasBit(c, 4.0)) {
            offset = vec2(0.0, -s);
        }
        // A class without any of the three bits keeps its own height.
        if (offset != vec2(0.0)) {
            float yn = (Terrain(P + offset) + Terrain(P - offset)) * 0.5;
            y = y * (1.0 - t) + yn * t;
        }
    }
#endif

    worldCoord = vec4(P.x, y, P.y, 1.0);
    gl_Position = projectionMatrix * vec4(vertex.x, y, vertex.z, 1.0);
}
