// terrain.vert: lifts the flat patch grid to the fractal terrain, blends ring borders towards
// the coarser ring's surface, and hands the grid-local position on to the fragment stage.
// Nothing here sees a world coordinate: each noise lookup adds a grid-local part to the large
// part the CPU formed for the grid origin, so the terrain is as fine a million units out as at
// the start.
#version 120

attribute vec3 vertex;  // grid-local; y is always 0 and never read
attribute float attrib; // blend class: 0, 1, 2 or 4

uniform sampler2D randomTex;
uniform mat4 projectionMatrix; // perspective * camera rotation * translation by cameraFrac
uniform vec3 cameraFrac;       // grid origin minus camera position
uniform float multFractal;
// The grid origin's lattice coordinates, formed on the CPU in double and reduced to the
// lattice's period, per lookup: whole cells in xy, fractions in zw. [0] the amplitude sample,
// [1 + k] octave k. The origin itself is not needed here.
uniform vec4 latticeOffsets[6];
uniform vec4 fragVars; // distX, distZ, distMult, stepSize

varying vec4 worldCoord; // grid-local x and z, world height y

const float D = 1.0 / 256.0;

// One fetch yields a whole lattice square: the texel's four channels are its corners.
// (i, j) / 256 is the texel's lower corner, so nearest filtering picks exactly texel (i, j).
vec4 latticeCell(vec2 ij) {
    return texture2D(randomTex, ij * D);
}

// origin: a large part from latticeOffsets; q: the small part, in lattice units.
float SmoothNoiseSimple(vec4 origin, vec2 q) {
    q += origin.zw;
    vec2 ij = floor(q);
    vec2 f = q - ij;
    vec2 s = f * f * (3.0 - 2.0 * f);
    vec4 n = latticeCell(origin.xy + ij);
    float a = n.x + (n.y - n.x) * s.x;
    float b = n.z + (n.w - n.z) * s.x;
    return a + (b - a) * s.y;
}

// Value and derivatives along q.x and q.y, in lattice units.
vec3 SmoothNoise(vec4 origin, vec2 q) {
    q += origin.zw;
    vec2 ij = floor(q);
    vec2 f = q - ij;
    vec2 ds = 30.0 * f * f * (f * (f - 2.0) + 1.0);
    vec2 s = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
    vec4 n = latticeCell(origin.xy + ij);
    float k0 = n.x;
    float k1 = n.y - n.x;
    float k2 = n.z - n.x;
    float k3 = n.x - n.y - n.z + n.w;
    return vec3(k0 + k1 * s.x + k2 * s.y + k3 * s.x * s.y, ds.x * (k1 + k3 * s.y),
                ds.y * (k2 + k3 * s.x));
}

// Five octaves at the grid-local point local. Slopes summed so far damp the finer octaves, so
// steep ground stays smooth and flat ground gets rough.
float Terrain(vec2 local) {
    vec2 q = local * 0.04;
    float w = SmoothNoiseSimple(latticeOffsets[0], q * 0.25) * 0.8 + 0.2;
    w = w * w * 33.0;
    vec2 g = vec2(0.0);
    float f = 0.0;
    float octaveSign = 1.0;
    for (int octave = 0; octave < 5; octave++) {
        vec3 n = SmoothNoise(latticeOffsets[octave + 1], q);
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
