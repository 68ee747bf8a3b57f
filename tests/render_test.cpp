// render_test.cpp: draws frames on the headless context and checks the position buffer and
// the picture against independent CPU evaluations of the same formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/camera.h"
#include "app/frame_loop.h"
#include "platform/platform.h"
#include "terrain/patch_grid.h"
#include "tests/gl_test_context.h"
#include "tests/shading_reference.h"

namespace {

constexpr int W = glTestWidth;
constexpr int H = glTestHeight;

// Angle between the view rays of neighbouring pixels: 2 tan(30 degrees) / 180 rows.
const float pixelAngle = 2.0f * std::tan(0.5235988f) / float(H);

// Colour tolerance, in 1/255 steps per channel: rounding the shader's float to 8 bits costs up
// to 0.5; the rest covers float differences between Mesa and this CPU (fused multiply-adds,
// the polynomial exp2/log2 behind exp and pow, normalisation). Measured worst: 1.03.
constexpr float colourTolerance = 2.0f;

struct View {
    Vec3 position;
    float yaw, pitch;
    uint32_t ticks = 0; // the water's clock
};

const View startView{CameraStart{}.position, CameraStart{}.yaw, CameraStart{}.pitch};

struct Frame {
    std::vector<float> positions;       // bottom row first, RGBA
    std::vector<unsigned char> colours; // bottom row first, RGBA
    Vec3 camera;                        // after the ground clamp
    Vec3 gridOrigin, gridOffset;        // cameraInt, cameraFrac
    Mat4 rotation;
    float time;

    const float* position(int x, int y) const { return &positions[(size_t(y) * W + x) * 4]; }
    Vec3 world(int x, int y) const {
        const float* p = position(x, y);
        return {p[0], p[1], p[2]};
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

Frame render(const View& view) {
    const FrameView drawn = drawFrameFrom(view.position, view.yaw, view.pitch, 0, view.ticks);
    Frame f;
    f.positions = readPositions();
    f.colours = readColours();
    f.camera = drawn.cameraPos;
    f.gridOrigin = drawn.cameraInt;
    f.gridOffset = drawn.cameraFrac;
    f.rotation = drawn.cameraMatrix;
    f.time = float(double(int32_t(view.ticks)) * 0.003);
    return f;
}

Frame renderLines(const View& view) {
    ScriptedInput saved = scriptedInput;
    scriptedInput.active = true;
    scriptedInput.keyDown[uint8_t(Key::Shift)] = true;
    Frame f = render(view);
    scriptedInput = saved;
    return f;
}

Vec3 pixelRay(const Frame& f, int x, int y) {
    return referenceViewRay(float(x) + 0.5f, float(y) + 0.5f, W, H, f.rotation);
}

// The grid's patches by place: [row along z][column along x], counted from (-256, -256).
const TerrainPatch* patchAt[32][32];

void indexPatches() {
    for (const TerrainPatch* patch : patchGrid) {
        int column = int(std::lround((patch->centre.x - 8.0f + 256.0f) / 16.0f));
        int row = int(std::lround((patch->centre.z - 8.0f + 256.0f) / 16.0f));
        patchAt[row][column] = patch;
    }
}

struct MeshPoint {
    float height;
    float slope; // steepness of the triangle, height per horizontal unit
};

// The drawn triangle mesh at a world (x, z): the reference vertex stage's heights at the
// corners of the strip triangle that holds the point, interpolated linearly. Cells are cut
// along the diagonal from (low x, high z) to (high x, low z).
MeshPoint meshAt(const Frame& f, float worldX, float worldZ) {
    float localX = worldX - f.gridOrigin.x;
    float localZ = worldZ - f.gridOrigin.z;
    int column = std::clamp(int(std::floor((localX + 256.0f) / 16.0f)), 0, 31);
    int row = std::clamp(int(std::floor((localZ + 256.0f) / 16.0f)), 0, 31);
    const TerrainPatch* patch = patchAt[row][column];
    float x0 = patch->centre.x - 8.0f, z0 = patch->centre.z - 8.0f;
    float s = patch->stepSize;
    int cells = int(std::lround(16.0f / s));
    float gx = (localX - x0) / s, gz = (localZ - z0) / s;
    int j = std::clamp(int(std::floor(gx)), 0, cells - 1);
    int i = std::clamp(int(std::floor(gz)), 0, cells - 1);
    float fx = gx - float(j), fz = gz - float(i);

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
    float h01 = vertexHeight(j, i + 1), h10 = vertexHeight(j + 1, i);
    float height, dx, dz;
    if (fx + fz <= 1.0f) {
        float h00 = vertexHeight(j, i);
        height = h00 + (h10 - h00) * fx + (h01 - h00) * fz;
        dx = h10 - h00;
        dz = h01 - h00;
    } else {
        float h11 = vertexHeight(j + 1, i + 1);
        height = h11 + (h01 - h11) * (1.0f - fx) + (h10 - h11) * (1.0f - fz);
        dx = h11 - h01;
        dz = h11 - h10;
    }
    return {height, std::sqrt(dx * dx + dz * dz) / s};
}

// Every covered pixel holds a point of the reference mesh on its own view ray, with alpha
// exactly 1. Tolerances: the buffer's x and z are interpolated in float from coordinates of
// magnitude up to ~700 (ulp 6e-5), and the rasteriser's plane set-up loses a few tens of
// ulps: up to ~8e-3 units off the ray, which the slope turns into height. 0.01 x (1 + slope)
// is twice the worst measured; an unquantised lattice misses by 0.055 and a
// ring blend weakened by 10 % by 0.06.
void expectCoveredPixelsOnMesh(const Frame& f) {
    int failures = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (!f.covered(x, y)) continue;
            Vec3 pos = f.world(x, y);
            MeshPoint mesh = meshAt(f, pos.x, pos.z);
            float heightError = std::fabs(pos.y - mesh.height);

            Vec3 d{pos.x - f.camera.x, pos.y - f.camera.y, pos.z - f.camera.z};
            Vec3 r = pixelRay(f, x, y);
            float along = d.x * r.x + d.y * r.y + d.z * r.z;
            Vec3 off{d.x - r.x * along, d.y - r.y * along, d.z - r.z * along};
            float offRay = std::sqrt(off.x * off.x + off.y * off.y + off.z * off.z);

            bool ok = f.position(x, y)[3] == 1.0f && heightError <= 0.01f * (1.0f + mesh.slope) &&
                      offRay <= 0.25f * pixelAngle * along + 0.01f;
            if (!ok && ++failures <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") holds (" << pos.x << ", "
                              << pos.y << ", " << pos.z << ") alpha " << f.position(x, y)[3]
                              << "; mesh height " << mesh.height << " slope " << mesh.slope << "; "
                              << offRay << " units off its ray at distance " << along;
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// Height above any terrain: the octave amplitudes sum to at most 33 / (1 - 0.42) < 57.
constexpr float aboveAllTerrain = 57.0f;

// True when the ray from the camera clears the mesh (less a slack of half a pixel's width at
// each distance) everywhere inside the grid. Sampled every 0.25 units: a peak between
// samples can only be missed, never invented.
bool rayClearsMesh(const Frame& f, Vec3 r) {
    for (float t = 0.1f;; t += 0.25f) {
        Vec3 p{f.camera.x + r.x * t, f.camera.y + r.y * t, f.camera.z + r.z * t};
        if (p.y > aboveAllTerrain && r.y >= 0.0f) return true;
        if (std::fabs(p.x - f.gridOrigin.x) >= 256.0f || std::fabs(p.z - f.gridOrigin.z) >= 256.0f)
            return true;
        if (p.y < meshAt(f, p.x, p.z).height - (0.5f * pixelAngle * t + 0.01f)) return false;
    }
}

// Largest difference of a pixel's 8-bit channels from a reference colour, in 1/255 steps.
float colourError(const unsigned char* pixel, Vec3 reference) {
    const float channels[3] = {reference.x, reference.y, reference.z};
    float e = 0.0f;
    for (int c = 0; c < 3; ++c) {
        e = std::max(e, std::fabs(float(pixel[c]) - std::clamp(channels[c], 0.0f, 1.0f) * 255.0f));
    }
    return e;
}

class RenderTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        reference::quantiseLattice();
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
        Vec3 a = axis == 0 ? f.world(x - 1, y) : f.world(x, y - 1);
        Vec3 b = axis == 0 ? f.world(x + 1, y) : f.world(x, y + 1);
        for (float border : borders) {
            float ax = a.x - f.gridOrigin.x - border, bx = b.x - f.gridOrigin.x - border;
            float az = a.z - f.gridOrigin.z - border, bz = b.z - f.gridOrigin.z - border;
            if (ax * bx <= 0.0f || az * bz <= 0.0f) return true;
        }
    }
    return false;
}

TEST_F(RenderTest, RingBordersLeaveNoCracksSeenFromAbove) {
    // From 150 units straight down the picture spans about 308 x 173 units, all inside the
    // grid, with the borders of the 64-, 32- and 16-cell rings in view. The camera's offsets
    // within the 2-unit grid step differ, and with them the blend weights.
    const View views[] = {
        {{0.0f, 150.0f, 0.0f}, 0.0f, -89.0f},
        {{101.9f, 150.0f, -77.3f}, 0.0f, -89.0f},
        {{-536.3542f, 150.0f, 150.79822f}, 0.0f, -89.0f},
        {{-537.9f, 60.0f, 149.1f}, 20.0f, -60.0f},
    };
    for (const View& view : views) {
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

TEST_F(RenderTest, SkyPixelsMatchTheReferenceSky) {
    const View views[] = {
        startView,
        {startView.position, -45.0f, 35.26f}, // the sun in the middle of the picture
        {startView.position, 0.0f, 80.0f},    // clouds overhead
    };
    for (const View& view : views) {
        SCOPED_TRACE(testing::Message() << "yaw " << view.yaw << ", pitch " << view.pitch);
        Frame f = render(view);
        int compared = 0, failures = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                if (f.covered(x, y)) continue;
                Vec3 r = pixelRay(f, x, y);
                // The clouds switch on as a step at r.y = 0.05; the GPU's ray and this one may
                // fall on either side of it within about 1e-6.
                if (std::fabs(r.y - 0.05f) < 1e-4f) continue;
                compared++;
                float e = colourError(f.colour(x, y), referenceSkyColour(r, f.camera));
                if (e > colourTolerance && ++failures <= 5) {
                    ADD_FAILURE() << "sky pixel (" << x << ", " << y << ") off by " << e << "/255";
                }
            }
        }
        EXPECT_EQ(failures, 0);
        EXPECT_GT(compared, W * H / 3);
    }
}

TEST_F(RenderTest, TerrainPixelsMatchTheReferenceShading) {
    struct Case {
        View view;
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
        Frame f = render(c.view);
        int water = 0, snow = 0, rock = 0, grass = 0, failures = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                if (!f.covered(x, y)) continue;
                Vec3 pos = f.world(x, y);
                if (pos.y <= -0.1f) {
                    water++;
                } else {
                    Vec3 nor = referenceTerrainNormal(pos, f.camera, float(W));
                    // Grass (0.8), snow (0.4) and the snow's tint (0.6) switch on as steps
                    // of nor.y. Its last digits differ between GPU and CPU: the heights agree
                    // to ~1e-5 but nor comes from their differences over p = 0.001 units, so
                    // nor.y differs by up to 0.002; pixels that close to a step are skipped.
                    float nearest = std::min({std::fabs(nor.y - 0.4f), std::fabs(nor.y - 0.6f),
                                              std::fabs(nor.y - 0.8f)});
                    if (nearest < 0.005f) continue;
                    snow += pos.y > 16.0f && nor.y > 0.4f;
                    rock += nor.y < 0.6f;
                    grass += pos.y < 7.35f && nor.y > 0.8f;
                }
                float e = colourError(f.colour(x, y),
                                      referenceTerrainColour(pos, f.camera, f.time, float(W)));
                if (e > colourTolerance && ++failures <= 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") at (" << pos.x << ", "
                                  << pos.y << ", " << pos.z << ") off by " << e << "/255";
                }
            }
        }
        EXPECT_EQ(failures, 0);
        EXPECT_GE(water, c.minWater);
        EXPECT_GE(snow, c.minSnow);
        EXPECT_GE(rock, c.minRock);
        EXPECT_GE(grass, c.minGrass);
    }
}

TEST_F(RenderTest, OnlyTheWaterMovesWithTime) {
    const View early{{-782.0f, 6.0f, 134.0f}, -45.0f, -35.26f, 0};
    View late = early;
    late.ticks = 3600000;
    Frame a = render(early), b = render(late);
    int waterChanged = 0, landChanged = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            bool differs = !std::equal(a.colour(x, y), a.colour(x, y) + 3, b.colour(x, y));
            if (a.covered(x, y) && a.world(x, y).y <= -0.1f)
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
    const View view{{startView.position.x, 3.0f, startView.position.z}, startView.yaw, -89.0f};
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

} // namespace
