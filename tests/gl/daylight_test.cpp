// daylight_test.cpp: the shading pass's daylight variant on the headless context: sky and
// terrain pixels at suns from night to noon against the exact evaluation of the same formulas
// (tests/reference/shading_reference.*), and the sun's disc where its direction projects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "app/core/camera.h"
#include "platform/gl.h"
#include "render/core/sky_model.h"
#include "render/renderer.h"
#include "tests/gl/gl_test_context.h"
#include "tests/reference/shading_reference.h"

namespace {

constexpr int W = glTestWidth;
constexpr int H = glTestHeight;

// In 1/255 steps per channel. Rounding to 8 bits costs 0.5, and the sky comes through it
// twice: its table holds 8 bits a channel (the reference rounds its entries alike), and the
// driver filters such a texture in 8 bits (weights and result), another 0.5 and a little.
// Near the sun sin(gamma / 2) comes from a float dot product, off by up to about 2e-4; the
// square root for the display's gamma magnifies the float error of a dark night sky; the
// terrain's normals come from float heights, as in the designed light's test.
// Measured worst over these views: 1.51 for the sky, 1.61 for the terrain; an ambient light
// 5 % too bright shows as 2.8 at noon.
constexpr float skyTolerance = 2.0f;
constexpr float terrainTolerance = 2.5f;

using reference::V3;

// A second scene on the test context, built with the daylight variants, drawn into the app's
// view by putting it in the app's place for one frame. Its own first view goes unused.
struct DaylightScene {
    Scene scene;
    View view;
    bool built = false;
};

DaylightScene& daylightScene() {
    static DaylightScene r;
    if (!r.built) {
        App& app = glTestApp();
        RendererSetup setup;
        setup.dialect = app.scene.dialect;
        setup.light.on = true;
        setup.light.fixedSun = true;
        SceneStartTimes times;
        r.built = createScene(r.scene, r.view, app.world, W, H, setup, &times);
        reference::quantiseLattice(app.world);
    }
    return r;
}

struct Frame {
    FrameView view;
    std::vector<float> positions;
    std::vector<unsigned char> colours;
    SkyState sky;

    const float* position(int x, int y) const { return &positions[(size_t(y) * W + x) * 4]; }
    bool covered(int x, int y) const { return position(x, y)[3] > 0.0f; }
    V3 world(int x, int y) const {
        const float* p = position(x, y);
        return {view.cameraInt.x + p[0], p[1], view.cameraInt.z + p[2]};
    }
    const unsigned char* colour(int x, int y) const { return &colours[(size_t(y) * W + x) * 4]; }
    V3 camera() const { return {view.cameraPos.x, view.cameraPos.y, view.cameraPos.z}; }
    V3 ray(int x, int y) const {
        return referenceViewRay(x + 0.5, y + 0.5, W, H, view.cameraMatrix);
    }
};

Frame renderWithLight(const DaylightSettings& light, const CameraStart& camera) {
    DaylightScene& d = daylightScene();
    App& app = glTestApp();
    d.scene.daylight = light;
    d.scene.skyReady = false; // the sky of a standing sun is otherwise computed only once
    std::swap(app.scene, d.scene);
    Frame f;
    f.view = drawFrameFrom(camera.position, camera.yaw, camera.pitch);
    f.positions = readPositions();
    f.colours = readColours();
    std::swap(app.scene, d.scene);
    f.sky = skyStateFor(sunAt(light, 0, 0), light.haze, light.clouds);
    return f;
}

DaylightSettings sunAtAngles(double elevation, double azimuth, double clouds = designedClouds) {
    DaylightSettings light;
    light.on = true;
    light.fixedSun = true;
    light.elevation = elevation;
    light.azimuth = azimuth;
    light.clouds = clouds;
    return light;
}

// Sky pixels beside a step the float ray may fall on the other side of are not compared:
// the clouds' start at rd.y = 0.05 and the stars' cell borders (400 cells a unit of
// rd.xz / (rd.y + 0.2): float and double agree to about 1e-4 of a cell).
bool nearSkyStep(V3 r) {
    if (std::fabs(r.y - 0.05) < 1e-4) return true;
    if (r.y <= 0) return false;
    const double k = 400.0 / (r.y + 0.2f);
    auto nearBorder = [](double v) { return std::fabs(v - std::round(v)) < 1e-3; };
    return nearBorder(r.x * k) || nearBorder(r.z * k);
}

} // namespace

TEST(Daylight, SkyAndTerrainMatchTheReferenceFromNightToNoon) {
    ASSERT_TRUE(daylightScene().built);
    // The start view looks towards azimuth 70: the low suns stand in the picture, over the
    // lake. The second view: a 21-unit peak with rock and snow, from its west side.
    const double elevations[] = {-30, -8, -2, 4, 20, 60};
    CameraStart peak;
    peak.position = {-440.0, 25.0, 98.0};
    peak.yaw = -90;
    peak.pitch = -12;
    for (const CameraStart& view : {CameraStart{}, peak})
        for (double elevation : elevations) {
            SCOPED_TRACE(testing::Message()
                         << "sun elevation " << elevation << ", camera x " << view.position.x);
            const Frame f = renderWithLight(sunAtAngles(elevation, 80), view);
            int sky = 0, terrain = 0, skyFailures = 0, terrainFailures = 0;
            for (int y = 0; y < H; ++y) {
                for (int x = 0; x < W; ++x) {
                    if (!f.covered(x, y)) {
                        const V3 r = f.ray(x, y);
                        if (nearSkyStep(r)) continue;
                        sky++;
                        const float e = referenceColourError(
                            f.colour(x, y), referenceDaylightSkyColour(r, f.camera(), f.sky));
                        if (e > skyTolerance && ++skyFailures <= 5)
                            ADD_FAILURE() << "sky pixel (" << x << ", " << y << ") off by " << e;
                        continue;
                    }
                    const V3 pos = f.world(x, y);
                    // The material's steps of nor.y, as in the designed light's test.
                    if (pos.y > -0.8f) {
                        const V3 nor = referenceTerrainNormal(pos, f.camera(), W);
                        const double nearest =
                            std::min({std::fabs(nor.y - 0.4f), std::fabs(nor.y - 0.6f),
                                      std::fabs(nor.y - 0.8f)});
                        if (nearest < 0.005f) continue;
                    }
                    terrain++;
                    const double time = 0;
                    const float e = referenceColourError(
                        f.colour(x, y),
                        referenceDaylightTerrainColour(pos, f.camera(), time, W, f.sky));
                    if (e > terrainTolerance && ++terrainFailures <= 5)
                        ADD_FAILURE() << "terrain pixel (" << x << ", " << y << ") off by " << e;
                }
            }
            EXPECT_EQ(skyFailures, 0);
            EXPECT_EQ(terrainFailures, 0);
            EXPECT_GT(sky, W * H / 20);
            EXPECT_GT(terrain, W * H / 4);
        }
}

TEST(Daylight, TheBrightestSkyPixelIsWhereTheSunProjects) {
    ASSERT_TRUE(daylightScene().built);
    const struct {
        double elevation, azimuth;
        float yaw, pitch;
    } cases[] = {
        // The sun's azimuth is the camera's bearing: at the camera's yaw, it is ahead.
        {10, 70, 70, 5},    // low, ahead of the start view
        {40, 110, 100, 30}, // high, to the left of the picture's centre
        {25, 30, 45, 10},   // to the right
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "sun at " << c.elevation << ", " << c.azimuth);
        CameraStart camera;
        camera.position.y = 60; // above the hills
        camera.yaw = c.yaw;
        camera.pitch = c.pitch;
        const Frame f = renderWithLight(sunAtAngles(c.elevation, c.azimuth, 0), camera);
        // Where the sun's direction lands: into camera space, then the perspective of a
        // 60-degree vertical field.
        const SkyDirection s = sunFromAngles(c.elevation, c.azimuth);
        const float* m = f.view.cameraMatrix.m;
        const double cx = m[0] * s.x + m[4] * s.y + m[8] * s.z;
        const double cy = m[1] * s.x + m[5] * s.y + m[9] * s.z;
        const double cz = m[2] * s.x + m[6] * s.y + m[10] * s.z;
        ASSERT_LT(cz, 0); // in front
        const double t = std::tan(0.5235988);
        const double px = (cx / -cz / t / (double(W) / H) + 1) * 0.5 * W;
        const double py = (cy / -cz / t + 1) * 0.5 * H;
        ASSERT_TRUE(px > 2 && px < W - 2 && py > 2 && py < H - 2) << px << ", " << py;

        int brightest = -1;
        double sumX = 0, sumY = 0, count = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (f.covered(x, y)) continue;
                const unsigned char* p = f.colour(x, y);
                const int b = p[0] + p[1] + p[2];
                if (b > brightest) {
                    brightest = b;
                    sumX = sumY = count = 0;
                }
                if (b == brightest) {
                    sumX += x + 0.5;
                    sumY += y + 0.5;
                    count++;
                }
            }
        // The disc is about three pixels across here; its brightest pixels' centre lies
        // within a pixel of the projected centre.
        EXPECT_NEAR(sumX / count, px, 1.0);
        EXPECT_NEAR(sumY / count, py, 1.0);
        EXPECT_LE(count, 12);
    }
}

// Over the land of the lower half of the start view: the mean and the mean difference from one
// pixel to the next, in 1/255 of the channels' mean, and the same over the sky.
struct PictureFigures {
    double land = 0, landRelief = 0, skyRelief = 0;
};

PictureFigures figuresOf(const std::vector<unsigned char>& colours,
                         const std::vector<float>& positions) {
    auto grey = [&](int x, int y) {
        const unsigned char* p = &colours[(size_t(y) * W + x) * 4];
        return (p[0] + p[1] + p[2]) / 3.0;
    };
    auto covered = [&](int x, int y) { return positions[(size_t(y) * W + x) * 4 + 3] > 0.0f; };
    PictureFigures f;
    double land = 0, landSteps = 0, skySteps = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 1; x < W; ++x) {
            const double step = std::fabs(grey(x, y) - grey(x - 1, y));
            if (!covered(x, y) && !covered(x - 1, y)) {
                f.skyRelief += step;
                skySteps++;
            } else if (y < H / 2 && covered(x, y) && covered(x - 1, y)) {
                f.land += grey(x, y);
                f.landRelief += step;
                landSteps++;
                land++;
            }
        }
    f.land /= land;
    f.landRelief /= landSteps;
    f.skyRelief /= skySteps;
    return f;
}

// The land is lit by the sky as well as by the sun: at dusk, with the sun down, its relief and
// its materials still read, and a closing cover dims and softens the sun's light and shows its
// clouds; the night stays dark. Measured against the designed picture of the same view.
TEST(Daylight, TheSkyLightsTheLandAtEveryHourAndACoverDimsIt) {
    ASSERT_TRUE(daylightScene().built);
    drawFrameFrom(CameraStart{}.position, CameraStart{}.yaw, CameraStart{}.pitch);
    const PictureFigures designed = figuresOf(readColours(), readPositions());
    auto at = [](double hour, double clouds) {
        DaylightSettings light;
        light.on = true;
        light.hour = hour;
        light.clouds = clouds;
        const Frame f = renderWithLight(light, CameraStart{});
        return figuresOf(f.colours, f.positions);
    };
    const PictureFigures noon = at(12, designedClouds), overcast = at(12, 1);
    const PictureFigures dusk = at(18.05, designedClouds), night = at(22, designedClouds);
    // Before the sky lit the land, dusk's land was one flat colour: 0.1 from pixel to pixel.
    EXPECT_GT(dusk.landRelief, designed.landRelief / 4);
    EXPECT_LT(dusk.land, noon.land);
    EXPECT_LT(night.land, noon.land / 4);
    EXPECT_LT(night.land, dusk.land);
    // Cover: the land dimmer and its shading softer than under a clear sky; the sky not one
    // flat colour, as it was before the clouds kept their shape.
    EXPECT_LT(overcast.land, noon.land * 0.95);
    EXPECT_LT(overcast.landRelief, noon.landRelief * 0.9);
    EXPECT_GT(overcast.skyRelief, noon.skyRelief / 4);
}
