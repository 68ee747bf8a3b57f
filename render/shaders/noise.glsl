// noise.glsl: the lattice fetch and the two smooth noises, shared by the terrain pass and the
// shading pass so that the normals fit the geometry. Every lookup of a world position comes
// split: origin, a large part from the offsets the CPU formed in double (whole cells in xy,
// fractions in zw), and q, a small grid-local part, in lattice units.

uniform sampler2D randomTex;

const float D = 1.0 / 256.0;

// One fetch yields a whole lattice square: the texel's four channels are its corners.
// (i, j) / 256 is the texel's lower corner, so nearest filtering picks exactly texel (i, j).
vec4 latticeCell(vec2 ij) {
    return texture2D(randomTex, ij * D);
}

// origin + q + step, split into the whole lattice point ij and the fraction returned. step is
// a tiny part: q is rounded once and the step joins its fraction alone, so samples a step
// apart keep their distance exactly.
vec2 latticeFraction(vec4 origin, vec2 q, vec2 step, out vec2 ij) {
    q += origin.zw;
    ij = floor(q);
    vec2 f = q - ij + step;
    vec2 carry = floor(f);
    ij += origin.xy + carry;
    return f - carry;
}

// Value noise with a cubic fade, from the lattice square at ij and the fraction f in it.
float smoothNoiseSimpleAt(vec2 ij, vec2 f) {
    vec2 s = f * f * (3.0 - 2.0 * f);
    vec4 n = latticeCell(ij);
    float a = n.x + (n.y - n.x) * s.x;
    float b = n.z + (n.w - n.z) * s.x;
    return a + (b - a) * s.y;
}

float SmoothNoiseSimple(vec4 origin, vec2 q) {
    q += origin.zw;
    vec2 ij = floor(q);
    return smoothNoiseSimpleAt(origin.xy + ij, q - ij);
}

float SmoothNoiseSimple(vec4 origin, vec2 q, vec2 step) {
    vec2 ij;
    vec2 f = latticeFraction(origin, q, step, ij);
    return smoothNoiseSimpleAt(ij, f);
}

// Value and derivatives along q.x and q.y, in lattice units, with a quintic fade.
vec3 smoothNoiseAt(vec2 ij, vec2 f) {
    vec2 ds = 30.0 * f * f * (f * (f - 2.0) + 1.0);
    vec2 s = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
    vec4 n = latticeCell(ij);
    float k0 = n.x;
    float k1 = n.y - n.x;
    float k2 = n.z - n.x;
    float k3 = n.x - n.y - n.z + n.w;
    return vec3(k0 + k1 * s.x + k2 * s.y + k3 * s.x * s.y, ds.x * (k1 + k3 * s.y),
                ds.y * (k2 + k3 * s.x));
}

vec3 SmoothNoise(vec4 origin, vec2 q) {
    q += origin.zw;
    vec2 ij = floor(q);
    return smoothNoiseAt(origin.xy + ij, q - ij);
}

vec3 SmoothNoise(vec4 origin, vec2 q, vec2 step) {
    vec2 ij;
    vec2 f = latticeFraction(origin, q, step, ij);
    return smoothNoiseAt(ij, f);
}
