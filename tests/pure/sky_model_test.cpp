// sky_model_test.cpp: the sun's place through a day, and the daylight sky's published
// behaviour, evaluated on the CPU (the model's per-frame state, the reference's per-pixel
// sky): blue overhead and pale at the horizon at noon, red near a low sun, dark at night.
#include <gtest/gtest.h>

#include <cmath>

#include "app/core/camera.h"
#include "math/matrix.h"
#include "render/core/sky_model.h"
#include "tests/reference/shading_reference.h"

namespace {

using reference::V3;

constexpr double degree = 3.14159265358979323846 / 180;

V3 direction(double elevationDeg, double azimuthDeg) {
    const SkyDirection d = sunFromAngles(elevationDeg, azimuthDeg);
    return {d.x, d.y, d.z};
}

V3 skyAt(const SkyState& s, double elevationDeg, double azimuthDeg) {
    return reference::daylightSky(direction(elevationDeg, azimuthDeg), s);
}

double luminance(V3 c) {
    return 0.2126 * c.x + 0.7152 * c.y + 0.0722 * c.z;
}

SkyState skyForSun(double elevationDeg, double azimuthDeg) {
    return skyStateFor(sunFromAngles(elevationDeg, azimuthDeg), designedHaze, designedClouds);
}

} // namespace

TEST(SkyModel, TheDesignedSunIsExpressibleAsAnglesAndTheDesignedHazeAndCoverAreExact) {
    const SkyDirection d = sunFromAngles(designedSunElevation, designedSunAzimuth);
    const double third = 1 / std::sqrt(3.0); // normalize(0.3, 0.3, -0.3)
    EXPECT_NEAR(d.x, third, 1e-15);
    EXPECT_NEAR(d.y, third, 1e-15);
    EXPECT_NEAR(d.z, -third, 1e-15);
    const SkyState s = skyStateFor(d, designedHaze, designedClouds);
    EXPECT_EQ(s.fogDensity, 1.0f);
    EXPECT_EQ(s.cloudCover[0], 0.0f);
    EXPECT_EQ(s.cloudCover[1], 1.0f);
    // Haze moves the fog both ways, and the cover both ways.
    EXPECT_LT(skyStateFor(d, 0, designedClouds).fogDensity, 1.0f);
    EXPECT_GT(skyStateFor(d, 1, designedClouds).fogDensity, 1.0f);
    EXPECT_GT(skyStateFor(d, designedHaze, 0).cloudCover[0], 0.0f);
    EXPECT_LT(skyStateFor(d, designedHaze, 1).cloudCover[0], 0.0f);
}

TEST(SkyModel, TheSunRisesInTheEastStandsSouthAtNoonAndSetsInTheWest) {
    const struct {
        double hour, x, y, z; // the expected direction
    } cases[] = {
        {6, 1, 0, 0},
        {12, 0, std::cos(35 * degree), std::sin(35 * degree)},
        {18, -1, 0, 0},
        {0, 0, -std::cos(35 * degree), -std::sin(35 * degree)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "hour " << c.hour);
        const SkyDirection d = sunOnDayPath(c.hour);
        EXPECT_NEAR(d.x, c.x, 1e-12);
        EXPECT_NEAR(d.y, c.y, 1e-12);
        EXPECT_NEAR(d.z, c.z, 1e-12);
    }
    // The named times are in order through the day, and dawn and dusk near the horizon.
    for (size_t i = 1; i < std::size(namedTimes); i++)
        EXPECT_GT(namedTimes[i].hour, namedTimes[i - 1].hour);
    EXPECT_NEAR(sunOnDayPath(namedTimes[0].hour).y, 0, std::sin(5 * degree));
}

TEST(SkyModel, ADayRunsOnTheFramesClockFromTheRunsStart) {
    DaylightSettings day;
    day.on = true;
    day.hour = 6;
    day.dayLengthMin = 10;              // 24 hours in 600000 ms
    const uint32_t start = 4294967000u; // the tick count wraps during the run
    const struct {
        uint32_t ticks;
        double hour;
    } cases[] = {{start, 6}, {start + 150000u, 12}, {start + 450000u, 0}, {start + 525000u, 3}};
    for (const auto& c : cases) EXPECT_NEAR(dayHourAt(day, c.ticks, start), c.hour, 1e-9);
    // Without a length, the hour stands; a fixed sun stands wherever the clock is.
    day.dayLengthMin = 0;
    EXPECT_EQ(dayHourAt(day, start + 150000u, start), 6);
    day.fixedSun = true;
    day.elevation = 10;
    day.azimuth = 200;
    const SkyDirection fixed = sunAt(day, start + 150000u, start);
    EXPECT_NEAR(std::asin(fixed.y) / degree, 10, 1e-12);
}

TEST(SkyModel, AtNoonTheSkyIsBluerOverheadThanAtTheHorizon) {
    const SkyState noon = skyStateFor(sunOnDayPath(12), designedHaze, designedClouds);
    const V3 overhead = skyAt(noon, 89, 0);
    const V3 horizon = skyAt(noon, 2, 0);    // away from the sun, which stands at azimuth 180
    EXPECT_GT(overhead.z, overhead.x * 1.3); // blue
    EXPECT_GT(overhead.z / overhead.x, horizon.z / horizon.x);
    // Pale at the horizon: less saturated.
    auto saturation = [](V3 c) {
        return (std::fmax(c.x, std::fmax(c.y, c.z)) - std::fmin(c.x, std::fmin(c.y, c.z))) /
               std::fmax(c.x, std::fmax(c.y, c.z));
    };
    EXPECT_LT(saturation(horizon), saturation(overhead) * 0.8);
}

TEST(SkyModel, TheSkyAndTheSunlightAreRedderNearALowSun) {
    const SkyState low = skyForSun(3, 270);
    const SkyState high = skyForSun(60, 270);
    // Near the sun, beside its disc, at the horizon.
    const V3 nearLow = skyAt(low, 3, 262);
    const V3 nearHigh = skyAt(high, 3, 262);
    EXPECT_GT(nearLow.x / nearLow.z, 1.5 * nearHigh.x / nearHigh.z);
    EXPECT_GT(nearLow.x, nearLow.z);
    // The sunlight on the ground: warm and weaker.
    EXPECT_GT(low.sunLight[0] / low.sunLight[2], 2 * high.sunLight[0] / high.sunLight[2]);
    EXPECT_LT(low.sunLight[1], high.sunLight[1]);
}

TEST(SkyModel, TheNightIsDarkMoonlitAndStarry) {
    const SkyState noon = skyForSun(55, 180);
    const SkyState twilight = skyForSun(-5, 180);
    const SkyState night = skyForSun(-40, 180);
    const double directions[][2] = {{89, 0}, {20, 90}, {2, 0}, {2, 180}};
    for (const auto& d : directions) {
        SCOPED_TRACE(testing::Message() << "elevation " << d[0] << ", azimuth " << d[1]);
        const double day = luminance(skyAt(noon, d[0], d[1]));
        const double dusk = luminance(skyAt(twilight, d[0], d[1]));
        const double dark = luminance(skyAt(night, d[0], d[1]));
        // The twilight glow near the set sun may outshine the noon horizon in the picture,
        // which adapts, but the night is darker than both everywhere.
        EXPECT_LT(dark, dusk);
        EXPECT_LT(dark, day / 3);
        EXPECT_GT(dark, 0); // readable, not black
    }
    for (int c = 0; c < 3; c++) {
        EXPECT_EQ(night.sunLight[c], 0);
        EXPECT_GT(night.moonLight[c], 0);
        EXPECT_EQ(noon.moonLight[c], 0);
        EXPECT_LT(night.ambient[c], noon.ambient[c] / 3);
    }
    EXPECT_GT(night.starLevel, 0);
    EXPECT_EQ(noon.starLevel, 0);
}

// One bearing for both: a camera at yaw A looks towards a sun standing at azimuth A.
TEST(SkyModel, TheSunsAzimuthIsTheCamerasBearing) {
    for (float yaw : {0.0f, 70.0f, -45.0f, 180.0f, 290.0f, 3600.5f}) {
        SCOPED_TRACE(yaw);
        Camera camera;
        camera.yaw = yaw;
        rebuildCameraMatrix(camera);
        const Vec4 ahead = cameraToWorld(camera.rotation, Vec4{0, 0, -1, 0});
        const SkyDirection sun = sunFromAngles(0, yaw);
        EXPECT_NEAR(ahead.x, sun.x, 1e-5);
        EXPECT_NEAR(ahead.y, sun.y, 1e-5);
        EXPECT_NEAR(ahead.z, sun.z, 1e-5);
    }
    // The day's path keeps its compass: the sun rises at +x, azimuth 270, and sets at 90.
    const SkyDirection rising = sunFromAngles(0, 270), setting = sunFromAngles(0, 90);
    EXPECT_NEAR(rising.x, sunOnDayPath(6).x, 1e-12);
    EXPECT_NEAR(setting.x, sunOnDayPath(18).x, 1e-12);
}

namespace {

// The sky's light on a surface facing n, as the shading pass takes it.
V3 skyLightOn(const SkyState& s, V3 n) {
    V3 e{};
    for (int c = 0; c < 3; c++) {
        const double v = s.skyLightMean[c] + n.x * s.skyLightAxes[0][c] +
                         n.y * s.skyLightAxes[1][c] + n.z * s.skyLightAxes[2][c];
        (c == 0 ? e.x : c == 1 ? e.y : e.z) = std::max(v, 0.0);
    }
    return e;
}

} // namespace

// The land takes the sky's light by its normal: more facing up than down, more facing the
// afterglow than away from it at dusk, evenly under a closed cover, which lets little of the
// sun through; at night almost none.
TEST(SkyModel, TheSkyLightsTheLandByItsNormal) {
    const V3 up{0, 1, 0}, down{0, -1, 0};
    const SkyState noon = skyStateFor(sunOnDayPath(12), designedHaze, designedClouds);
    EXPECT_GT(luminance(skyLightOn(noon, up)), 2 * luminance(skyLightOn(noon, down)));
    // Noon's sky is blue: so is its light on a roof.
    EXPECT_GT(skyLightOn(noon, up).z, skyLightOn(noon, up).x);

    const SkyDirection dusk = sunOnDayPath(18.05);
    const SkyState evening = skyStateFor(dusk, designedHaze, designedClouds);
    const double across = std::hypot(dusk.x, dusk.z);
    const V3 towards{dusk.x / across, 0, dusk.z / across}, away{-towards.x, 0, -towards.z};
    EXPECT_LT(evening.sunLight[1], 0.01f); // the sun is down: only the sky lights the land
    EXPECT_GT(luminance(skyLightOn(evening, up)), luminance(skyLightOn(noon, up)) / 4);
    EXPECT_GT(luminance(skyLightOn(evening, towards)), 1.2 * luminance(skyLightOn(evening, away)));

    const SkyState closed = skyStateFor(sunOnDayPath(12), designedHaze, 1);
    for (int c = 0; c < 3; c++) {
        EXPECT_NEAR(closed.sunLight[c], noon.sunLight[c] / 5, 1e-6);
        EXPECT_NEAR(closed.skyLightAxes[0][c], 0, 1e-6);
        EXPECT_NEAR(closed.skyLightAxes[2][c], 0, 1e-6);
    }
    // What the cover holds back of the sun it partly gives back as its own light.
    EXPECT_GT(luminance(skyLightOn(closed, up)), luminance(skyLightOn(noon, up)));

    const SkyState night = skyStateFor(sunOnDayPath(22), designedHaze, designedClouds);
    EXPECT_LT(luminance(skyLightOn(night, up)), luminance(skyLightOn(noon, up)) / 10);
}
