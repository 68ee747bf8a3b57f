// shading.frag: turns the position buffer into the picture: normals from the fractal, ground
// materials, water, sky with sun and clouds, and height fog. Positions are relative to the grid
// origin (x and z; y is the world height): every noise lookup adds such a small part to the
// large part the CPU formed for the grid origin in double.
#version 120
#include "terrain/shader_constants.h"

uniform sampler2D positionsTex; // grid-local position per pixel; alpha 0 where no terrain
#include "render/shaders/noise.glsl"
uniform vec3 cameraPos; // relative to the grid origin in x and z, the world height in y
uniform mat4 cameraMatrix; // world to camera rotation
uniform float multFractal;
uniform vec2 resolution;
uniform float tanFOV; // negative: the camera looks along -z
uniform float aspectRatio;
// Large parts of the lookups, whole cells in xy and fractions in zw, formed on the CPU in
// double; the water's clock (3 units a second) is folded into them there. The slots are named
// in shader_constants.h.
uniform vec4 latticeOffsets[latticeSlots];
uniform vec4 surfaceOffsets[surfaceSlots];

// The class of pixels this program shades (a variant routed through the stencil buffer), or
// every class. A constant, so the compiler drops the code a class never runs: a software
// rasterizer would run both sides of a branch.
const int anyClass = -1;
#ifndef PIXEL_CLASS
#define PIXEL_CLASS anyClass
#endif
const int pixelClass = PIXEL_CLASS;

// The picture's quality level, 0 the designed one; each level above it keeps the cheaper
// choices of the one before (render/quality.h names them). Chosen by the preprocessor, so the
// designed program's text compiles to what it always did.
#ifndef QUALITY
#define QUALITY 0
#endif
#if QUALITY >= 3
#define CLOUD_OCTAVES 3
#else
#define CLOUD_OCTAVES 4
#endif

#ifdef DAYLIGHT
#include "render/shaders/daylight.glsl"
#else
const vec3 light = normalize(vec3(0.3, 0.3, -0.3)); // towards the sun
#endif
const float fracDistanceMult = 0.4;
// The terrain pass's five octaves, continued up to twelve, at the grid-local point local and
// a difference step p from it along +x and along -z: the three heights the normal needs, in one
// pass over the octaves, which share their offsets and the cut-off. dis is the squared
// distance: one octave fewer each time it grows by 2.5, so far pixels do not shimmer. m gets
// the amplitude weight at the -z point.
vec3 Terrain(vec2 local, float p, float dis, out float m) {
    vec2 q = local * 0.04;
    vec2 dx = vec2(p, 0.0) * 0.04;
    vec2 dz = vec2(0.0, -p) * 0.04;
    vec4 amplitude = latticeOffsets[amplitudeSlot];
    vec3 a = vec3(SmoothNoiseSimple(amplitude, q * 0.25),
                  SmoothNoiseSimple(amplitude, q * 0.25, dx * 0.25),
                  SmoothNoiseSimple(amplitude, q * 0.25, dz * 0.25));
    a = a * 0.8 + 0.2;
    a = a * a;
    m = a.z;
    vec3 w = 33.0 * a;
    float cutOff = 1542000.0;
    vec2 g0 = vec2(0.0), g1 = vec2(0.0), g2 = vec2(0.0);
    vec3 f = vec3(0.0);
    float octaveSign = 1.0;
    for (int octave = 0; octave < fractalOctaves; octave++) {
        vec4 origin = latticeOffsets[firstOctaveSlot + octave];
        vec3 n0 = SmoothNoise(origin, q, vec2(0.0));
        vec3 n1 = SmoothNoise(origin, q, dx);
        vec3 n2 = SmoothNoise(origin, q, dz);
        g0 += n0.yz;
        g1 += n1.yz;
        g2 += n2.yz;
        f += octaveSign * w * vec3(n0.x, n1.x, n2.x) /
             (1.0 + vec3(dot(g0, g0), dot(g1, g1), dot(g2, g2)));
        octaveSign = -octaveSign;
        w *= 0.42;
        q *= multFractal;
        dx *= multFractal;
        dz *= multFractal;
        cutOff *= fracDistanceMult;
        if (cutOff < dis) {
            break;
        }
    }
    return f;
}

#if QUALITY >= 1
// The cubic-faded noise's value and its derivatives along q.x and q.y, in lattice units.
vec3 smoothNoiseSimpleSlope(vec4 origin, vec2 q) {
    q += origin.zw;
    vec2 ij = floor(q);
    vec2 f = q - ij;
    vec2 s = f * f * (3.0 - 2.0 * f);
    vec2 ds = 6.0 * f * (1.0 - f);
    vec4 n = latticeCell(origin.xy + ij);
    float k1 = n.y - n.x;
    float k2 = n.z - n.x;
    float k3 = n.x - n.y - n.z + n.w;
    return vec3(n.x + k1 * s.x + k2 * s.y + k3 * s.x * s.y, ds.x * (k1 + k3 * s.y),
                ds.y * (k2 + k3 * s.x));
}

// SmoothNoise(origin, q) from one fetch, and the quintic noise's second derivatives (xx, xy,
// yy) in lattice units into curvature: the damping by the summed slope changes with the slope's
// own change.
vec3 smoothNoiseCurved(vec4 origin, vec2 q, out vec3 curvature) {
    q += origin.zw;
    vec2 ij = floor(q);
    vec2 f = q - ij;
    vec2 s = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
    vec2 ds = 30.0 * f * f * (f * (f - 2.0) + 1.0);
    vec2 dds = 60.0 * f * (f * (2.0 * f - 3.0) + 1.0);
    vec4 n = latticeCell(origin.xy + ij);
    float k1 = n.y - n.x;
    float k2 = n.z - n.x;
    float k3 = n.x - n.y - n.z + n.w;
    vec2 slopeFactor = vec2(k1, k2) + k3 * s.yx;
    curvature = vec3(dds.x * slopeFactor.x, ds.x * ds.y * k3, dds.y * slopeFactor.y);
    return vec3(n.x + k1 * s.x + k2 * s.y + k3 * s.x * s.y, ds * slopeFactor);
}

// The designed Terrain's three heights, at local and a step p along +x and along -z, from one
// sample per octave where the step is a small part of the octave's lattice cell: there the two
// neighbours' values and slopes follow from the sample's derivatives to first order. Finer
// octaves, where the step is not small, take the three samples as the designed form does.
// octaveDis stands for dis in the octaves' cut-off.
// The step, in the octave's lattice units, below which an octave is taken to first order; at
// the lowest level every octave is.
#if QUALITY >= 3
const float firstOrderSpan = 1.0e9;
#else
const float firstOrderSpan = 0.05;
#endif

vec3 terrainFirstOrder(vec2 local, float p, float octaveDis, out float m) {
    vec2 q = local * 0.04;
    vec3 amplitude = smoothNoiseSimpleSlope(latticeOffsets[amplitudeSlot], q * 0.25);
    float step = p * 0.04; // lattice units of this octave
    vec3 a = amplitude.x + vec3(0.0, step * 0.25 * amplitude.y, -step * 0.25 * amplitude.z);
    a = a * 0.8 + 0.2;
    a = a * a;
    m = a.z;
    vec3 w = 33.0 * a;
    float cutOff = 1542000.0;
    vec2 g0 = vec2(0.0), g1 = vec2(0.0), g2 = vec2(0.0);
    vec3 f = vec3(0.0);
    float octaveSign = 1.0;
    int octave = 0;
    bool done = false;
    for (; octave < fractalOctaves; octave++) {
        if (step >= firstOrderSpan) {
            break;
        }
        vec4 origin = latticeOffsets[firstOctaveSlot + octave];
        vec3 c;
        vec3 n = smoothNoiseCurved(origin, q, c);
        c *= step;
        g0 += n.yz;
        g1 += n.yz + c.xy;
        g2 += n.yz - c.yz;
        vec3 values = n.x + vec3(0.0, step * n.y, -step * n.z);
        f += octaveSign * w * values / (1.0 + vec3(dot(g0, g0), dot(g1, g1), dot(g2, g2)));
        octaveSign = -octaveSign;
        w *= 0.42;
        q *= multFractal;
        step *= multFractal;
        cutOff *= fracDistanceMult;
        if (cutOff < octaveDis) {
            done = true;
            break;
        }
    }
    vec2 dx = vec2(p, 0.0) * 0.04;
    vec2 dz = vec2(0.0, -p) * 0.04;
    for (int k = 0; k < octave; k++) {
        dx *= multFractal;
        dz *= multFractal;
    }
    for (; octave < fractalOctaves && !done; octave++) {
        vec4 origin = latticeOffsets[firstOctaveSlot + octave];
        vec3 n0 = SmoothNoise(origin, q, vec2(0.0));
        vec3 n1 = SmoothNoise(origin, q, dx);
        vec3 n2 = SmoothNoise(origin, q, dz);
        g0 += n0.yz;
        g1 += n1.yz;
        g2 += n2.yz;
        f += octaveSign * w * vec3(n0.x, n1.x, n2.x) /
             (1.0 + vec3(dot(g0, g0), dot(g1, g1), dot(g2, g2)));
        octaveSign = -octaveSign;
        w *= 0.42;
        q *= multFractal;
        dx *= multFractal;
        dz *= multFractal;
        cutOff *= fracDistanceMult;
        if (cutOff < octaveDis) {
            break;
        }
    }
    return f;
}
#endif

#if QUALITY >= 3
// Squared distance the cut-off sees at least: at most eight octaves (the ninth's threshold
// is 1542000 * 0.4^8 = 1011).
const float lowestOctaveDis = 1100.0;
#endif

#if QUALITY >= 2
// The share of the colour that the height fog takes at squared distance dis along rd, as
// applyFog forms it: octaves finer than that share leaves visible are not summed.
float fogShare(float dis, vec3 o, vec3 rd) {
    float density = 0.015 * exp(-o.y * 0.15);
    float a = rd.y != 0.0 ? density * (1.0 - exp(-dis * rd.y * 0.0015)) / rd.y
                          : density * 0.0015 * dis;
    a = clamp(a, 0.0, 1.0);
    return clamp(a + exp(-(fogEndDistanceSq - dis) * 0.00005), 0.0, 1.0);
}
#endif

#ifdef DAYLIGHT
// The clouds' density along rd on the plane y = 2500, sampled a tenth of the way there so they
// drift slowly with the camera: 0 where there are none. The cover moves the threshold and the
// density's gain. o is grid-local in x and z.
float cloudDensity(vec3 rd, vec3 o) {
    if (rd.y <= 0.05) {
        return 0.0;
    }
    float v = (2500.0 - o.y) / rd.y;
    vec3 c = (o + rd * v * 0.1) * 0.01;
    float a = SmoothNoiseSimple(surfaceOffsets[cloudCoverageSlot], c.xz * 0.06) * 1.5 + 0.2; // coverage
    a += cloudCover.x;
    float f = 0.0;
    float w = 1.0;
    vec2 q = c.xz;
    for (int octave = 0; octave < CLOUD_OCTAVES; octave++) {
        f += w * SmoothNoiseSimple(surfaceOffsets[firstCloudSlot + octave], q);
        w *= 0.52;
        q *= 3.8;
    }
    return max(f - a, 0.0) * 0.25 * cloudCover.y;
}

// The sky behind clouds of density d. Only a closing cover passes 1, and there the thicker
// cloud is greyer underneath: an overcast sky still shows its clouds.
vec3 underClouds(vec3 sky, float d) {
    return mix(sky, cloudColour * (1.0 - 0.4 * clamp(d - 1.0, 0.0, 1.0)), min(d, 1.0));
}

vec3 getClouds(vec3 rd, vec3 sky, vec3 o) {
    return underClouds(sky, cloudDensity(rd, o));
}

vec3 getSky(vec3 rd, vec3 o) {
    // A cloud hides the lights behind it (the discs, the stars) far more than it dims the sky:
    // even a thin one puts the stars out.
    float d = cloudDensity(rd, o);
    return underClouds(daylightSky(rd, exp(-12.0 * d)), d);
}

// getSky already holds the clouds; laying them on again whitens them for the reflection.
vec3 getSkyRefection(vec3 rd, vec3 o) {
    float d = cloudDensity(rd, o);
    return underClouds(underClouds(daylightSky(rd, 0.0), d), d) * vec3(0.7, 0.7, 0.75);
}
#else
// Clouds on the plane y = 2500, sampled a tenth of the way there so they drift slowly with
// the camera. o is grid-local in x and z.
vec3 getClouds(vec3 rd, vec3 sky, vec3 o) {
    if (rd.y <= 0.05) {
        return sky;
    }
    float v = (2500.0 - o.y) / rd.y;
    vec3 c = (o + rd * v * 0.1) * 0.01;
    float a = SmoothNoiseSimple(surfaceOffsets[cloudCoverageSlot], c.xz * 0.06) * 1.5 + 0.2; // coverage
    float f = 0.0;
    float w = 1.0;
    vec2 q = c.xz;
    for (int octave = 0; octave < CLOUD_OCTAVES; octave++) {
        f += w * SmoothNoiseSimple(surfaceOffsets[firstCloudSlot + octave], q);
        w *= 0.52;
        q *= 3.8;
    }
    if (f > a) {
        return mix(sky, vec3(1.0), clamp((f - a) * 0.25, 0.0, 1.0));
    }
    return sky;
}

vec3 getSky(vec3 rd, vec3 o) {
    float s = max(dot(rd, light), 0.0);
    float v = 1.0 - max(rd.y, 0.0);
    v = v * v * v;
    vec3 sky = vec3(0.4 * v + 0.38, 0.4 * v + 0.5, 0.3 * v + 0.7) * sqrt(light.y);
    sky += vec3(0.45, 0.4, 0.3) * pow(s, 4.0);
    sky = mix(sky, vec3(1.0, 0.95, 0.9), pow(s, 250.0));
    return getClouds(rd, sky, o);
}

// getSky already holds the clouds; laying them on again whitens them for the reflection.
vec3 getSkyRefection(vec3 rd, vec3 o) {
    return getClouds(rd, getSky(rd, o), o) * vec3(0.7, 0.7, 0.75);
}
#endif

// Height fog, thinner as the camera climbs, plus a fade to the sky that is complete at
// fogEndDistanceSq, hiding the edge of the patch grid.
vec3 applyFog(vec3 rgb, float dis, vec3 o, vec3 rd) {
    float density = 0.015 * exp(-o.y * 0.15);
#ifdef DAYLIGHT
    density *= fogDensity;
#endif
    float a;
    if (rd.y != 0.0) {
        a = density * (1.0 - exp(-dis * rd.y * 0.0015)) / rd.y;
    } else {
        a = density * 0.0015 * dis; // the limit as rd.y goes to 0, instead of 0 / 0
    }
    a = clamp(a, 0.0, 1.0);
    a = clamp(a + exp(-(fogEndDistanceSq - dis) * 0.00005), 0.0, 1.0);
#ifdef DAYLIGHT
    vec3 sky;
    if (rd.y > 0.0) {
        sky = getClouds(rd, daylightSky(rd, 0.0), o);
    } else {
        sky = horizonSkyAt(dot(rd, light));
    }
    return mix(rgb, sky, a);
#endif
    return mix(rgb, getSky(rd, o), a);
}

vec3 shadeTerrain(vec3 pos) {
    vec3 loc = pos - cameraPos;
    float dis = dot(loc, loc); // squared: the cut-off, the normal's step and the fog take it so
#ifdef DAYLIGHT
    vec3 deepWater = deepWaterColour();
#else
    vec3 deepWater = vec3(0.0, 0.05, 0.0);
#endif
    vec3 mat = deepWater;

    // Deep points are fully covered by the water's depth tint: no land shading for them.
    bool land = pixelClass == anyClass ? pos.y > -0.8
                                       : pixelClass == landClass || pixelClass == shoreClass;
    if (land) {
#if QUALITY >= 1
        float octaveDis = dis;
#if QUALITY >= 2
        // An octave's share of the colour is what the fog leaves clear: the cut-off sees the
        // distance grown by 1 / clear^2, one octave fewer each time clear falls by 1.6.
        float clear = 1.0 - fogShare(dis, cameraPos, normalize(loc));
        octaveDis = dis / max(clear * clear, 0.0001);
#endif
#if QUALITY >= 3
        octaveDis = max(octaveDis, lowestOctaveDis);
#endif
        float p = clamp(dis * 0.576 / resolution.x, 0.0001, 0.001);
        float m;
        vec3 h = terrainFirstOrder(pos.xz, p, octaveDis, m);
        vec3 nor = normalize(vec3(h.x - h.y, p, h.z - h.x));
#else
        // Finite-difference step, world units: finer only within a unit or two of the camera.
        float p = clamp(dis * 0.576 / resolution.x, 0.0001, 0.001);
        float m;
        vec3 h = Terrain(pos.xz, p, dis, m);
        float h0 = h.x, h1 = h.y, h2 = h.z;
        // Cross product of the edges (-p, h0 - h1, 0) and (0, h0 - h2, p).
        vec3 nor = normalize(vec3(h0 - h1, p, h2 - h0));
#endif
        float l = clamp(dot(light, nor), 0.0, 1.0);

        float e = clamp(SmoothNoiseSimple(surfaceOffsets[earthSlot], vec2(pos.x, pos.z) * 0.05), 0.0,
                        1.0) * 0.8 + 0.1;
        mat = vec3(0.7, 0.58, 0.4) * e;
        if (nor.y < 0.6) {
            // Rock is brighter where the terrain's amplitude m is high.
            float v = clamp((0.6 - nor.y) * 6.2, 0.0, 1.0);
            mat = mix(mat, vec3(0.6, 0.55, 0.55) * m + vec3(0.15, 0.12, 0.12), v);
        }
        if (pos.y < 7.35 && nor.y > 0.8) {
            float t = clamp(SmoothNoiseSimple(surfaceOffsets[grassSlot], vec2(pos.x, pos.z) * 0.085) * 1.35,
                            0.1, 0.9);
            vec3 grass = mix(vec3(0.4, 0.3, 0.2), vec3(0.1, 0.16 * t, 0.0), t);
            mat = mix(mat, grass, clamp(nor.y * (7.35 - pos.y) * 0.5, 0.0, 1.0));
        }
#ifdef DAYLIGHT
        float moonLit = clamp(dot(moonDirection, nor), 0.0, 1.0);
        mat = mat * (sunLight * l + moonLight * moonLit + skyLightOn(nor));
#else
        mat = mat * 0.88 * l + 0.12;
#endif
        // After the light: snow is not darkened by it (by day; the daylight's snow takes the
        // light's colour and strength, not its angle).
        if (pos.y > 16.0 && nor.y > 0.4) {
            vec3 snow = nor.y > 0.6 ? vec3(1.0) : vec3(0.7, 0.9, 1.0);
#ifdef DAYLIGHT
            snow *= sunLight + moonLight + ambientLight;
#endif
            mat = mix(mat, snow, clamp(nor.y * (pos.y - 16.0) * 0.15, 0.0, 1.0));
        }
    }

    // Water starts at -0.1, below the plane y = 0 it is drawn on.
    bool water = pixelClass == anyClass ? pos.y <= -0.1
                                        : pixelClass == shoreClass || pixelClass == deepClass;
    if (water) {
        vec3 r = normalize(-loc);
        float k = (-pos.y + 0.8) * 0.7;
        // Where the ray from the camera to pos crosses y = 0; the camera is always above it.
        vec3 W = pos - r * (pos.y / r.y);
        loc = W - cameraPos;
        dis = dot(loc, loc);
        r = normalize(loc);

        // The time terms are in the offsets: the CPU adds them in double.
        float s = SmoothNoiseSimple(surfaceOffsets[firstRippleSlot], vec2(W.x * 16.0, W.z * 15.0)) +
                  SmoothNoiseSimple(surfaceOffsets[firstRippleSlot + 1], vec2(W.x * 17.0, W.z * 19.0)) +
                  SmoothNoiseSimple(surfaceOffsets[firstRippleSlot + 2], vec2(W.x * 33.0, W.z * 35.0));
        vec3 N = normalize(vec3(-s, 25.0, s));
        vec3 R = r - 2.0 * dot(r, N) * N;
        vec3 C = getSkyRefection(R, W);

        k = min(k, 1.0);
        mat = mix(mat, deepWater, k);

        // Shore term: shallow water and slow swells reflect more.
        float a = 6.5 - clamp(-(pos.y + 0.1) * 43.5, 0.0, 5.0);
        vec2 phase = surfaceOffsets[shorePhaseSlot].xy;
        a *= SmoothNoiseSimple(surfaceOffsets[shoreSlot], vec2(W.x * 0.2 - cos(phase.x + W.z * 0.2),
                                                        sin(phase.y + W.x * 0.2) + W.z * 0.2));
#if QUALITY < 3
        // So fine that it is mostly noise per pixel: the lowest level leaves it out.
        a -= SmoothNoiseSimple(surfaceOffsets[sparkleSlot], vec2(W.x * 374.4, W.z * 354.4));
#endif
        a -= SmoothNoiseSimple(surfaceOffsets[shoreRippleSlot], vec2(W.x * 74.4, W.z * 74.4));
        float q = 0.5 - clamp(a, 0.1, 0.4) * 0.42;
        mat += max(C - 0.1, 0.0) * q;

        float b = max(dot(R, light), 0.0);
#ifdef DAYLIGHT
        mat += sunLight * 1.1 * clamp(pow(b, 150.0), 0.0, 0.85) * 0.5;
#else
        mat += vec3(1.0, 0.9, 0.7) * clamp(pow(b, 150.0), 0.0, 0.85) * 0.5;
#endif
    }

    return applyFog(mat, dis, cameraPos, normalize(loc));
}

#ifdef CLASSIFY
// Marks pixel classes in the stencil buffer, 0 sky, 1 land, 2 shore, 3 deep water, by the same
// comparisons as below, one bit a draw: this draw keeps the pixels whose class has classBit
// (1 or 2) set, and the stencil write mask lets it set only that bit.
uniform float classBit;

void main() {
    vec4 deferredPos = texture2D(positionsTex, gl_TexCoord[0].st);
    float pixelClass = 0.0;
    if (deferredPos.w > 0.0) {
        pixelClass = deferredPos.y > -0.1 ? 1.0 : (deferredPos.y > -0.8 ? 2.0 : 3.0);
    }
    if (mod(floor(pixelClass / classBit), 2.0) != 1.0) {
        discard;
    }
    gl_FragColor = vec4(0.0);
}
#else
void main() {
    vec4 deferredPos = texture2D(positionsTex, gl_TexCoord[0].st);
    vec3 colour;
    bool terrain = pixelClass == anyClass ? deferredPos.w > 0.0 : pixelClass != skyClass;
    if (terrain) {
        colour = shadeTerrain(deferredPos.xyz);
    } else {
        // The view ray of this pixel. The row-vector product applies the transpose of the
        // camera rotation, its inverse: camera space to world space.
        vec2 ndc = 2.0 * gl_FragCoord.xy / resolution - 1.0;
        vec3 d = vec3(ndc.x * aspectRatio, ndc.y, tanFOV);
        vec3 rd = normalize((vec4(d, 0.0) * cameraMatrix).xyz);
        colour = getSky(rd, cameraPos); // no fog on the sky
    }
    gl_FragColor = vec4(colour, 1.0);
}
#endif
