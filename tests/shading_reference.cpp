// shading_reference.cpp: the shading and terrain stages evaluated on the CPU in single
// precision, written from the algorithm's description rather than from the shader texts.
#include "tests/shading_reference.h"

#include <algorithm>
#include <cmath>

#include "terrain/noise.h"

namespace {

// Mesa stores the unsized GL_RGBA lattice texture as 8-bit unorm: each float v becomes the
// byte round(v * 255) and is read back as byte / 255. v * 255 is exact in a float for every
// k / 32768, and the only tie (v = 0.5, 127.5) rounds to 128 under either tie rule.
Vec4 quantisedLattice[latticeSize * latticeSize];

float unorm8(float v) {
    return std::round(v * 255.0f) / 255.0f;
}

Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
Vec3 operator*(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The vector must be non-zero, since a zero length makes the factor 1/0.
Vec3 normalize(Vec3 v) {
    return v * (1.0f / std::sqrt(dot(v, v)));
}
Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float clampf(float x, float lo, float hi) {
    return std::min(std::max(x, lo), hi);
}
// GLSL's mix: a * (1 - t) + b * t.
Vec3 mix(Vec3 a, Vec3 b, float t) {
    return a * (1.0f - t) + b * t;
}

// Each component is ±0.3 / sqrt(0.27) ≈ ±0.577, so sqrt(sunDirection.y) ≈ 0.760 scales the whole
// sky in getSky.
const Vec3 sunDirection = normalize({0.3f, 0.3f, -0.3f});
const Vec3 deepWater{0.0f, 0.05f, 0.0f};

} // namespace

namespace reference {

// quantisedLattice holds only zeros until this runs, so call it before any noise below is
// evaluated. RenderTest does this once in SetUpTestSuite.
void quantiseLattice() {
    for (int cell = 0; cell < latticeSize * latticeSize; ++cell) {
        const Vec4& v = NoiseLattice[cell];
        quantisedLattice[cell] = {unorm8(v.x), unorm8(v.y), unorm8(v.z), unorm8(v.w)};
    }
}

// The double modulo brings negative indices into range. For i = -1, -1 % latticeSize is -1, and
// adding latticeSize gives latticeSize - 1. i picks the column and j the row.
Vec4 latticeCell(float i, float j) {
    // Whole numbers below 2^24, so the conversion is exact; wrapped like GL_REPEAT.
    long column = ((long(i) % latticeSize) + latticeSize) % latticeSize;
    long row = ((long(j) % latticeSize) + latticeSize) % latticeSize;
    return quantisedLattice[column + latticeSize * row];
}

// One texel holds all four corners of the cell: x and y on the lower edge, z and w on the upper. A
// single fetch is therefore enough, and the corners are blended bilinearly with the cubic fade
// 3u^2 - 2u^3.
float SmoothNoiseSimple(Vec2 q) {
    float i = std::floor(q.x), j = std::floor(q.y);
    float u = q.x - i, v = q.y - j;
    float fadeU = u * u * (3.0f - 2.0f * u);
    float fadeV = v * v * (3.0f - 2.0f * v);
    Vec4 n = latticeCell(i, j);
    float bottom = n.x + (n.y - n.x) * fadeU;
    float top = n.z + (n.w - n.z) * fadeU;
    return bottom + (top - bottom) * fadeV;
}

// Returns the value and its derivatives along q.x and q.y. fade is 6u^5 - 15u^4 + 10u^3, and slope
// is its derivative 30u^2(u - 1)^2, which is zero at u = 0 and u = 1. k0 to k3 are the bilinear
// corners expanded into a polynomial in the two fades.
Vec3 SmoothNoise(Vec2 q) {
    float i = std::floor(q.x), j = std::floor(q.y);
    float u = q.x - i, v = q.y - j;
    float slopeU = 30.0f * u * u * (u * (u - 2.0f) + 1.0f);
    float slopeV = 30.0f * v * v * (v * (v - 2.0f) + 1.0f);
    float fadeU = u * u * u * (u * (6.0f * u - 15.0f) + 10.0f);
    float fadeV = v * v * v * (v * (6.0f * v - 15.0f) + 10.0f);
    Vec4 n = latticeCell(i, j);
    float k0 = n.x;
    float k1 = n.y - n.x;
    float k2 = n.z - n.x;
    float k3 = n.x - n.y - n.z + n.w;
    return {k0 + k1 * fadeU + k2 * fadeV + k3 * fadeU * fadeV, slopeU * (k1 + k3 * fadeV),
            slopeV * (k2 + k3 * fadeU)};
}

// Both forms: octaves alternate in sign, each damped by the slope summed so far including
// its own. maxOctaves 5 with dis 0 never reaches the cut-off (1542000 * 0.4^5 > 0).
static float fractal(Vec2 q, int maxOctaves, float dis, float* amplitude) {
    // m is the same noise at a quarter of the frequency, scaled by 0.8, raised by 0.2 and squared.
    // It sets the first octave's weight, and the amplitude pointer receives it.
    float m = SmoothNoiseSimple({q.x * 0.25f, q.y * 0.25f}) * 0.8f + 0.2f;
    m = m * m;
    float weight = 33.0f * m;
    float cutOff = 1542000.0f;
    float slopeX = 0.0f, slopeZ = 0.0f;
    float height = 0.0f;
    float sign = 1.0f;
    for (int octave = 0; octave < maxOctaves; ++octave) {
        Vec3 n = SmoothNoise(q);
        slopeX += n.y;
        slopeZ += n.z;
        // Dividing by 1 plus the squared slope summed so far shrinks detail on steep ground. The
        // weights fall as 33m, 13.86m, 5.82m and so on.
        height += sign * weight * n.x / (1.0f + slopeX * slopeX + slopeZ * slopeZ);
        sign = -sign;
        weight *= 0.42f;
        q = {q.x * multFractal, q.y * multFractal};
        // At least one octave always runs, and nearer points get more. For example, dis = 100000
        // stops after the third, because 1542000 * 0.4^3 = 98688 < 100000.
        cutOff *= 0.4f;
        if (cutOff < dis) break;
    }
    if (amplitude) *amplitude = m;
    return height;
}

// Vertex-stage height with five octaves; referenceVertexHeight samples it.
float Terrain(Vec2 q) {
    return fractal(q, 5, 0.0f, nullptr);
}

// Fragment-stage height with up to twelve octaves, fewer as dis grows; landNormal takes its three
// samples from it.
float Terrain(Vec2 q, float dis, float* m) {
    return fractal(q, 12, dis, m);
}

// toLayer is the distance along rd to the plane y = 2500. The point a tenth of that far, scaled by
// 0.01, feeds four octaves with weights 1, 0.52, 0.27 and 0.14. Where their sum passes the
// noise-varying threshold, the sky is blended toward white by a quarter of the excess.
Vec3 getClouds(Vec3 rd, Vec3 sky, Vec3 o) {
    if (rd.y <= 0.05f) return sky;
    float toLayer = (2500.0f - o.y) / rd.y;
    Vec3 c = (o + rd * toLayer * 0.1f) * 0.01f;
    float threshold = SmoothNoiseSimple({c.x * 0.06f, c.z * 0.06f}) * 1.5f + 0.2f;
    float density = 0.0f;
    float weight = 1.0f;
    Vec2 q{c.x, c.z};
    for (int octave = 0; octave < 4; ++octave) {
        density += weight * SmoothNoiseSimple(q);
        weight *= 0.52f;
        q = {q.x * 3.8f, q.y * 3.8f};
    }
    if (density <= threshold) return sky;
    return mix(sky, {1.0f, 1.0f, 1.0f}, clampf((density - threshold) * 0.25f, 0.0f, 1.0f));
}

// v is 1 at and below the horizon and 0 straight up, so the base runs from about (0.593, 0.684,
// 0.760) down to (0.289, 0.380, 0.532). pow(sun, 4) adds a wide glow and pow(sun, 250) a tight
// disc.
Vec3 getSky(Vec3 rd, Vec3 o) {
    float sun = std::max(dot(rd, sunDirection), 0.0f);
    float v = 1.0f - std::max(rd.y, 0.0f);
    v = v * v * v;
    Vec3 sky = Vec3{0.4f * v + 0.38f, 0.4f * v + 0.5f, 0.3f * v + 0.7f} * std::sqrt(sunDirection.y);
    sky = sky + Vec3{0.45f, 0.4f, 0.3f} * std::pow(sun, 4.0f);
    sky = mix(sky, {1.0f, 0.95f, 0.9f}, std::pow(sun, 250.0f));
    return getClouds(rd, sky, o);
}

// Sky seen in the water, dimmed by (0.7, 0.7, 0.75); referenceTerrainColour looks it up along the
// reflected ray.
Vec3 getSkyRefection(Vec3 rd, Vec3 o) {
    return getClouds(rd, getSky(rd, o), o) * Vec3{0.7f, 0.7f, 0.75f};
}

// dis is the squared distance, as the callers pass it. The second term reaches 1, meaning full
// sky, at dis = 64030 (about 253 units). At dis = 0 it is still exp(-3.2) ≈ 0.04.
Vec3 applyFog(Vec3 rgb, float dis, Vec3 o, Vec3 rd) {
    float base = 0.015f * std::exp(-o.y * 0.15f);
    // At rd.y = 0 the quotient is 0 / 0; its limit is base * 0.0015 * dis.
    float a = rd.y == 0.0f ? base * 0.0015f * dis
                           : base * (1.0f - std::exp(-dis * rd.y * 0.0015f)) / rd.y;
    a = clampf(a, 0.0f, 1.0f);
    a = clampf(a + std::exp(-(64030.0f - dis) * 0.00005f), 0.0f, 1.0f);
    return mix(rgb, getSky(rd, o), a);
}

} // namespace reference

// Class 0 keeps the plain height. Other classes blend toward the mean of two neighbours s away on
// the coarser ring's edge: class 1 along the diagonal from (-s, +s) to (+s, -s), class 2 along x
// and class 4 along z. At t = 1 the height is that edge's midpoint.
float referenceVertexHeight(Vec2 local, float attrib, Vec4 fragVars, Vec3 cameraInt,
                            Vec3 cameraFrac) {
    float worldX = local.x + cameraInt.x;
    float worldZ = local.y + cameraInt.z;
    auto heightAt = [](float x, float z) { return reference::Terrain({x * 0.04f, z * 0.04f}); };
    float y = heightAt(worldX, worldZ);
    int blendClass = int(attrib);
    if (blendClass == 0) return y;

    float offsetX = local.x + cameraFrac.x;
    float offsetZ = local.y + cameraFrac.z;
    float distX = fragVars.x, distZ = fragVars.y, distMult = fragVars.z, s = fragVars.w;
    float t = 0.0f;
    // t measures how far the camera-relative vertex lies beyond distX or distZ, times distMult;
    // corners use the Euclidean distance past both. For example, distX 10, distMult 0.5 and
    // |offsetX| 11 give t = 0.5.
    if (distX != 0.0f && distZ != 0.0f) {
        float a = std::max(std::fabs(offsetX) - distX, 0.0f);
        float b = std::max(std::fabs(offsetZ) - distZ, 0.0f);
        t = std::sqrt(a * a + b * b) * distMult;
    } else if (distX != 0.0f) {
        t = (std::fabs(offsetX) - distX) * distMult;
    } else if (distZ != 0.0f) {
        t = (std::fabs(offsetZ) - distZ) * distMult;
    }
    t = clampf(t, 0.0f, 1.0f);

    float neighbours;
    if (blendClass & 1) {
        neighbours = heightAt(worldX - s, worldZ + s) + heightAt(worldX + s, worldZ - s);
    } else if (blendClass & 2) {
        neighbours = heightAt(worldX - s, worldZ) + heightAt(worldX + s, worldZ);
    } else if (blendClass & 4) {
        neighbours = heightAt(worldX, worldZ - s) + heightAt(worldX, worldZ + s);
    } else {
        return y;
    }
    return y * (1.0f - t) + neighbours * 0.5f * t;
}

// NDC runs from -1 to 1 across the pixel centres, and x is widened by the aspect. The picture's
// centre gives (0, 0, -1.732) before rotation.
Vec3 referenceViewRay(float fragX, float fragY, int width, int height, const Mat4& cameraMatrix) {
    float aspect = float(width) / float(height);
    // The 30-degree half angle as the perspective forms it; negative: the view looks along -z.
    float tanFOV = -1.0f / std::tan(0.5235988f);
    float ndcX = 2.0f * fragX / float(width) - 1.0f;
    float ndcY = 2.0f * fragY / float(height) - 1.0f;
    Vec3 d{ndcX * aspect, ndcY, tanFOV};
    // Row vector times the rotation: its transpose, which is its inverse.
    auto dotColumn = [&](int j) {
        return d.x * cameraMatrix[4 * j] + d.y * cameraMatrix[4 * j + 1] +
               d.z * cameraMatrix[4 * j + 2];
    };
    return normalize({dotColumn(0), dotColumn(1), dotColumn(2)});
}

Vec3 referenceSkyColour(Vec3 rayDir, Vec3 cameraPos) {
    return reference::getSky(rayDir, cameraPos);
}

// m receives the amplitude weight of the last Terrain call, the one for the z step.
static Vec3 landNormal(Vec3 pos, float dis, float resolutionX, float* m) {
    using reference::Terrain;
    // The difference step in world units grows with the squared distance, up to 0.001.
    float p = clampf(dis * 0.576f / resolutionX, 0.0001f, 0.001f);
    // All three samples share dis, so they take the same octaves and differ only by the step p
    // along +x and -z.
    float h0 = Terrain({pos.x * 0.04f, pos.z * 0.04f}, dis, m);
    float h1 = Terrain({(pos.x + p) * 0.04f, pos.z * 0.04f}, dis, m);
    // The cross product works out to (p(h0 - h1), p^2, p(h2 - h0)): y is always positive, and flat
    // ground gives (0, 1, 0).
    float h2 = Terrain({pos.x * 0.04f, (pos.z - p) * 0.04f}, dis, m);
    // The edges (-p, h0 - h1, 0) and (0, h0 - h2, p); their cross product points up.
    return normalize(cross({-p, h0 - h1, 0.0f}, {0.0f, h0 - h2, p}));
}

Vec3 referenceTerrainNormal(Vec3 pos, Vec3 cameraPos, float resolutionX) {
    Vec3 loc = pos - cameraPos;
    float m;
    return landNormal(pos, dot(loc, loc), resolutionX, &m);
}

Vec3 referenceTerrainColour(Vec3 pos, Vec3 cameraPos, float time, float resolutionX) {
    using namespace reference;
    Vec3 loc = pos - cameraPos;
    float dis = dot(loc, loc);
    Vec3 mat = deepWater;

    // Land shading also runs down to -0.8, below the -0.1 water line, so shallow water starts from
    // the ground colour before the depth blend.
    if (pos.y > -0.8f) {
        float m = 0.0f;
        Vec3 nor = landNormal(pos, dis, resolutionX, &m);
        float diffuse = clampf(dot(sunDirection, nor), 0.0f, 1.0f);

        float earth =
            clampf(SmoothNoiseSimple({pos.x * 0.05f, pos.z * 0.05f}), 0.0f, 1.0f) * 0.8f + 0.1f;
        mat = Vec3{0.7f, 0.58f, 0.4f} * earth;
        if (nor.y < 0.6f) {
            // Rock weighs 0 at nor.y = 0.6 and is full from about 0.44 down; its grey brightens
            // with m.
            float rock = clampf((0.6f - nor.y) * 6.2f, 0.0f, 1.0f);
            mat = mix(mat, {0.6f * m + 0.15f, 0.55f * m + 0.12f, 0.55f * m + 0.12f}, rock);
        }
        if (pos.y < 7.35f && nor.y > 0.8f) {
            float t =
                clampf(SmoothNoiseSimple({pos.x * 0.085f, pos.z * 0.085f}) * 1.35f, 0.1f, 0.9f);
            Vec3 grass = mix({0.4f, 0.3f, 0.2f}, {0.1f, 0.16f * t, 0.0f}, t);
            mat = mix(mat, grass, clampf(nor.y * (7.35f - pos.y) * 0.5f, 0.0f, 1.0f));
        }
        // Lighting happens before the snow is mixed in, so snow keeps full brightness whatever the
        // sun angle.
        mat = mat * (0.88f * diffuse) + Vec3{0.12f, 0.12f, 0.12f};
        if (pos.y > 16.0f && nor.y > 0.4f) {
            Vec3 snow = nor.y > 0.6f ? Vec3{1.0f, 1.0f, 1.0f} : Vec3{0.7f, 0.9f, 1.0f};
            // For example, nor.y 0.9 at height 20 gives a weight of 0.9 * 4 * 0.15 = 0.54. nor.y
            // between 0.4 and 0.6 gets the bluish tint.
            mat = mix(mat, snow, clampf(nor.y * (pos.y - 16.0f) * 0.15f, 0.0f, 1.0f));
        }
    }

    if (pos.y <= -0.1f) {
        Vec3 toCamera = normalize(loc * -1.0f);
        float depth = (-pos.y + 0.8f) * 0.7f;
        // W is where the camera's line through pos meets y = 0. loc and dis are recomputed from W,
        // so reflection and fog use the surface rather than the bottom.
        Vec3 W = pos - toCamera * (pos.y / toCamera.y);
        loc = W - cameraPos;
        dis = dot(loc, loc);
        Vec3 r = normalize(loc);

        float s = SmoothNoiseSimple({W.x * 16.0f + time * 0.67f, W.z * 15.0f - time * 0.5f}) +
                  SmoothNoiseSimple({W.x * 17.0f + time * 0.57f, W.z * 19.0f + time * 0.3f}) +
                  SmoothNoiseSimple({W.x * 33.0f - time * 0.57f, W.z * 35.0f - time * 0.6f});
        Vec3 N = normalize({-s, 25.0f, s});
        // The ripple sum tilts the normal only slightly, since its y is 25. R mirrors r about N,
        // as GLSL's reflect does.
        Vec3 R = r - N * (2.0f * dot(r, N));
        Vec3 C = getSkyRefection(R, W);

        // depth is 0.63 at pos.y = -0.1 and reaches 1 (all deepWater) from about -0.63 down.
        mat = mix(mat, deepWater, std::min(depth, 1.0f));

        // a is 6.5 at the water line and 1.5 from pos.y ≈ -0.215 down. After the clamp to [0.1,
        // 0.4], strength lies between 0.332 and 0.458.
        float a = 6.5f - clampf(-(pos.y + 0.1f) * 43.5f, 0.0f, 5.0f);
        a *= SmoothNoiseSimple({W.x * 0.2f - std::cos(W.z * 0.2f - time * 0.1f) + time * 0.1f,
                                std::sin(W.x * 0.2f) + W.z * 0.2f + time * 0.1f});
        a -= SmoothNoiseSimple({W.x * 374.4f, W.z * 354.4f});
        a -= SmoothNoiseSimple({W.x * 74.4f + time * 0.11f, W.z * 74.4f + time * 0.8f});
        float strength = 0.5f - clampf(a, 0.1f, 0.4f) * 0.42f;
        Vec3 seen{std::max(C.x - 0.1f, 0.0f), std::max(C.y - 0.1f, 0.0f),
                  std::max(C.z - 0.1f, 0.0f)};
        mat = mat + seen * strength;

        float glint = std::max(dot(R, sunDirection), 0.0f);
        // The glint adds at most 0.425 of (1, 0.9, 0.7), and only where R points almost at the
        // sun.
        mat = mat + Vec3{1.0f, 0.9f, 0.7f} * (clampf(std::pow(glint, 150.0f), 0.0f, 0.85f) * 0.5f);
    }

    return applyFog(mat, dis, cameraPos, normalize(loc));
}
