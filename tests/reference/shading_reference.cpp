// shading_reference.cpp: the shading and terrain stages evaluated on the CPU in double
// precision, written from the algorithm's description rather than from the shader texts. The
// float-suffixed constants are the shaders' float values, promoted; everything else is double.
#include "tests/reference/shading_reference.h"

#include <algorithm>
#include <cmath>

#include "render/core/sky_model.h"
#include "terrain/shader_constants.h"
#include "terrain/world.h"

using reference::V2;
using reference::V3;

namespace {

// Mesa stores the unsized GL_RGBA lattice texture as 8-bit unorm: each float v becomes the
// byte round(v * 255) and is read back as byte / 255. v * 255 is exact in a float for every
// k / 32768, and the only tie (v = 0.5, 127.5) rounds to 128 under either tie rule.
Vec4 quantisedLattice[latticeSize * latticeSize];

float unorm8(float v) {
    return std::round(v * 255.0f) / 255.0f;
}

V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator-(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator*(V3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 normalize(V3 v) {
    return v * (1.0 / std::sqrt(dot(v, v)));
}
V3 cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double clampd(double x, double lo, double hi) {
    return std::min(std::max(x, lo), hi);
}
// GLSL's mix: a * (1 - t) + b * t.
V3 mix(V3 a, V3 b, double t) {
    return a * (1.0 - t) + b * t;
}

const V3 sunDirection = normalize({0.3f, 0.3f, -0.3f});
const V3 deepWater{0.0f, 0.05f, 0.0f};

V3 vec(const float v[3]) {
    return {v[0], v[1], v[2]};
}
V3 times(V3 a, V3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
double smoothstepd(double a, double b, double x) {
    double t = clampd((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// The sun's direction: the designed one, or the daylight's.
V3 sunOf(const SkyState* light) {
    return light ? vec(light->sun) : sunDirection;
}

} // namespace

namespace reference {

void quantiseLattice(const World& world) {
    for (int cell = 0; cell < latticeSize * latticeSize; ++cell) {
        const Vec4& v = world.NoiseLattice[cell];
        quantisedLattice[cell] = {unorm8(v.x), unorm8(v.y), unorm8(v.z), unorm8(v.w)};
    }
}

Vec4 latticeCell(double i, double j) {
    // Whole numbers, wrapped like GL_REPEAT; fmod is exact.
    long column = long(i - 256.0 * std::floor(i / 256.0)) % latticeSize;
    long row = long(j - 256.0 * std::floor(j / 256.0)) % latticeSize;
    return quantisedLattice[column + latticeSize * row];
}

double SmoothNoiseSimple(V2 q) {
    double i = std::floor(q.x), j = std::floor(q.y);
    double u = q.x - i, v = q.y - j;
    double fadeU = u * u * (3.0 - 2.0 * u);
    double fadeV = v * v * (3.0 - 2.0 * v);
    Vec4 n = latticeCell(i, j);
    double bottom = n.x + (double(n.y) - n.x) * fadeU;
    double top = n.z + (double(n.w) - n.z) * fadeU;
    return bottom + (top - bottom) * fadeV;
}

V3 SmoothNoise(V2 q) {
    double i = std::floor(q.x), j = std::floor(q.y);
    double u = q.x - i, v = q.y - j;
    double slopeU = 30.0 * u * u * (u * (u - 2.0) + 1.0);
    double slopeV = 30.0 * v * v * (v * (v - 2.0) + 1.0);
    double fadeU = u * u * u * (u * (6.0 * u - 15.0) + 10.0);
    double fadeV = v * v * v * (v * (6.0 * v - 15.0) + 10.0);
    Vec4 n = latticeCell(i, j);
    double k0 = n.x;
    double k1 = double(n.y) - n.x;
    double k2 = double(n.z) - n.x;
    double k3 = double(n.x) - n.y - n.z + n.w;
    return {k0 + k1 * fadeU + k2 * fadeV + k3 * fadeU * fadeV, slopeU * (k1 + k3 * fadeV),
            slopeV * (k2 + k3 * fadeU)};
}

// Both forms: octaves alternate in sign, each damped by the slope summed so far including
// its own. maxOctaves 5 with dis 0 never reaches the cut-off (1542000 * 0.4^5 > 0).
// The cut-off is compared as the shader forms it, in float: a pixel then has the same number
// of octaves in both.
static double fractal(V2 q, int maxOctaves, double dis, double* amplitude) {
    double m = SmoothNoiseSimple({q.x * 0.25, q.y * 0.25}) * 0.8f + 0.2f;
    m = m * m;
    double weight = 33.0 * m;
    float cutOff = 1542000.0f;
    double slopeX = 0.0, slopeZ = 0.0;
    double height = 0.0;
    double sign = 1.0;
    for (int octave = 0; octave < maxOctaves; ++octave) {
        V3 n = SmoothNoise(q);
        slopeX += n.y;
        slopeZ += n.z;
        height += sign * weight * n.x / (1.0 + slopeX * slopeX + slopeZ * slopeZ);
        sign = -sign;
        weight *= 0.42f;
        q = {q.x * multFractal, q.y * multFractal};
        cutOff *= 0.4f;
        if (cutOff < float(dis)) break;
    }
    if (amplitude) *amplitude = m;
    return height;
}

double Terrain(V2 q) {
    return fractal(q, 5, 0.0, nullptr);
}

double Terrain(V2 q, double dis, double* m) {
    return fractal(q, 12, dis, m);
}

// The clouds' density along rd: with a daylight state, the cover moves the threshold and the
// density's gain. 0 where there are none.
static double cloudDensity(V3 rd, V3 o, const SkyState* light, int cloudOctaves) {
    if (rd.y <= 0.05f) return 0.0;
    double toLayer = (2500.0 - o.y) / rd.y;
    V3 c = (o + rd * toLayer * 0.1f) * 0.01f;
    double threshold = SmoothNoiseSimple({c.x * 0.06f, c.z * 0.06f}) * 1.5 + 0.2f;
    if (light) threshold += light->cloudCover[0];
    double density = 0.0;
    double weight = 1.0;
    V2 q{c.x, c.z};
    for (int octave = 0; octave < cloudOctaves; ++octave) {
        density += weight * SmoothNoiseSimple(q);
        weight *= 0.52f;
        q = {q.x * 3.8f, q.y * 3.8f};
    }
    return std::max(density - threshold, 0.0) * 0.25 * (light ? light->cloudCover[1] : 1.0f);
}

// The sky behind clouds of density d: the daylight's thicker clouds (a closing cover's) greyer.
static V3 underClouds(V3 sky, double d, const SkyState* light) {
    if (!light) return mix(sky, {1.0, 1.0, 1.0}, std::min(d, 1.0));
    return mix(sky, vec(light->cloud) * (1.0 - 0.4 * clampd(d - 1.0, 0.0, 1.0)), std::min(d, 1.0));
}

static V3 cloudsOver(V3 rd, V3 sky, V3 o, const SkyState* light, int cloudOctaves) {
    return underClouds(sky, cloudDensity(rd, o, light, cloudOctaves), light);
}

V3 getClouds(V3 rd, V3 sky, V3 o, int cloudOctaves) {
    return cloudsOver(rd, sky, o, nullptr, cloudOctaves);
}

// x / (1 + x), then a gamma of 2.
static V3 toneMapped(V3 rgb) {
    auto tone = [](double c) { return std::sqrt(c / (1.0 + c)); };
    return {tone(rgb.x), tone(rgb.y), tone(rgb.z)};
}

// The sky's table entry at row r and column k, evaluated from the model's coefficients: the
// Perez distribution (1 + A e^(B / cos theta)) (1 + C e^(D gamma) + E cos^2 gamma) of (Y, x, y)
// at sqrt(rd.y) = r / (rows - 1) (cos theta at its floor 0.01) and sin(gamma / 2) = k /
// (columns - 1), to linear sRGB, tinted towards a low sun near the horizon, with the night's
// glow, tone-mapped.
static V3 skyTableEntry(int r, int k, const SkyState& s) {
    const double root = double(r) / (skyTableRows - 1);
    const double h = double(k) / (skyTableColumns - 1);
    const double cosTheta = std::max(root * root, 0.01);
    const double cosGamma = 1.0 - 2.0 * h * h;
    double Yxy[3];
    for (int c = 0; c < 3; c++) {
        auto p = [&](int i) { return double(s.perez[i][c]); };
        Yxy[c] = s.zenithScale[c] * (1.0 + p(0) * std::exp(p(1) / cosTheta)) *
                 (1.0 + p(2) * std::exp(p(3) * std::acos(cosGamma)) + p(4) * cosGamma * cosGamma);
    }
    const double Y = Yxy[0], x = Yxy[1], y = Yxy[2];
    const double X = x / y * Y, Z = (1.0 - x - y) / y * Y;
    V3 rgb{3.2406 * X - 1.5372 * Y - 0.4986 * Z, -0.9689 * X + 1.8758 * Y + 0.0415 * Z,
           0.0557 * X - 0.2040 * Y + 1.0570 * Z};
    rgb = {std::max(rgb.x, 0.0), std::max(rgb.y, 0.0), std::max(rgb.z, 0.0)};
    const double v = 1.0 - root * root;
    const double toward = v * v * v * (0.5 + 0.5 * cosGamma);
    const V3 toned =
        toneMapped(times(rgb, mix({1.0, 1.0, 1.0}, vec(s.horizonTint), toward)) + vec(s.nightSky));
    auto stored = [](double c) { return std::round(c * 255.0) / 255.0; }; // 8 bits a channel
    return {stored(toned.x), stored(toned.y), stored(toned.z)};
}

// The table between its entries, bilinearly, as a texture filter takes it.
static V3 skyFromTable(double root, double cosGamma, const SkyState& s) {
    const double u = std::sqrt(std::max(0.5 - 0.5 * cosGamma, 0.0)) * (skyTableColumns - 1);
    const double w = root * (skyTableRows - 1);
    const int k = std::min(int(u), skyTableColumns - 2), r = std::min(int(w), skyTableRows - 2);
    const double fu = u - k, fw = w - r;
    return mix(mix(skyTableEntry(r, k, s), skyTableEntry(r, k + 1, s), fu),
               mix(skyTableEntry(r + 1, k, s), skyTableEntry(r + 1, k + 1, s), fu), fw);
}

V3 daylightSky(V3 rd, const SkyState& s, double lights) {
    const double cosGamma = clampd(dot(rd, vec(s.sun)), -1.0, 1.0);
    V3 sky = skyFromTable(std::sqrt(std::max(rd.y, 0.0)), cosGamma, s);
    if (lights < 0.001) return sky;
    const double outer = 0.99996916f, inner = 0.99998629f;
    V3 glow = vec(s.sunDisc) * smoothstepd(outer, inner, cosGamma) +
              vec(s.moonDisc) * smoothstepd(outer, inner, dot(rd, vec(s.moon)));
    if (rd.y > 0.0) {
        const double k = 400.0 / (rd.y + 0.2f);
        Vec4 cell = latticeCell(std::floor(rd.x * k), std::floor(rd.z * k));
        if (cell.x >= 0.998f) glow = glow + V3{1.0, 1.0, 1.0} * (double(s.starLevel) * cell.y);
    }
    glow = glow * lights;
    if (glow.x + glow.y + glow.z <= 0.0) return sky;
    // The lights add before the tone curve: back through it, add, and on again.
    auto untoned = [](double c) {
        const double t = std::min(c * c, 0.99999);
        return t / (1.0 - t);
    };
    return toneMapped(V3{untoned(sky.x), untoned(sky.y), untoned(sky.z)} + glow);
}

static V3 skyAlong(V3 rd, V3 o, const SkyState* light, int cloudOctaves);

V3 getSky(V3 rd, V3 o, int cloudOctaves) {
    return skyAlong(rd, o, nullptr, cloudOctaves);
}

static V3 skyAlong(V3 rd, V3 o, const SkyState* light, int cloudOctaves) {
    if (light) {
        // A cloud hides the lights behind it far more than it dims the sky.
        const double d = cloudDensity(rd, o, light, cloudOctaves);
        return underClouds(daylightSky(rd, *light, std::exp(-12.0 * d)), d, light);
    }
    double sun = std::max(dot(rd, sunDirection), 0.0);
    double v = 1.0 - std::max(rd.y, 0.0);
    v = v * v * v;
    V3 sky = V3{0.4f * v + 0.38f, 0.4f * v + 0.5f, 0.3f * v + 0.7f} * std::sqrt(sunDirection.y);
    sky = sky + V3{0.45f, 0.4f, 0.3f} * std::pow(sun, 4.0);
    sky = mix(sky, {1.0, 0.95f, 0.9f}, std::pow(sun, 250.0));
    return getClouds(rd, sky, o, cloudOctaves);
}

static V3 reflectedSky(V3 rd, V3 o, const SkyState* light, int cloudOctaves) {
    // The daylight's water reflects no discs and no stars.
    V3 sky = light ? cloudsOver(rd, daylightSky(rd, *light, 0.0), o, light, cloudOctaves)
                   : skyAlong(rd, o, light, cloudOctaves);
    V3 c = cloudsOver(rd, sky, o, light, cloudOctaves);
    return {c.x * 0.7f, c.y * 0.7f, c.z * 0.75};
}

V3 getSkyRefection(V3 rd, V3 o, int cloudOctaves) {
    return reflectedSky(rd, o, nullptr, cloudOctaves);
}

// The share of the sky's colour the fog gives a point: the designed fog, or the daylight's
// density.
static double fogSky(double dis, V3 o, V3 rd, const SkyState* light) {
    double base = 0.015f * std::exp(-o.y * 0.15f);
    if (light) base *= light->fogDensity;
    // At rd.y = 0 the quotient is 0 / 0; its limit is base * 0.0015 * dis.
    double a =
        rd.y == 0.0 ? base * 0.0015f * dis : base * (1.0 - std::exp(-dis * rd.y * 0.0015f)) / rd.y;
    a = clampd(a, 0.0, 1.0);
    return clampd(a + std::exp(-(64030.0 - dis) * 0.00005f), 0.0, 1.0);
}

double fogShare(double dis, V3 o, V3 rd) {
    return fogSky(dis, o, rd, nullptr);
}

static V3 fogged(V3 rgb, double dis, V3 o, V3 rd, const SkyState* light, int cloudOctaves) {
    const double a = fogSky(dis, o, rd, light);
    // The daylight's fog shows no discs and no stars; at and below the horizon it takes the
    // table's first row, by the angle from the sun.
    if (light && rd.y <= 0.0)
        return mix(rgb, skyFromTable(0.0, clampd(dot(rd, sunOf(light)), -1.0, 1.0), *light), a);
    if (light)
        return mix(rgb, cloudsOver(rd, daylightSky(rd, *light, 0.0), o, light, cloudOctaves), a);
    return mix(rgb, skyAlong(rd, o, light, cloudOctaves), a);
}

V3 applyFog(V3 rgb, double dis, V3 o, V3 rd, int cloudOctaves) {
    return fogged(rgb, dis, o, rd, nullptr, cloudOctaves);
}

} // namespace reference

double referenceVertexHeight(Vec2 local, float attrib, Vec4 fragVars, V2 gridOrigin,
                             Vec3 cameraFrac) {
    double worldX = gridOrigin.x + local.x;
    double worldZ = gridOrigin.y + local.y;
    auto heightAt = [](double x, double z) { return reference::Terrain({x * 0.04f, z * 0.04f}); };
    double y = heightAt(worldX, worldZ);
    int blendClass = int(attrib);
    if (blendClass == 0) return y;

    // The blend weight depends only on small grid-local numbers; the stage forms it in float.
    float offsetX = local.x + cameraFrac.x;
    float offsetZ = local.y + cameraFrac.z;
    float distX = fragVars.x, distZ = fragVars.y, distMult = fragVars.z, s = fragVars.w;
    float t = 0.0f;
    if (distX != 0.0f && distZ != 0.0f) {
        float a = std::max(std::fabs(offsetX) - distX, 0.0f);
        float b = std::max(std::fabs(offsetZ) - distZ, 0.0f);
        t = std::sqrt(a * a + b * b) * distMult;
    } else if (distX != 0.0f) {
        t = (std::fabs(offsetX) - distX) * distMult;
    } else if (distZ != 0.0f) {
        t = (std::fabs(offsetZ) - distZ) * distMult;
    }
    t = std::clamp(t, 0.0f, 1.0f);

    double neighbours;
    if (blendClass & 1) {
        neighbours = heightAt(worldX - s, worldZ + s) + heightAt(worldX + s, worldZ - s);
    } else if (blendClass & 2) {
        neighbours = heightAt(worldX - s, worldZ) + heightAt(worldX + s, worldZ);
    } else if (blendClass & 4) {
        neighbours = heightAt(worldX, worldZ - s) + heightAt(worldX, worldZ + s);
    } else {
        return y;
    }
    return y * (1.0 - t) + neighbours * 0.5 * t;
}

V3 referenceViewRay(double fragX, double fragY, int width, int height, const Mat4& cameraMatrix) {
    double aspect = double(width) / double(height);
    // The 30-degree half angle; negative: the view looks along -z.
    double tanFOV = -1.0 / std::tan(double(0.5235988f));
    double ndcX = 2.0 * fragX / double(width) - 1.0;
    double ndcY = 2.0 * fragY / double(height) - 1.0;
    V3 d{ndcX * aspect, ndcY, tanFOV};
    // Row vector times the rotation: its transpose, which is its inverse.
    auto dotColumn = [&](int j) {
        return d.x * cameraMatrix[4 * j] + d.y * cameraMatrix[4 * j + 1] +
               d.z * cameraMatrix[4 * j + 2];
    };
    return normalize({dotColumn(0), dotColumn(1), dotColumn(2)});
}

// What each quality level changes, as render/core/quality.h lists it.
struct QualityChoices {
    bool firstOrder;       // coarse octaves' neighbour heights from the sample's derivatives
    double firstOrderSpan; // below this step in an octave's lattice units
    bool fogOctaves;       // the octaves' cut-off sees the distance grown by the fog
    double leastOctaveDis; // the cut-off sees at least this squared distance
    int cloudOctaves;
    bool sparkle;
};

static QualityChoices qualityChoices(int quality) {
    return {quality >= 1,         quality >= 3 ? 1e9 : double(0.05f),
            quality >= 2,         quality >= 3 ? 1100.0 : 0.0,
            quality >= 3 ? 3 : 4, quality < 3};
}

V3 referenceSkyColour(V3 rayDir, V3 camera, int quality) {
    return reference::getSky(rayDir, camera, qualityChoices(quality).cloudOctaves);
}

// m receives the amplitude weight of the last Terrain call, the one for the z step.
static V3 stepNormal(V3 pos, double dis, double resolutionX, double* m) {
    using reference::Terrain;
    // The difference step in world units grows with the squared distance, up to 0.001.
    double p = clampd(dis * 0.576f / resolutionX, 0.0001f, 0.001f);
    double h0 = Terrain({pos.x * 0.04f, pos.z * 0.04f}, dis, m);
    double h1 = Terrain({(pos.x + p) * 0.04f, pos.z * 0.04f}, dis, m);
    double h2 = Terrain({pos.x * 0.04f, (pos.z - p) * 0.04f}, dis, m);
    // The edges (-p, h0 - h1, 0) and (0, h0 - h2, p); their cross product points up.
    return normalize(cross({-p, h0 - h1, 0.0}, {0.0, h0 - h2, p}));
}

// The three heights of stepNormal where an octave whose step is below span lattice units
// gives its neighbours to first order: values and summed slopes moved by the step times the
// sample's derivatives. The second derivatives come from central differences of the slopes a
// millionth of a cell apart, not from the shader's closed form.
static V3 firstOrderHeights(V3 pos, double p, double octaveDis, double span, double* m) {
    using reference::SmoothNoise;
    using reference::SmoothNoiseSimple;
    // The lattice repeats every 256 cells: the differences are taken at the point brought
    // into the first period, where a millionth of a cell is well above a double's rounding,
    // however far out the point is.
    auto wrapped = [](V2 v) {
        return V2{v.x - 256.0 * std::floor(v.x / 256.0), v.y - 256.0 * std::floor(v.y / 256.0)};
    };
    V2 q{pos.x * 0.04f, pos.z * 0.04f};
    double step = p * 0.04f;
    const double e = 1e-6;
    const V2 qa = wrapped({q.x * 0.25, q.y * 0.25});
    const double am = SmoothNoiseSimple(qa);
    const double amX = (SmoothNoiseSimple({qa.x + e, qa.y}) - SmoothNoiseSimple({qa.x - e, qa.y})) /
                       (2 * e) * 0.25;
    const double amZ = (SmoothNoiseSimple({qa.x, qa.y + e}) - SmoothNoiseSimple({qa.x, qa.y - e})) /
                       (2 * e) * 0.25;
    double a[3] = {am, am + step * amX, am - step * amZ};
    double w[3];
    for (int i = 0; i < 3; i++) {
        a[i] = a[i] * 0.8f + 0.2f;
        w[i] = 33.0 * a[i] * a[i];
    }
    *m = a[2] * a[2];
    float cutOff = 1542000.0f;
    V2 g[3] = {};
    double h[3] = {};
    double sign = 1.0;
    double d = p * 0.04f; // the designed step in this octave's lattice units
    for (int octave = 0; octave < fractalOctaves; ++octave) {
        double value[3];
        V2 slope[3];
        const V2 r = wrapped(q);
        if (step < span) {
            const V3 n = SmoothNoise(r);
            const V3 nx = SmoothNoise({r.x + e, r.y}), nxm = SmoothNoise({r.x - e, r.y});
            const V3 nz = SmoothNoise({r.x, r.y + e}), nzm = SmoothNoise({r.x, r.y - e});
            const double xx = (nx.y - nxm.y) / (2 * e), xy = (nz.y - nzm.y) / (2 * e);
            const double yy = (nz.z - nzm.z) / (2 * e);
            value[0] = n.x;
            value[1] = n.x + step * n.y;
            value[2] = n.x - step * n.z;
            slope[0] = {n.y, n.z};
            slope[1] = {n.y + step * xx, n.z + step * xy};
            slope[2] = {n.y - step * xy, n.z - step * yy};
        } else {
            const V3 n[3] = {SmoothNoise(r), SmoothNoise({r.x + d, r.y}),
                             SmoothNoise({r.x, r.y - d})};
            for (int i = 0; i < 3; i++) {
                value[i] = n[i].x;
                slope[i] = {n[i].y, n[i].z};
            }
        }
        for (int i = 0; i < 3; i++) {
            g[i].x += slope[i].x;
            g[i].y += slope[i].y;
            h[i] += sign * w[i] * value[i] / (1.0 + g[i].x * g[i].x + g[i].y * g[i].y);
            w[i] *= 0.42f;
        }
        sign = -sign;
        q = {q.x * multFractal, q.y * multFractal};
        step *= multFractal;
        d *= multFractal;
        cutOff *= 0.4f;
        if (cutOff < float(octaveDis)) break;
    }
    return {h[0], h[1], h[2]};
}

static V3 landNormal(V3 pos, V3 camera, double resolutionX, const QualityChoices& q, double* m) {
    V3 loc = pos - camera;
    const double dis = dot(loc, loc);
    if (!q.firstOrder) return stepNormal(pos, dis, resolutionX, m);
    double octaveDis = dis;
    if (q.fogOctaves) {
        const double clear = 1.0 - reference::fogShare(dis, camera, normalize(loc));
        octaveDis = dis / std::max(clear * clear, 0.0001);
    }
    octaveDis = std::max(octaveDis, q.leastOctaveDis);
    const double p = clampd(dis * 0.576f / resolutionX, 0.0001f, 0.001f);
    const V3 h = firstOrderHeights(pos, p, octaveDis, q.firstOrderSpan, m);
    return normalize(cross({-p, h.x - h.y, 0.0}, {0.0, h.x - h.z, p}));
}

V3 referenceTerrainNormal(V3 pos, V3 camera, double resolutionX, int quality) {
    double m;
    return landNormal(pos, camera, resolutionX, qualityChoices(quality), &m);
}

V3 referenceDaylightSkyColour(V3 rayDir, V3 camera, const SkyState& light) {
    return reference::skyAlong(rayDir, camera, &light, 4);
}

// The designed light without a daylight state; with one, its light on the land, the snow,
// the water and the glint, its sky in the water and its fog; at a quality level's choices.
static V3 terrainColour(V3 pos, V3 camera, double time, double resolutionX, const SkyState* light,
                        int quality) {
    using namespace reference;
    const QualityChoices q = qualityChoices(quality);
    V3 loc = pos - camera;
    double dis = dot(loc, loc);
    const V3 sun = sunOf(light);
    const V3 allLight = light ? vec(light->sunLight) + vec(light->moonLight) + vec(light->ambient)
                              : V3{1.0, 1.0, 1.0};
    const V3 deep = light ? times(deepWater, allLight) : deepWater;
    V3 mat = deep;

    if (pos.y > -0.8f) {
        double m = 0.0;
        V3 nor = landNormal(pos, camera, resolutionX, q, &m);
        double diffuse = clampd(dot(sun, nor), 0.0, 1.0);

        double earth =
            clampd(SmoothNoiseSimple({pos.x * 0.05f, pos.z * 0.05f}), 0.0, 1.0) * 0.8f + 0.1f;
        mat = V3{0.7f, 0.58f, 0.4f} * earth;
        if (nor.y < 0.6f) {
            double rock = clampd((0.6f - nor.y) * 6.2f, 0.0, 1.0);
            mat = mix(mat, {0.6f * m + 0.15f, 0.55f * m + 0.12f, 0.55f * m + 0.12f}, rock);
        }
        if (pos.y < 7.35f && nor.y > 0.8f) {
            double t =
                clampd(SmoothNoiseSimple({pos.x * 0.085f, pos.z * 0.085f}) * 1.35f, 0.1f, 0.9f);
            V3 grass = mix({0.4f, 0.3f, 0.2f}, {0.1f, 0.16f * t, 0.0}, t);
            mat = mix(mat, grass, clampd(nor.y * (7.35f - pos.y) * 0.5, 0.0, 1.0));
        }
        if (light) {
            double moonLit = clampd(dot(vec(light->moon), nor), 0.0, 1.0);
            // The sky's light to its first order in the normal, as the model gives it.
            V3 sky = vec(light->skyLightMean) + vec(light->skyLightAxes[0]) * nor.x +
                     vec(light->skyLightAxes[1]) * nor.y + vec(light->skyLightAxes[2]) * nor.z;
            sky = {std::max(sky.x, 0.0), std::max(sky.y, 0.0), std::max(sky.z, 0.0)};
            mat =
                times(mat, vec(light->sunLight) * diffuse + vec(light->moonLight) * moonLit + sky);
        } else {
            mat = mat * (0.88f * diffuse) + V3{0.12f, 0.12f, 0.12f};
        }
        if (pos.y > 16.0 && nor.y > 0.4f) {
            V3 snow = nor.y > 0.6f ? V3{1.0, 1.0, 1.0} : V3{0.7f, 0.9f, 1.0};
            if (light) snow = times(snow, allLight);
            mat = mix(mat, snow, clampd(nor.y * (pos.y - 16.0) * 0.15f, 0.0, 1.0));
        }
    }

    if (pos.y <= -0.1f) {
        V3 toCamera = normalize(loc * -1.0);
        double depth = (-pos.y + 0.8f) * 0.7f;
        V3 W = pos - toCamera * (pos.y / toCamera.y);
        loc = W - camera;
        dis = dot(loc, loc);
        V3 r = normalize(loc);

        double s = SmoothNoiseSimple({W.x * 16.0 + time * 0.67f, W.z * 15.0 - time * 0.5}) +
                   SmoothNoiseSimple({W.x * 17.0 + time * 0.57f, W.z * 19.0 + time * 0.3f}) +
                   SmoothNoiseSimple({W.x * 33.0 - time * 0.57f, W.z * 35.0 - time * 0.6f});
        V3 N = normalize({-s, 25.0, s});
        V3 R = r - N * (2.0 * dot(r, N));
        V3 C = reflectedSky(R, W, light, q.cloudOctaves);

        mat = mix(mat, deep, std::min(depth, 1.0));

        double a = 6.5 - clampd(-(pos.y + 0.1f) * 43.5, 0.0, 5.0);
        a *= SmoothNoiseSimple({W.x * 0.2f - std::cos(W.z * 0.2f - time * 0.1f) + time * 0.1f,
                                std::sin(W.x * 0.2f) + W.z * 0.2f + time * 0.1f});
        if (q.sparkle) a -= SmoothNoiseSimple({W.x * 374.4f, W.z * 354.4f});
        a -= SmoothNoiseSimple({W.x * 74.4f + time * 0.11f, W.z * 74.4f + time * 0.8f});
        double strength = 0.5 - clampd(a, 0.1f, 0.4f) * 0.42f;
        V3 seen{std::max(C.x - 0.1f, 0.0), std::max(C.y - 0.1f, 0.0), std::max(C.z - 0.1f, 0.0)};
        mat = mat + seen * strength;

        double glint = std::max(dot(R, sun), 0.0);
        const V3 glintColour = light ? vec(light->sunLight) * 1.1f : V3{1.0, 0.9f, 0.7f};
        mat = mat + glintColour * (clampd(std::pow(glint, 150.0), 0.0, 0.85f) * 0.5);
    }

    return fogged(mat, dis, camera, normalize(loc), light, q.cloudOctaves);
}

V3 referenceTerrainColour(V3 pos, V3 camera, double time, double resolutionX, int quality) {
    return terrainColour(pos, camera, time, resolutionX, nullptr, quality);
}

V3 referenceDaylightTerrainColour(V3 pos, V3 camera, double time, double resolutionX,
                                  const SkyState& light) {
    return terrainColour(pos, camera, time, resolutionX, &light, 0);
}

float referenceColourError(const unsigned char* pixel, V3 colour) {
    const double channels[3] = {colour.x, colour.y, colour.z};
    double e = 0.0;
    for (int c = 0; c < 3; ++c)
        e = std::max(e, std::fabs(pixel[c] - std::clamp(channels[c], 0.0, 1.0) * 255.0));
    return float(e);
}
