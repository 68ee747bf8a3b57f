// render_test.cpp: draws frames on the headless context and checks the position buffer and
// the picture against independent CPU evaluations of the same formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/camera.h"
#include "app/run.h"
#include "platform/platform.h"
#include "terrain/noise.h"
#include "terrain/patch_grid.h"
#include "tests/gl/gl_test_context.h"
#include "tests/reference/shading_reference.h"

namespace {

constexpr int W = glTestWidth;
constexpr int H = glTestHeight;

// Angle between the view rays of neighbouring pixels: 2 tan(30 degrees) / 180 rows.
const float pixelAngle = 2.0f * std::tan(0.5235988f) / float(H);

// Colour tolerance against the exact evaluation, in 1/255 steps per channel: rounding the
// shader's float to 8 bits costs up to 0.5; the rest covers Mesa's float arithmetic (fused
// multiply-adds, the polynomial exp2/log2 behind exp and pow, normalisation). Measured worst
// for the sky: 1.03.
constexpr float colourTolerance = 2.0f;
// Terrain normals come from float heights p = 0.001 units apart: at 100 units their lattice
// coordinates differ by 4e-5 and are each rounded to ~5e-7, about 1 % of the slope. Measured
// worst: 2.8, near the start and a million units out alike.
constexpr float terrainColourTolerance = 3.5f;

struct Shot {
    Vec3d position;
    float yaw, pitch;
    uint32_t ticks = 0; // the water's clock
};

const Shot startView{CameraStart{}.position, CameraStart{}.yaw, CameraStart{}.pitch};

using reference::V3;

struct Frame {
    std::vector<float> positions;       // bottom row first, RGBA; grid-local x and z
    std::vector<unsigned char> colours; // bottom row first, RGBA
    reference::V2 gridOrigin;           // world x and z of the grid origin
    Vec3 gridOffset;                    // cameraFrac: grid origin minus camera
    Vec3 cameraLocal;                   // after the ground clamp, relative to the grid origin
    V3 camera;                          // the same in world coordinates
    Mat4 rotation;
    float time;

    const float* position(int x, int y) const { return &positions[(size_t(y) * W + x) * 4]; }
    // Grid-local, as the buffer holds it.
    Vec3 local(int x, int y) const {
        const float* p = position(x, y);
        return {p[0], p[1], p[2]};
    }
    V3 world(int x, int y) const {
        const float* p = position(x, y);
        return {gridOrigin.x + p[0], p[1], gridOrigin.y + p[2]};
    }
    const unsigned char* colour(int x, int y) const { return &colours[(size_t(y) * W + x) * 4]; }
    bool covered(int x, int y) const { return position(x, y)[3] > 0.0f; }
    int coveredCount() const {
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) n += covered(x, y);
        return n;
    }
};

Frame render(const Shot& view) {
    const FrameView drawn = drawFrameFrom(view.position, view.yaw, view.pitch, 0, view.ticks);
    Frame f;
    f.positions = readPositions();
    f.colours = readColours();
    f.gridOrigin = {drawn.cameraInt.x, drawn.cameraInt.z};
    f.gridOffset = drawn.cameraFrac;
    f.cameraLocal = {-drawn.cameraFrac.x, float(drawn.cameraPos.y), -drawn.cameraFrac.z};
    f.camera = {drawn.cameraPos.x, drawn.cameraPos.y, drawn.cameraPos.z};
    f.rotation = drawn.cameraMatrix;
    f.time = float(double(int32_t(view.ticks)) * 0.003);
    return f;
}

Frame renderLines(const Shot& view) {
    InputState& input = glTestApp().machine;
    input.down[uint8_t(Key::Shift)] = true;
    Frame f = render(view);
    input.down[uint8_t(Key::Shift)] = false;
    return f;
}

V3 pixelRay(const Frame& f, int x, int y) {
    return referenceViewRay(x + 0.5, y + 0.5, W, H, f.rotation);
}

// The grid's patches by place: [row along z][column along x], counted from (-256, -256).
const TerrainPatch* patchAt[32][32];

void indexPatches() {
    for (const TerrainPatch* patch : glTestApp().world.patchGrid) {
        int column = int(std::lround((patch->centre.x - 8.0f + 256.0f) / 16.0f));
        int row = int(std::lround((patch->centre.z - 8.0f + 256.0f) / 16.0f));
        patchAt[row][column] = patch;
    }
}

struct MeshPoint {
    double height;
    double slope; // steepness of the triangle, height per horizontal unit
};

// The drawn triangle mesh at a grid-local (x, z): the reference vertex stage's heights at the
// corners of the strip triangle that holds the point, interpolated linearly. Cells are cut
// along the diagonal from (low x, high z) to (high x, low z).
MeshPoint meshAt(const Frame& f, double localX, double localZ) {
    int column = std::clamp(int(std::floor((localX + 256.0f) / 16.0f)), 0, 31);
    int row = std::clamp(int(std::floor((localZ + 256.0f) / 16.0f)), 0, 31);
    const TerrainPatch* patch = patchAt[row][column];
    float x0 = patch->centre.x - 8.0f, z0 = patch->centre.z - 8.0f;
    float s = patch->stepSize;
    int cells = int(std::lround(16.0f / s));
    double gx = (localX - x0) / s, gz = (localZ - z0) / s;
    int j = std::clamp(int(std::floor(gx)), 0, cells - 1);
    int i = std::clamp(int(std::floor(gz)), 0, cells - 1);
    double fx = gx - j, fz = gz - i;

    Vec4 fragVars{patch->distX, patch->distZ, patch->distMult, patch->stepSize};
    bool blends = patch->distMult != 0.0f; // only patches with edge flags carry selectors
    auto vertexHeight = [&](int vj, int vi) {
        float selector = 0.0f;
        if (blends) {
            bool oddColumn = vj % 2 != 0, oddRow = vi % 2 != 0;
            selector = oddColumn && oddRow ? 1.0f : oddColumn ? 2.0f : oddRow ? 4.0f : 0.0f;
        }
        return referenceVertexHeight({x0 + float(vj) * s, z0 + float(vi) * s}, selector, fragVars,
                                     f.gridOrigin, f.gridOffset);
    };
    double h01 = vertexHeight(j, i + 1), h10 = vertexHeight(j + 1, i);
    double height, dx, dz;
    if (fx + fz <= 1.0) {
        double h00 = vertexHeight(j, i);
        height = h00 + (h10 - h00) * fx + (h01 - h00) * fz;
        dx = h10 - h00;
        dz = h01 - h00;
    } else {
        double h11 = vertexHeight(j + 1, i + 1);
        height = h11 + (h01 - h11) * (1.0 - fx) + (h10 - h11) * (1.0 - fz);
        dx = h11 - h01;
        dz = h11 - h10;
    }
    return {height, std::sqrt(dx * dx + dz * dz) / s};
}

// Every covered pixel holds a point of the reference mesh on its own view ray, with alpha
// exactly 1. Tolerances: the buffer's x and z are interpolated in float from coordinates of
// magnitude up to ~360 (ulp 3e-5), and the rasteriser's plane set-up loses a few tens of
// ulps: up to ~8e-3 units off the ray, which the slope turns into height. 0.01 x (1 + slope)
// is twice the worst measured; an unquantised lattice misses by 0.055 and a
// ring blend weakened by 10 % by 0.06. Seen at a grazing angle, a crest's nearly edge-on
// triangle can extrapolate a lone pixel a little beyond its edge, off the mesh (0.015
// measured, 200 units out); up to isolatedAllowed such pixels, whose four neighbours are all
// on the mesh, are accepted.
void expectCoveredPixelsOnMesh(const Frame& f, int isolatedAllowed = 0) {
    struct Miss {
        int x, y;
        bool onRay;
        std::string text;
    };
    std::vector<Miss> misses;
    std::vector<char> missed(size_t(W) * H, 0);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (!f.covered(x, y)) continue;
            Vec3 pos = f.local(x, y);
            MeshPoint mesh = meshAt(f, pos.x, pos.z);
            double heightError = std::fabs(pos.y - mesh.height);

            V3 d{pos.x - f.cameraLocal.x, pos.y - f.cameraLocal.y, pos.z - f.cameraLocal.z};
            V3 r = pixelRay(f, x, y);
            double along = d.x * r.x + d.y * r.y + d.z * r.z;
            V3 rest{d.x - r.x * along, d.y - r.y * along, d.z - r.z * along};
            double offRay = std::sqrt(rest.x * rest.x + rest.y * rest.y + rest.z * rest.z);

            bool onRay =
                f.position(x, y)[3] == 1.0f && offRay <= 0.25f * pixelAngle * along + 0.01f;
            if (onRay && heightError <= 0.01f * (1.0f + mesh.slope)) continue;
            missed[size_t(y) * W + x] = 1;
            std::ostringstream text;
            text << "pixel (" << x << ", " << y << ") holds (" << pos.x << ", " << pos.y << ", "
                 << pos.z << ") alpha " << f.position(x, y)[3] << "; mesh height " << mesh.height
                 << " slope " << mesh.slope << "; " << offRay << " units off its ray at distance "
                 << along;
            misses.push_back({x, y, onRay, text.str()});
        }
    }
    int isolated = 0, failures = 0;
    for (const Miss& m : misses) {
        bool alone = m.onRay && m.x > 0 && m.y > 0 && m.x + 1 < W && m.y + 1 < H;
        const int around[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& a : around) {
            int nx = m.x + a[0], ny = m.y + a[1];
            alone = alone && nx >= 0 && ny >= 0 && nx < W && ny < H && f.covered(nx, ny) &&
                    !missed[size_t(ny) * W + nx];
        }
        if (alone && ++isolated <= isolatedAllowed) continue;
        if (++failures <= 5) ADD_FAILURE() << m.text;
    }
    EXPECT_EQ(failures, 0);
}

// Height above any terrain: the octave amplitudes sum to at most 33 / (1 - 0.42) < 57.
constexpr float aboveAllTerrain = 57.0f;

// True when the ray from the camera clears the mesh (less a slack of half a pixel's width at
// each distance) everywhere inside the grid. Sampled every 0.25 units: a peak between
// samples can only be missed, never invented.
bool rayClearsMesh(const Frame& f, V3 r) {
    for (double t = 0.1;; t += 0.25) {
        // Patches wholly beyond the full fog (squared distance 64030) are not drawn: their
        // pixels would show the sky there anyway. Nearer, the ray must find nothing.
        if (t * t > 64030.0) return true;
        V3 p{f.cameraLocal.x + r.x * t, f.cameraLocal.y + r.y * t, f.cameraLocal.z + r.z * t};
        if (p.y > aboveAllTerrain && r.y >= 0.0) return true;
        if (std::fabs(p.x) >= 256.0 || std::fabs(p.z) >= 256.0) return true;
        if (p.y < meshAt(f, p.x, p.z).height - (0.5f * pixelAngle * t + 0.01f)) return false;
    }
}

class RenderTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        reference::quantiseLattice(glTestApp().world);
        indexPatches();
    }
};

TEST_F(RenderTest, StartViewHoldsMeshPositionsAndClearColourElsewhere) {
    Frame f = render(startView);
    expectCoveredPixelsOnMesh(f);

    const float clearColour[4] = {0.695f, 0.7f, 0.7f, 0.0f};
    int sky = 0, columnsWithTerrainMissing = 0;
    for (int x = 0; x < W; ++x) {
        // Roll and pitch are 0, so a column's rays share one heading and climb with the row:
        // once one misses the terrain, every ray above it misses too.
        int firstSky = 0;
        while (firstSky < H && f.covered(x, firstSky)) firstSky++;
        for (int y = firstSky; y < H; ++y) {
            const float* p = f.position(x, y);
            ASSERT_TRUE(std::equal(p, p + 4, clearColour))
                << "pixel (" << x << ", " << y << ") above the horizon of its column";
            sky++;
        }
        // Nothing in the grid should have been drawn along the lowest sky pixel's ray.
        if (firstSky < H && !rayClearsMesh(f, pixelRay(f, x, firstSky)) &&
            ++columnsWithTerrainMissing <= 5) {
            ADD_FAILURE() << "column " << x << ": terrain missing at row " << firstSky;
        }
    }
    EXPECT_EQ(columnsWithTerrainMissing, 0);
    // The start view looks level from just above the ground: about half of each.
    EXPECT_GT(sky, W * H / 4);
    EXPECT_GT(W * H - sky, W * H / 4);
}

// A T-junction at a ring border: the finer ring's midpoint vertex lies on the coarse edge
// only up to float rounding, and the rasteriser snaps both to 1/256 pixel, so now and then
// a single pixel centre falls into the sliver between them (one in 57,600 pixels measured).
// A missing blend leaves 8 to 19 such holes per frame in these views, and shifts heights.
bool isRingBorderPinhole(const Frame& f, int x, int y) {
    if (x == 0 || y == 0 || x == W - 1 || y == H - 1) return false;
    const int around[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& d : around) {
        if (!f.covered(x + d[0], y + d[1])) return false;
    }
    const float borders[] = {-96, -64, -32, 32, 64, 96};
    for (int axis = 0; axis < 2; ++axis) {
        Vec3 a = axis == 0 ? f.local(x - 1, y) : f.local(x, y - 1);
        Vec3 b = axis == 0 ? f.local(x + 1, y) : f.local(x, y + 1);
        for (float border : borders) {
            float ax = a.x - border, bx = b.x - border;
            float az = a.z - border, bz = b.z - border;
            if (ax * bx <= 0.0f || az * bz <= 0.0f) return true;
        }
    }
    return false;
}

TEST_F(RenderTest, RingBordersLeaveNoCracksSeenFromAbove) {
    // From 150 units straight down the picture spans about 308 x 173 units, all inside the
    // grid, with the borders of the 64-, 32- and 16-cell rings in view. The camera's offsets
    // within the 2-unit grid step differ, and with them the blend weights.
    const Shot views[] = {
        {{0.0f, 150.0f, 0.0f}, 0.0f, -89.0f},
        {{101.9f, 150.0f, -77.3f}, 0.0f, -89.0f},
        {{-536.3542f, 150.0f, 150.79822f}, 0.0f, -89.0f},
        {{-537.9f, 60.0f, 149.1f}, 20.0f, -60.0f},
    };
    for (const Shot& view : views) {
        SCOPED_TRACE(testing::Message() << "camera at (" << view.position.x << ", "
                                        << view.position.y << ", " << view.position.z << ")");
        Frame f = render(view);
        int pinholes = 0, cracks = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                if (f.covered(x, y)) continue;
                if (isRingBorderPinhole(f, x, y)) {
                    pinholes++;
                } else if (++cracks <= 5) {
                    ADD_FAILURE() << "crack at (" << x << ", " << y << ")";
                }
            }
        }
        EXPECT_EQ(cracks, 0);
        EXPECT_LE(pinholes, 2);
        // The heights at the borders are those of the blend, not only gap-free.
        expectCoveredPixelsOnMesh(f);
    }
}

// Every sky pixel's colour against the exact sky along its view ray; returns how many were
// compared.
int expectSkyPixelsMatch(const Frame& f) {
    int compared = 0, failures = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (f.covered(x, y)) continue;
            V3 r = pixelRay(f, x, y);
            // The clouds switch on as a step at r.y = 0.05; the GPU's ray and this one may
            // fall on either side of it within about 1e-6.
            if (std::fabs(r.y - 0.05f) < 1e-4f) continue;
            compared++;
            float e = referenceColourError(f.colour(x, y), referenceSkyColour(r, f.camera));
            if (e > colourTolerance && ++failures <= 5) {
                ADD_FAILURE() << "sky pixel (" << x << ", " << y << ") off by " << e << "/255";
            }
        }
    }
    EXPECT_EQ(failures, 0);
    return compared;
}

struct TerrainKinds {
    int compared = 0, water = 0, snow = 0, rock = 0, grass = 0;
};

// Every terrain pixel's colour against the exact shading of the position the terrain pass
// left for it; returns the kinds of ground seen.
TerrainKinds expectTerrainPixelsMatch(const Frame& f) {
    TerrainKinds kinds;
    int failures = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (!f.covered(x, y)) continue;
            V3 pos = f.world(x, y);
            // Grass (0.8), snow (0.4) and the snow's tint (0.6) switch on as steps of nor.y,
            // also under shallow water, which shows the land through its tint. The GPU's
            // float heights agree with the exact ones to ~1e-5, but nor comes from their
            // differences over p = 0.001 units, so nor.y differs by up to 0.002; pixels that
            // close to a step are skipped.
            if (pos.y > -0.8f) {
                V3 nor = referenceTerrainNormal(pos, f.camera, W);
                double nearest = std::min(
                    {std::fabs(nor.y - 0.4f), std::fabs(nor.y - 0.6f), std::fabs(nor.y - 0.8f)});
                if (nearest < 0.005f) continue;
                if (pos.y > -0.1f) {
                    kinds.snow += pos.y > 16.0f && nor.y > 0.4f;
                    kinds.rock += nor.y < 0.6f;
                    kinds.grass += pos.y < 7.35f && nor.y > 0.8f;
                }
            }
            kinds.water += pos.y <= -0.1f;
            kinds.compared++;
            float e = referenceColourError(f.colour(x, y),
                                           referenceTerrainColour(pos, f.camera, f.time, W));
            if (e > terrainColourTolerance && ++failures <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") at (" << pos.x << ", " << pos.y
                              << ", " << pos.z << ") off by " << e << "/255: ("
                              << int(f.colour(x, y)[0]) << ", " << int(f.colour(x, y)[1]) << ", "
                              << int(f.colour(x, y)[2]) << ")";
            }
        }
    }
    EXPECT_EQ(failures, 0);
    return kinds;
}

TEST_F(RenderTest, SkyPixelsMatchTheReferenceSky) {
    const Shot views[] = {
        startView,
        {startView.position, -45.0f, 35.26f}, // the sun in the middle of the picture
        {startView.position, 0.0f, 80.0f},    // clouds overhead
    };
    for (const Shot& view : views) {
        SCOPED_TRACE(testing::Message() << "yaw " << view.yaw << ", pitch " << view.pitch);
        EXPECT_GT(expectSkyPixelsMatch(render(view)), W * H / 3);
    }
}

TEST_F(RenderTest, TerrainPixelsMatchTheReferenceShading) {
    struct Case {
        Shot view;
        int minWater, minSnow, minRock, minGrass; // pixels of each kind the view must show
    };
    const Case cases[] = {
        {startView, 1000, 0, 0, 1000},
        // A 21-unit peak at (-398, 98), seen from its west side.
        {{{-440.0f, 25.0f, 98.0f}, -90.0f, -12.0f}, 50, 200, 1000, 1000},
        // Over a lake at (-776, 128), looking down at the sun's mirror image: the glint.
        {{{-782.0f, 6.0f, 134.0f}, -45.0f, -35.26f}, 20000, 0, 0, 0},
        // The same lake an hour into the flight: the ripples and the shore term have moved.
        {{{-782.0f, 6.0f, 134.0f}, -45.0f, -35.26f, 3600000}, 20000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "camera at (" << c.view.position.x << ", "
                                        << c.view.position.y << ", " << c.view.position.z << ")");
        TerrainKinds kinds = expectTerrainPixelsMatch(render(c.view));
        EXPECT_GE(kinds.water, c.minWater);
        EXPECT_GE(kinds.snow, c.minSnow);
        EXPECT_GE(kinds.rock, c.minRock);
        EXPECT_GE(kinds.grass, c.minGrass);
    }
}

// Far out, a frame holds what the exact evaluation says, as at the start: positions on the
// exact mesh, and the noise, normals, materials, water and clouds of the exact shading.
TEST_F(RenderTest, FramesFarFromTheStartMatchTheExactEvaluation) {
    for (double distance : {1e4, 1e6, 1e8}) {
        const double x = startView.position.x + 0.8 * distance;
        const double z = startView.position.z + 0.6 * distance;
        const double ground = std::max(double(terrainHeightAt(glTestApp().world, x, z)), 0.0);
        const Shot views[] = {
            // Straight down from 3 units: the finest octaves and the smallest normal steps.
            {{x, ground + 3.0, z}, 0.0f, -89.0f},
            // Across the land from 25 units up, sky and clouds above it.
            {{x, ground + 25.0, z}, 70.0f, -20.0f},
            // Low over the ground towards the sun, into the fog.
            {{x, ground + 2.0, z}, -45.0f, 5.0f, 3600000},
        };
        for (const Shot& view : views) {
            SCOPED_TRACE(testing::Message()
                         << std::fixed << "camera at (" << x << ", " << view.position.y << ", " << z
                         << "), pitch " << view.pitch);
            Frame f = render(view);
            expectCoveredPixelsOnMesh(f, view.pitch < -80.0f ? 0 : 2);
            TerrainKinds kinds = expectTerrainPixelsMatch(f);
            int sky = expectSkyPixelsMatch(f);
            EXPECT_GT(kinds.compared + sky, W * H * 9 / 10);
            EXPECT_GT(kinds.compared, W * H / 4);
        }
    }
}

TEST_F(RenderTest, OnlyTheWaterMovesWithTime) {
    const Shot early{{-782.0f, 6.0f, 134.0f}, -45.0f, -35.26f, 0};
    Shot late = early;
    late.ticks = 3600000;
    Frame a = render(early), b = render(late);
    int waterChanged = 0, landChanged = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            bool differs = !std::equal(a.colour(x, y), a.colour(x, y) + 3, b.colour(x, y));
            if (a.covered(x, y) && a.local(x, y).y <= -0.1f)
                waterChanged += differs;
            else
                landChanged += differs;
        }
    }
    EXPECT_GT(waterChanged, W * H / 10) << "the ripples stood still";
    EXPECT_EQ(landChanged, 0) << "land and sky do not depend on the time";
}

TEST_F(RenderTest, LineModeCoversFarFewerPixels) {
    // Straight down from 2.4 units above the ground: the finest ring's 0.25-unit cells are
    // about 16 pixels wide, so the lines leave most of each cell open.
    const Shot view{{startView.position.x, 3.0f, startView.position.z}, startView.yaw, -89.0f};
    int filled = render(view).coveredCount();
    Frame lines = renderLines(view);
    int drawn = lines.coveredCount();
    EXPECT_EQ(filled, W * H);
    EXPECT_GT(drawn, W * H / 50);
    EXPECT_LT(drawn, filled / 4);
    // The lines are the mesh's edges, so what they cover lies on the mesh.
    expectCoveredPixelsOnMesh(lines);
    // Shift released: filled again.
    EXPECT_EQ(render(view).coveredCount(), filled);
}

TEST_F(RenderTest, LinesAreDrawnBeyondTheFullFog) {
    // 400 units up, every patch lies beyond the fog's end: filled, none is drawn, as the sky
    // shows there anyway. A line's pixel takes its colour from the line's point, not from its
    // own ray, so the lines are drawn all the same, as they always were.
    const Shot view{{startView.position.x, 400.0f, startView.position.z}, startView.yaw, -60.0f};
    EXPECT_EQ(render(view).coveredCount(), 0);
    EXPECT_GT(renderLines(view).coveredCount(), W * H / 50);
}

} // namespace
