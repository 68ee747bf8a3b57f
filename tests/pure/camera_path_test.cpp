// camera_path_test.cpp: the keyed camera path and its file. The path passes through its keys
// to the bit, keeps its speed continuous through every inner key whatever the spacing, stays
// near the keys' box, is lifted over the ground, carries the hour round midnight the short way
// and counts its video frames so that they land on the keys; the file reads back what was
// written and refuses every kind of bad file at its line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/camera_path.h"
#include "app/io/camera_path_file.h"
#include "terrain/world.h"

namespace {

CameraKey key(double time, Vec3d position, float yaw = 0, float pitch = 0, float roll = 0) {
    CameraKey k;
    k.time = time;
    k.camera.position = position;
    k.camera.yaw = yaw;
    k.camera.pitch = pitch;
    k.camera.roll = roll;
    return k;
}

CameraKey withHour(CameraKey k, double hour) {
    k.hasHour = true;
    k.hour = hour;
    return k;
}

Vec3d positionAt(const CameraPath& path, double t) {
    return cameraPathAt(path, t).camera.position;
}

Vec3d minus(const Vec3d& a, const Vec3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

double length(const Vec3d& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

struct NamedPath {
    const char* name;
    std::vector<CameraKey> keys;
};

// Paths whose every inner key has a direction to keep: uneven times, uneven distances, keys a
// hundredth of a unit apart among keys a hundred apart, keys a twentieth of a second apart
// among keys ten seconds apart, and turns both gentle and sharp.
std::vector<NamedPath> smoothPaths() {
    return {
        {"irregular times and distances",
         {key(0, {-536.35, 0.55, 150.8}, 70, 0, 0), key(1.5, {-520, 4, 140}, 80, -5, 2),
          key(9, {-400, 30, 60}, 120, 10, -4), key(10, {-395, 31, 52}, 125, 12, -6),
          key(31, {-100, 80, -300}, 200, -30, 10), key(32.25, {-90, 70, -320}, 230, -35, 12)}},
        {"a tight pair of keys in space",
         {key(0, {0, 10, 0}, 0), key(10, {100, 10, 0}, 10), key(11, {100.01, 10, 0.01}, 20),
          key(20, {200, 20, 50}, 30), key(30, {260, 15, 120}, 40)}},
        {"a tight pair of keys in time",
         {key(2, {0, 5, 0}, 0), key(12, {50, 8, 10}, 40), key(12.05, {52, 8, 11}, 41),
          key(22, {120, 20, 40}, 90), key(40, {200, 25, 20}, 100)}},
        {"a sharp turn and a near reversal",
         {key(0, {0, 0, 0}, 10), key(4, {40, 0, 0}, 20), key(5, {40, 0, 3}, 30),
          key(9, {5, 0, 4}, 60), key(20, {0, 30, 60}, 70)}},
    };
}

TEST(CameraPath, EachKeyIsTheKeysOwnCameraToTheBit) {
    std::vector<NamedPath> paths = smoothPaths();
    paths.push_back({"a hold and a hairpin",
                     {key(0, {1e8 + 0.1, 3, -7}, -350.5f, 88.9f, 35999.5f),
                      key(3, {1e8 + 0.1, 3, -7}, 10.25f, -88.9f, -1),
                      key(3.5, {1e8 + 10.3, 3, -7}, 0, 0, 0), key(7, {1e8, 3, -7}, 1, 1, 1)}});
    for (const NamedPath& p : paths) {
        SCOPED_TRACE(p.name);
        const CameraPath path = buildCameraPath(p.keys);
        for (const CameraKey& k : p.keys) {
            const CameraStart c = cameraPathAt(path, k.time).camera;
            EXPECT_EQ(c.position.x, k.camera.position.x);
            EXPECT_EQ(c.position.y, k.camera.position.y);
            EXPECT_EQ(c.position.z, k.camera.position.z);
            EXPECT_EQ(c.yaw, k.camera.yaw);
            EXPECT_EQ(c.pitch, k.camera.pitch);
            EXPECT_EQ(c.roll, k.camera.roll);
        }
        // Before the first key the camera waits there, after the last it stays.
        EXPECT_EQ(positionAt(path, p.keys[0].time - 5).x, p.keys[0].camera.position.x);
        EXPECT_EQ(positionAt(path, p.keys.back().time + 5).z, p.keys.back().camera.position.z);
        EXPECT_EQ(cameraPathDuration(path), p.keys.back().time);
    }
}

TEST(CameraPath, KeysAtTheEdgesOfWhatAFileHoldsGiveFiniteCameras) {
    // Times a double's step apart beside eleven days, distances from the smallest a double
    // holds to the width of the landscape, repeated keys, the widest angles.
    const std::vector<CameraKey> keys = {
        key(0, {-1e9, -1e9, -1e9}, -36000, -89, 36000),
        key(5e-324, {1e9, 1e9, 1e9}, 36000, 89, -36000),
        key(1e-300, {1e9, 1e9, 1e9}, 35999, 89, -36000),
        key(1, {1e9, 1e9, 1e9 - 1e-7}, 0, 0, 0),
        key(1 + 2.2e-16, {5e-324, 0, 0}, 0.5f, 0, 0),
        key(1e6, {0, 0, 0}, 1e-30f, 1e-30f, 0),
    };
    const CameraPath path = buildCameraPath(keys);
    for (size_t j = 0; j + 1 < keys.size(); j++)
        for (int n = 0; n <= 100; n++) {
            const double t = keys[j].time + (keys[j + 1].time - keys[j].time) * n / 100;
            const CameraStart c = cameraPathAt(path, t).camera;
            for (double v : {c.position.x, c.position.y, c.position.z, double(c.yaw),
                             double(c.pitch), double(c.roll)})
                ASSERT_TRUE(std::isfinite(v)) << j << " " << n;
            EXPECT_LE(std::fabs(c.position.x), 1.1e9);
            EXPECT_LE(std::fabs(c.pitch), 89);
        }
    for (const CameraKey& k : keys)
        EXPECT_EQ(cameraPathAt(path, k.time).camera.position.y, k.camera.position.y);
}

// A float angle's finite difference over dt is off by up to a float step over dt.
double floatSlack(double angle, double dt) {
    return 2 * std::ldexp(std::max(std::fabs(angle), 1.0), -23) / dt;
}

TEST(CameraPath, SpeedIsContinuousThroughEveryInnerKeyAndZeroAtTheEnds) {
    for (const NamedPath& p : smoothPaths()) {
        SCOPED_TRACE(p.name);
        const CameraPath path = buildCameraPath(p.keys);
        const std::vector<CameraKey>& k = p.keys;
        for (size_t i = 1; i + 1 < k.size(); i++) {
            SCOPED_TRACE(i);
            const double t = k[i].time;
            const double before = t - k[i - 1].time, after = k[i + 1].time - t;
            const double dt = 1e-5 * std::min(before, after);
            const Vec3d here = positionAt(path, t);
            const Vec3d in = minus(here, positionAt(path, t - dt));
            const Vec3d out = minus(positionAt(path, t + dt), here);
            const Vec3d vIn{in.x / dt, in.y / dt, in.z / dt};
            const Vec3d vOut{out.x / dt, out.y / dt, out.z / dt};
            const double speed = std::max(length(vIn), length(vOut));
            EXPECT_LE(length(minus(vOut, vIn)), 0.02 * speed);
            // Not by stopping at every key: at least a tenth of the slower neighbour's mean.
            const double slower =
                std::min(length(minus(k[i].camera.position, k[i - 1].camera.position)) / before,
                         length(minus(k[i + 1].camera.position, k[i].camera.position)) / after);
            EXPECT_GE(speed, 0.1 * slower);

            // The angles too, over a longer step since they come out as floats, and each
            // side's slope extrapolated from steps of da and 2 da: an angle that turns back at
            // the key has zero slope there, and a plain difference would see its curvature.
            const double da = 1e-3 * std::min(before, after);
            const float CameraStart::*const angles[] = {&CameraStart::yaw, &CameraStart::pitch,
                                                        &CameraStart::roll};
            for (auto a : angles) {
                auto angle = [&](double at) { return double(cameraPathAt(path, at).camera.*a); };
                const double here = angle(t);
                auto slope = [&](double step) {
                    return (4 * angle(t + step) - angle(t + 2 * step) - 3 * here) / (2 * step);
                };
                const double rateIn = slope(-da), rateOut = slope(da);
                EXPECT_NEAR(rateIn, rateOut,
                            0.02 * std::max(std::fabs(rateIn), std::fabs(rateOut)) +
                                4 * floatSlack(here, da));
            }
        }
        // Eased out of the first key and into the last: over a hundred-thousandth of the end
        // interval the camera moves a few millionths of that interval's mean speed.
        const size_t last = k.size() - 1;
        const struct { size_t end, other; } ends[] = {{0, 1}, {last, last - 1}};
        for (const auto& e : ends) {
            const double interval = std::fabs(k[e.other].time - k[e.end].time);
            const double mean =
                length(minus(k[e.other].camera.position, k[e.end].camera.position)) / interval;
            const double dt = 1e-5 * interval * (e.end == 0 ? 1 : -1);
            const double moved =
                length(minus(positionAt(path, k[e.end].time + dt), k[e.end].camera.position));
            EXPECT_LT(moved / std::fabs(dt), 1e-3 * mean);
        }
    }
}

TEST(CameraPath, AnglesTurnTheShortWayAndPitchStaysBetweenItsKeys) {
    const std::vector<CameraKey> keys = {
        key(0, {0, 0, 0}, 350, 0, -170), key(2, {10, 0, 0}, 10, 80, 170),
        key(2.3, {11, 0, 1}, 30, 89, 160), key(9, {20, 5, 1}, 40, -89, 150)};
    const CameraPath path = buildCameraPath(keys);
    double yaw = 350, roll = -170;
    for (int n = 1; n < 200; n++) {
        const CameraStart c = cameraPathAt(path, n * 0.01).camera;
        // 350 to 10 is 20 degrees up through 360; -170 to 170 is 20 down through -180.
        EXPECT_GE(c.yaw, yaw);
        EXPECT_LE(c.yaw, 370);
        EXPECT_LE(c.roll, roll);
        EXPECT_GE(c.roll, -190);
        yaw = c.yaw;
        roll = c.roll;
    }
    // At the key its own yaw: a whole turn from where the turn arrived, the same view.
    EXPECT_NEAR(cameraPathAt(path, 2 - 1e-7).camera.yaw - 360, 10, 1e-3);
    EXPECT_EQ(cameraPathAt(path, 2).camera.yaw, 10);
    // Between two keys the pitch stays within theirs: 89 is never passed on the way up to it.
    for (size_t j = 0; j + 1 < keys.size(); j++) {
        const float a = keys[j].camera.pitch, b = keys[j + 1].camera.pitch;
        for (int n = 1; n < 500; n++) {
            const double t = keys[j].time + (keys[j + 1].time - keys[j].time) * n / 500;
            const float pitch = cameraPathAt(path, t).camera.pitch;
            EXPECT_GE(pitch, std::min(a, b)) << t;
            EXPECT_LE(pitch, std::max(a, b)) << t;
        }
    }
}

// The farthest any point of a segment lies outside the keys' box, over the segment's length.
double worstOutside(const CameraPath& path) {
    const std::vector<CameraKey>& k = path.keys;
    Vec3d lo = k[0].camera.position, hi = lo;
    for (const CameraKey& c : k) {
        const Vec3d& p = c.camera.position;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    auto out = [](double v, double low, double high) { return std::max({0.0, low - v, v - high}); };
    double worst = 0;
    for (size_t j = 0; j + 1 < k.size(); j++) {
        const double spacing = length(minus(k[j + 1].camera.position, k[j].camera.position));
        for (int n = 1; n < 2000; n++) {
            const double t = k[j].time + (k[j + 1].time - k[j].time) * n / 2000;
            const Vec3d p = positionAt(path, t);
            const Vec3d e{out(p.x, lo.x, hi.x), out(p.y, lo.y, hi.y), out(p.z, lo.z, hi.z)};
            worst = std::max(worst, length(e) / spacing);
        }
    }
    return worst;
}

TEST(CameraPath, NoPointLiesATenthOfItsKeySpacingOutsideTheKeysBox) {
    std::vector<NamedPath> paths = smoothPaths();
    // A hairpin at the top of the box: a plain centripetal curve rises a fifth of the top
    // segment's length above it.
    paths.push_back(
        {"a hairpin at the box's edge",
         {key(0, {0, -100, 0}), key(10, {0, 0, 0}), key(11, {1, 0, 0}), key(21, {1, -100, 0})}});
    // Square corners in three axes at once, with a short side between long ones.
    paths.push_back({"a zigzag through the corners",
                     {key(0, {0, 0, 0}), key(3, {50, 0, 0}), key(3.2, {50, 2, 1}),
                      key(9, {0, 2, 1}), key(9.1, {0, 2.5, 1.5}), key(20, {50, 2.5, 1.5})}});
    for (const NamedPath& p : paths) {
        SCOPED_TRACE(p.name);
        EXPECT_LE(worstOutside(buildCameraPath(p.keys)), 0.1);
    }
}

TEST(CameraPath, APathUnderAHillRisesOverItAndIsLeftAloneElsewhere) {
    static World world;
    ASSERT_TRUE(buildWorld(world, latticeSeed));
    // Near the start along x the ground rises to about 14 between x = -440 and -400; the keys
    // lie a unit above the water on either side.
    const CameraPath path = buildCameraPath(
        {key(0, {-560, 1, 150.8}), key(6, {-380, 1.2, 151}), key(8, {-340, 1, 150})});
    int lifted = 0, untouched = 0;
    for (int n = 0; n <= 800; n++) {
        const PathPoint raw = cameraPathAt(path, n * 0.01);
        PathPoint point = raw;
        keepPathAboveGround(point, world);
        const Vec3d& p = point.camera.position;
        const double ground = terrainHeightAt(world, p.x, p.z);
        EXPECT_EQ(p.x, raw.camera.position.x);
        EXPECT_EQ(p.z, raw.camera.position.z);
        EXPECT_GE(p.y, ground + 0.2);
        if (raw.camera.position.y < ground) {
            lifted++;
            EXPECT_NEAR(p.y, ground + 0.25, 1e-5);
        } else if (raw.camera.position.y > ground + 0.26) {
            untouched++;
            EXPECT_EQ(p.y, raw.camera.position.y);
        }
    }
    EXPECT_GT(lifted, 50);
    EXPECT_GT(untouched, 50);
}

// The distance from a to b round the clock.
double hoursApart(double a, double b) {
    const double d = std::fabs(a - b);
    return std::min(d, 24 - d);
}

TEST(CameraPath, TheHourCrossesMidnightTheShortWay) {
    // Two keys: the hour eases from 23 to 1 as 3s^2 - 2s^3 of the way, through midnight.
    const CameraPath two =
        buildCameraPath({withHour(key(0, {0, 0, 0}), 23), withHour(key(8, {10, 0, 0}), 1)});
    for (int n = 0; n <= 16; n++) {
        const double s = n / 16.0;
        const double expected = std::fmod(23 + 2 * s * s * (3 - 2 * s), 24);
        const PathPoint point = cameraPathAt(two, 8 * s);
        ASSERT_TRUE(point.hasHour);
        EXPECT_GE(point.hour, 0);
        EXPECT_LT(point.hour, 24);
        EXPECT_NEAR(hoursApart(point.hour, expected), 0, 1e-12) << s;
    }
    EXPECT_EQ(cameraPathAt(two, 4).hour, 0); // 24 is written 0

    // Keys without an hour between keys with hours take the hour of their time; before the
    // first hour and after the last the hour stands.
    const CameraPath mixed =
        buildCameraPath({key(0, {0, 0, 0}), withHour(key(5, {1, 0, 0}), 21.5), key(9, {2, 0, 0}),
                         withHour(key(20, {3, 0, 0}), 2), withHour(key(30, {4, 0, 0}), 24)});
    EXPECT_EQ(cameraPathAt(mixed, 0).hour, 21.5);
    EXPECT_EQ(cameraPathAt(mixed, 5).hour, 21.5);
    EXPECT_EQ(cameraPathAt(mixed, 20).hour, 2);
    EXPECT_EQ(cameraPathAt(mixed, 30).hour, 0);
    EXPECT_EQ(cameraPathAt(mixed, 99).hour, 0);
    double previous = 21.5;
    for (int n = 1; n <= 300; n++) {
        const double t = 5 + n * 0.05;
        const double hour = cameraPathAt(mixed, t).hour;
        EXPECT_GE(hour, 0);
        EXPECT_LT(hour, 24);
        // Always forward, never the long way through noon.
        const double step = std::fmod(hour - previous + 36, 24) - 12;
        EXPECT_GE(step, -1e-12) << t;
        EXPECT_LT(step, 0.5) << t;
        previous = hour;
    }
    EXPECT_TRUE(cameraPathAt(mixed, 9).hasHour);
    EXPECT_FALSE(cameraPathAt(buildCameraPath(smoothPaths()[0].keys), 3).hasHour);
}

TEST(CameraPath, VideoFramesRunFromTheFirstKeyToTheLastAndLandOnTheKeys) {
    const struct {
        double first, last;
        int fps;
        long frames;
    } cases[] = {
        {0, 40, 30, 1201},
        {0, 40, 24, 961},
        {2.5, 10, 30, 226},
        {0, 0.75, 240, 181},
        // 0.3 - 0.1 is a hair under 0.2: the last key still gets its frame.
        {0.1, 0.3, 10, 3},
        {0.1, 0.4, 10, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        SCOPED_TRACE(c.last);
        const CameraPath path =
            buildCameraPath({key(c.first, {0, 0, 0}), key((c.first + c.last) / 2, {5, 1, 0}),
                             key(c.last, {9, 0, 2})});
        EXPECT_EQ(cameraPathFrameCount(path, c.fps), c.frames);
        EXPECT_EQ(cameraPathFrameTime(path, c.fps, 1), c.first);
        EXPECT_EQ(cameraPathFrameTime(path, c.fps, c.frames), c.last);
    }
    // A whole second's frame lands on the whole second; an inner key at a frame's time is hit.
    const CameraPath forty =
        buildCameraPath({key(0, {0, 0, 0}), key(12.5, {40, 0, 0}), key(40, {100, 10, 0})});
    for (int fps : {24, 25, 30, 60, 240})
        for (int k = 0; k <= 40; k++)
            EXPECT_EQ(cameraPathFrameTime(forty, fps, 1 + long(k) * fps), k);
    EXPECT_EQ(cameraPathFrameTime(forty, 30, 376), 12.5);
    EXPECT_DOUBLE_EQ(cameraPathFrameTime(forty, 30, 377), 12.5 + 1 / 30.0);
    const CameraPath decimal =
        buildCameraPath({key(0.1, {0, 0, 0}), key(0.3, {1, 0, 0}), key(0.7, {2, 0, 0})});
    EXPECT_EQ(cameraPathFrameTime(decimal, 10, 3), 0.3); // 0.1 + 0.2 is not 0.3
    EXPECT_EQ(cameraPathFrameTime(decimal, 10, 7), 0.7);
}

TEST(CameraPathFile, WhatTheWriterWritesReadsBackToTheBit) {
    CameraPathFile file;
    file.hasSeed = true;
    file.seed = 4294967295u;
    file.keys = {withHour(key(0, {-536.35, 0.55, 150.8}, 70, 0, 0), 6.2),
                 key(0.1, {1e9, -1e9, 1.0 / 3}, -35999.9f, 88.99f, 1.0f / 3),
                 withHour(key(1e6, {-0.0, 5e-324, 2}, 0.1f, -89, 12345.678f), 24)};
    const std::string text = cameraPathText(file);
    // Numbers in their fewest digits: a file to read and to edit by hand.
    EXPECT_NE(text.find("\n0 -536.35,0.55,150.8,70,0,0 hour 6.2\n"), std::string::npos) << text;
    char name[] = "/tmp/camera_path_testXXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(writeCameraPathFile(name, file), "");
    CameraPathFile back;
    ASSERT_EQ(readCameraPathFile(name, &back), "");
    std::remove(name);
    EXPECT_TRUE(back.hasSeed);
    EXPECT_EQ(back.seed, file.seed);
    ASSERT_EQ(back.keys.size(), file.keys.size());
    for (size_t i = 0; i < file.keys.size(); i++) {
        const CameraKey& a = file.keys[i];
        const CameraKey& b = back.keys[i];
        EXPECT_EQ(b.time, a.time);
        EXPECT_EQ(std::signbit(b.camera.position.x), std::signbit(a.camera.position.x));
        EXPECT_EQ(b.camera.position.x, a.camera.position.x);
        EXPECT_EQ(b.camera.position.y, a.camera.position.y);
        EXPECT_EQ(b.camera.position.z, a.camera.position.z);
        EXPECT_EQ(b.camera.yaw, a.camera.yaw);
        EXPECT_EQ(b.camera.pitch, a.camera.pitch);
        EXPECT_EQ(b.camera.roll, a.camera.roll);
        EXPECT_EQ(b.hasHour, a.hasHour);
        EXPECT_EQ(b.hour, a.hour);
    }
    CameraPathFile plain;
    ASSERT_EQ(parseCameraPathFile("cragfield path 1 # by hand\n\n0 1,2,3,4,5\n\n# later\n"
                                  "2.5\t6,7,8,9,10,11 hour 0\r\n",
                                  "plain", &plain),
              "");
    EXPECT_FALSE(plain.hasSeed);
    EXPECT_EQ(plain.seed, latticeSeed);
    ASSERT_EQ(plain.keys.size(), 2u);
    EXPECT_EQ(plain.keys[0].camera.roll, 0);
    EXPECT_FALSE(plain.keys[0].hasHour);
    EXPECT_EQ(plain.keys[1].camera.roll, 11);
    EXPECT_TRUE(plain.keys[1].hasHour);
}

TEST(CameraPathFile, RefusesEveryKindOfBadFileAtItsLine) {
    using namespace std::string_literals;
    const std::string head = "cragfield path 1\n# a comment\n\n";
    const std::string two = "0 0,0,0,0,0\n5 1,1,1,0,0\n";
    const struct {
        const char* what;
        std::string text;
        int line;
        const char* words;
    } cases[] = {
        {"empty", "", 1, "empty: not a path file"},
        {"a flight file", "cragfield-flight 2\nseed 1\n", 1,
         "does not begin with \"cragfield path 1\""},
        {"a comment first", "# mine\n" + head + two, 1, "does not begin with"},
        {"a later version", "cragfield path 2\n" + two, 1, "format version 2 is not known"},
        {"a NUL byte", head + "0 0,0,0,0,0\n5 1,1\0,1,0,0\n"s, 5, "NUL"},
        {"the same time twice", head + two + "5 2,2,2,0,0\n", 6,
         "the time 5 does not come after the key before it, at 5"},
        {"a time going back", head + two + "4.5 2,2,2,0,0\n", 6, "times must increase"},
        {"a negative time", head + "-1 0,0,0,0,0\n" + two, 4, "the time -1 is out of range"},
        {"a time past the longest", head + two + "2e6 0,0,0,0,0\n", 6, "from 0 to 1e+06 seconds"},
        {"X out of range", head + "0 2e9,0,0,0,0\n5 0,0,0,0,0\n", 4,
         "X = 2000000000 is out of range, from -1e+09 to 1e+09"},
        {"pitch out of range", head + two + "6 0,0,0,0,95\n", 6,
         "PITCH = 95 is out of range, from -89 to 89 degrees"},
        {"yaw out of range", head + two + "6 0,0,0,36001,0\n", 6, "YAW = 36001 is out of range"},
        {"roll out of range", head + two + "6 0,0,0,0,0,-4e4\n", 6, "ROLL = -40000 is out"},
        {"a coordinate not finite", head + two + "6 0,inf,0,0,0\n", 6, "Y must be a finite number"},
        {"too few numbers", head + two + "6 0,0,0,0\n", 6,
         "expected X,Y,Z,YAW,PITCH[,ROLL] as numbers"},
        {"no camera", head + two + "6\n", 6, "a key without its camera"},
        {"an hour past 24", head + "0 0,0,0,0,0 hour 25\n" + two, 4,
         "the hour 25 is outside 0 to 24"},
        {"a negative hour", head + two + "6 0,0,0,0,0 hour -0.5\n", 6, "the hour -0.5 is outside"},
        {"an hour without a number", head + two + "6 0,0,0,0,0 hour\n", 6, "expected \"hour H\""},
        {"an hour that is a name", head + two + "6 0,0,0,0,0 hour noon\n", 6, "H a number: noon"},
        {"text after the camera", head + two + "6 0,0,0,0,0 dusk\n", 6, "unexpected text after"},
        {"text after the hour", head + two + "6 0,0,0,0,0 hour 3 4\n", 6, "unexpected text after"},
        {"an unknown line", head + "camera 0,0,0,0,0\n" + two, 4, "unexpected \"camera\""},
        {"a seed after the keys", head + two + "seed 5\n", 6,
         "the seed line comes before the keys"},
        {"a second seed", head + "seed 1\nseed 2\n" + two, 5, "a second seed line"},
        {"a seed out of range", head + "seed 4294967296\n" + two, 4, "expected \"seed N\""},
        {"one key", head + "0 0,0,0,0,0\n# end\n", 6, "at least two keys; this one has 1"},
        {"no key", head + "seed 3\n", 5, "at least two keys; this one has 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CameraPathFile file;
        const std::string error = parseCameraPathFile(c.text, "bad.path", &file);
        const std::string at = "bad.path:" + std::to_string(c.line) + ": ";
        EXPECT_EQ(error.substr(0, at.size()), at) << error;
        EXPECT_NE(error.find(c.words), std::string::npos) << error;
    }
}

TEST(CameraPathFile, AFileThatCannotBeReadIsRefusedByName) {
    const struct {
        const char* path;
        const char* words;
    } cases[] = {{"/nonexistent/keys.path", "/nonexistent/keys.path: cannot read: No such file"},
                 {"/tmp", "/tmp: cannot read: Is a directory"}};
    for (const auto& c : cases) {
        CameraPathFile file;
        const std::string error = readCameraPathFile(c.path, &file);
        EXPECT_EQ(error.rfind(c.words, 0), 0u) << error;
    }
}

} // namespace
