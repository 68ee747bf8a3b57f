// flight_check.cpp: measures an autopilot flight against what a good camera operator does,
// from the camera poses of a benchmark's JSON (--benchmark --autopilot --benchmark-json), or
// from the same flight flown here on the CPU alone (--simulate SEED FRAMES WxH FRAME_MS).
// What the frames show is judged on the CPU: rays through a grid of the picture's pixels are
// marched against the terrain height out to the edge of the patch grid.
//
//   build/tools/flight_check flight.json
//   build/tools/flight_check --simulate 2323 15000 64x36 40
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/autopilot.h"
#include "app/core/camera.h"
#include "app/core/timing.h"
#include "terrain/shader_constants.h"
#include "terrain/world.h"

namespace {

// One camera pose per frame: a position in doubles and three angles in floats, read from the
// report or recorded by simulate.
struct Pose {
    Vec3d position;
    float yaw, pitch, roll;
};

// What is judged: the frames' poses plus the seed that rebuilds the same world. width and height
// give the aspect of the sampled view, and frameMs turns frame counts into seconds in main.
// readJson and main both overwrite seed, so latticeSeed stays only when neither sets it.
struct Flown {
    uint32_t seed = latticeSeed;
    int width = 0, height = 0;
    double frameMs = 0;
    std::vector<Pose> poses;
};

// Not a JSON parser. Each key is found by its first occurrence in the text, whichever object holds
// it, and the number after it is read. Every "camera": { match must spell out x, y, z, yaw, pitch
// and roll in exactly this layout and spacing, or the whole read fails.
bool readJson(const char* path, Flown* flown) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
    // %lf skips the spaces after the key's colon; a key that is absent or followed by a non-number
    // fails the read.
    auto number = [&text](const char* key, double* value) {
        const size_t at = text.find(key);
        return at != std::string::npos &&
               std::sscanf(text.c_str() + at + std::strlen(key), "%lf", value) == 1;
    };
    double seed, width, height, frameMs;
    if (!number("\"seed\":", &seed) || !number("\"width\":", &width) ||
        !number("\"height\":", &height) || !number("\"frameMs\":", &frameMs))
        return false;
    flown->seed = uint32_t(seed);
    flown->width = int(width);
    flown->height = int(height);
    flown->frameMs = frameMs;
    // Searching again from at + 1 moves past the match just read, so each camera object is taken
    // once and in file order.
    for (size_t at = text.find("\"camera\": {"); at != std::string::npos;
         at = text.find("\"camera\": {", at + 1)) {
        Pose p;
        if (std::sscanf(text.c_str() + at,
                        "\"camera\": {\"x\": %lf, \"y\": %lf, \"z\": %lf, \"yaw\": %f, "
                        "\"pitch\": %f, \"roll\": %f}",
                        &p.position.x, &p.position.y, &p.position.z, &p.yaw, &p.pitch,
                        &p.roll) != 6)
            return false;
        flown->poses.push_back(p);
    }
    // A report without camera poses counts as unreadable.
    return !flown->poses.empty();
}

// The program's headless autopilot flight, frame by frame, without drawing.
void simulate(const World& world, Flown* flown, long frames) {
    // Flies the autopilot from the default start, so the same seed, size and frame time give the
    // same poses as the program's headless flight.
    Camera camera = resetCamera(CameraStart{}, {flown->width / 2, flown->height / 2});
    AutopilotState pilot = startAutopilot(flown->seed, camera);
    StepClock clock{0, 0};
    for (long frame = 1; frame <= frames; frame++) {
        // Milliseconds elapsed at the end of this frame, rounded: frame 3 at 40 ms gives 120. Each
        // step due by then takes the autopilot's control from the current camera before moving it.
        const uint32_t ticks = uint32_t(std::llround(double(frame) * flown->frameMs));
        for (int steps = cameraStepsDue(clock, ticks); steps > 0; steps--)
            cameraStep(camera, autopilotStep(pilot, world, camera, flown->width, flown->height));
        // The clamps and matrix rebuild come once per frame after the steps, and the pose is
        // recorded only after clampToGround.
        clampPitch(camera);
        rebuildCameraMatrix(camera);
        clampToGround(camera, world);
        flown->poses.push_back({camera.position, camera.yaw, camera.pitch, camera.roll});
    }
}

// Distance in the ground plane only; height is ignored.
double horizontal(const Vec3d& a, const Vec3d& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Share of rays that meet the ground where fog leaves it visible, and of those water and snow,
// through a grid of the picture. The patch grid reaches 256 units either side of the camera.
struct View {
    float terrain, water, snow;
};

// The shading pass's fog over distance t along a ray rising ry, from a camera at height y.
float fogAt(float t, float ry, float y) {
    // Density thins with the camera's height: 0.015 at y = 0, about half that at y = 4.6.
    const float dis = t * t, density = 0.015f * std::exp(-y * 0.15f);
    // For a nearly level ray the formula divides by almost zero, so its limit as ry goes to 0 is
    // used instead: density times 0.0015 times dis.
    float a = std::fabs(ry) > 1e-6f ? density * (1 - std::exp(-dis * ry * 0.0015f)) / ry
                                    : density * 0.0015f * dis;
    a = std::clamp(a, 0.0f, 1.0f);
    // The second term nears 1 as the squared distance reaches fogEndDistanceSq, fading everything
    // into fog by then.
    return std::clamp(a + std::exp(-(fogEndDistanceSq - dis) * 0.00005f), 0.0f, 1.0f);
}

// Only the rotation is built; rays start from the pose's position added by hand. The 32 by 18 grid
// gives 576 rays, and tanHalf is half of a 60-degree vertical field, widened horizontally by the
// aspect.
View lookAt(const World& world, const Pose& pose, float aspect) {
    Camera c;
    c.yaw = pose.yaw;
    c.pitch = pose.pitch;
    c.roll = pose.roll;
    rebuildCameraMatrix(c);
    constexpr int columns = 32, rows = 18;
    const float tanHalf = std::tan(0.5235988f);
    int terrain = 0, water = 0, snow = 0;
    for (int row = 0; row < rows; row++)
        for (int column = 0; column < columns; column++) {
            // Pixel centres across the picture: column 0 gives -0.96875 times tanHalf times
            // aspect, at the left edge.
            const float sx = (2 * (float(column) + 0.5f) / columns - 1) * tanHalf * aspect;
            // Row 0 is the top of the picture, so sy is positive there.
            const float sy = (1 - 2 * (float(row) + 0.5f) / rows) * tanHalf;
            Vec4 d = cameraToWorld(c.rotation, Vec4{sx, sy, -1, 0});
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // Steps grow with distance, 0.25 plus 3 % of t (3.25 at t = 100), so far ground is
            // sampled coarsely.
            for (float t = 0.2f; t < 400; t += 0.25f + t * 0.03f) {
                const double x = pose.position.x + double(d.x / length * t);
                const double y = pose.position.y + double(d.y / length * t);
                const double z = pose.position.z + double(d.z / length * t);
                if (std::fabs(x - pose.position.x) > 256 || std::fabs(z - pose.position.z) > 256)
                    break;
                const float ground = terrainHeightAt(world, x, z);
                // The first sample under the ground is the hit, and each ray counts at most once.
                if (y > ground) continue;
                // Fog this thick leaves the ground the sky's colour: seen as sky (see
                // applyFog in the shading pass; view_check judges the pixels themselves).
                if (fogAt(t, float(d.y / length), float(pose.position.y)) > 0.95f) break;
                terrain++;
                // Water is ground at or below -0.1 and snow ground above 16; both are shares of
                // all rays, not of the rays that hit.
                if (ground <= -0.1f) water++;
                if (ground > 16) snow++;
                break;
            }
        }
    const float all = float(columns * rows);
    return {float(terrain) / all, float(water) / all, float(snow) / all};
}

} // namespace

int main(int argc, char** argv) {
    Flown flown;
    // Built once by buildWorld before any height is read.
    static World world; // large: kept off the stack
    if (argc == 6 && std::strcmp(argv[1], "--simulate") == 0) {
        flown.seed = uint32_t(std::strtoul(argv[2], nullptr, 10));
        // A size not in WxH form leaves width and height at 0.
        std::sscanf(argv[4], "%dx%d", &flown.width, &flown.height);
        flown.frameMs = std::atof(argv[5]);
        if (!buildWorld(world, flown.seed)) return 1;
        simulate(world, &flown, std::atol(argv[3]));
    } else if (argc == 2) {
        if (!readJson(argv[1], &flown)) {
            std::fprintf(stderr, "flight_check: cannot read the poses of %s\n", argv[1]);
            return 2;
        }
        if (!buildWorld(world, flown.seed)) return 1;
    } else {
        std::fprintf(stderr, "usage: flight_check FLIGHT.json | --simulate SEED FRAMES WxH MS\n");
        return 2;
    }

    const std::vector<Pose>& p = flown.poses;
    if (std::getenv("FLIGHT_CHECK_TRACE"))
        for (size_t i = 0; i < p.size(); i++)
            std::printf("%zu %.17g %.17g %.17g %.9g %.9g %.9g ground %.3f\n", i + 1,
                        p[i].position.x, p[i].position.y, p[i].position.z, double(p[i].yaw),
                        double(p[i].pitch), double(p[i].roll),
                        double(terrainHeightAt(world, p[i].position.x, p[i].position.z)));
    const size_t n = p.size();
    // At 40 ms a frame: second is 25 frames, minute 1500 and fifth 5.
    const double frameS = flown.frameMs / 1000;
    const size_t second = size_t(std::lround(1 / frameS));
    const size_t minute = size_t(std::lround(60 / frameS));
    const size_t fifth = size_t(std::lround(0.2 / frameS));

    std::vector<double> above(n);
    for (size_t i = 0; i < n; i++)
        above[i] =
            p[i].position.y - double(terrainHeightAt(world, p[i].position.x, p[i].position.z));
    double lowest = 1e9;
    size_t lowestAt = 0;
    // The first second is skipped, and indices are printed one-based.
    for (size_t i = second; i < n; i++)
        if (above[i] < lowest) {
            lowest = above[i];
            lowestAt = i;
        }
    std::vector<double> sorted = above;
    // For an even count this takes the upper of the two middle values.
    std::nth_element(sorted.begin(), sorted.begin() + long(n / 2), sorted.end());
    const double median = sorted[n / 2];

    double farthest = 0;
    for (size_t i = 0; i < n; i++)
        farthest = std::max(farthest, horizontal(p[i].position, p[0].position));
    // The nearest the flight comes to a place it passed more than a minute earlier.
    double closestReturn = 1e18;
    size_t returnAt = 0;
    // Compares each frame with every frame more than a minute before it; with 15000 frames at 40
    // ms that is about 91 million pairs.
    for (size_t i = minute + 1; i < n; i++)
        for (size_t j = 0; j + minute < i; j++) {
            const double d = horizontal(p[i].position, p[j].position);
            if (d < closestReturn) {
                closestReturn = d;
                returnAt = i;
            }
        }

    double fastestTurn = 0, slowestSecond = 1e18;
    for (size_t i = 0; i + fifth < n; i++)
        fastestTurn = std::max(fastestTurn, std::fabs(double(p[i + fifth].yaw - p[i].yaw)) / 0.2);
    for (size_t i = 0; i + second < n; i++) {
        const Vec3d &a = p[i].position, &b = p[i + second].position;
        // Full 3D travel, unlike horizontal, so a climb or dive counts as movement too.
        slowestSecond = std::min(slowestSecond,
                                 std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                                           (a.z - b.z) * (a.z - b.z)));
    }

    float leastTerrain = 1;
    size_t leastAt = 0, waterFrames = 0, snowFrames = 0;
    const float aspect = float(flown.width) / float(flown.height);
    // Every frame, or every FLIGHT_CHECK_VIEW_EVERY-th when time is short.
    const char* every = std::getenv("FLIGHT_CHECK_VIEW_EVERY");
    // A value that does not parse as a positive number falls back to viewing every frame.
    const size_t viewStep = every ? std::max(1L, std::atol(every)) : 1;
    size_t viewed = 0;
    for (size_t i = 0; i < n; i += viewStep) {
        viewed++;
        const View v = lookAt(world, p[i], aspect);
        if (v.terrain < leastTerrain) {
            leastTerrain = v.terrain;
            leastAt = i;
        }
        // A frame shows water or snow when at least 1 % of its rays meet it.
        if (v.water >= 0.01f) waterFrames++;
        if (v.snow >= 0.01f) snowFrames++;
    }

    // Shares of the frames viewed, not of all frames.
    const double waterShare = 100.0 * double(waterFrames) / double(viewed);
    const double snowShare = 100.0 * double(snowFrames) / double(viewed);
    struct Line {
        const char* what;
        bool ok;
    };
    // text[0] is a heading with no verdict; the other eight pair with the checks below.
    char text[9][160];
    std::snprintf(text[0], 160, "seed %u, %zu frames %.4g ms apart (%.1f s), %dx%d", flown.seed, n,
                  flown.frameMs, double(n) * frameS, flown.width, flown.height);
    std::snprintf(text[1], 160, "height above ground after 1 s: lowest %.2f at frame %zu (>= 1.0)",
                  lowest, lowestAt + 1);
    std::snprintf(text[2], 160, "height above ground: median %.2f (3 to 60)", median);
    std::snprintf(text[3], 160, "farthest from the start: %.0f units (>= 8000)", farthest);
    std::snprintf(text[4], 160,
                  "closest return to a place passed over a minute before: %.0f units at frame "
                  "%zu (>= 200)",
                  closestReturn, returnAt + 1);
    std::snprintf(text[5], 160, "fastest turn over 0.2 s: %.1f degrees a second (<= 45)",
                  fastestTurn);
    std::snprintf(text[6], 160, "least travel in a second: %.2f units (>= 1)", slowestSecond);
    std::snprintf(text[7], 160, "least terrain in a frame: %.1f %% at frame %zu (>= 20 %%)",
                  100.0 * double(leastTerrain), leastAt + 1);
    std::snprintf(text[8], 160,
                  "frames showing water %.1f %% (>= 10 %%), snow %.1f %% (>= 5 %%), of %zu viewed",
                  waterShare, snowShare, viewed);
    // A flight of a minute or less has no return to judge and passes that check.
    const Line lines[] = {
        {text[1], lowest >= 1.0},        {text[2], median >= 3 && median <= 60},
        {text[3], farthest >= 8000},     {text[4], n <= minute || closestReturn >= 200},
        {text[5], fastestTurn <= 45},    {text[6], slowestSecond >= 1},
        {text[7], leastTerrain >= 0.2f}, {text[8], waterShare >= 10 && snowShare >= 5},
    };
    std::printf("%s\n", text[0]);
    bool all = true;
    for (const Line& l : lines) {
        std::printf("%s  %s\n", l.ok ? "ok  " : "FAIL", l.what);
        all = all && l.ok;
    }
    // Exits with 1 when any check fails, 2 on bad arguments or an unreadable report.
    return all ? 0 : 1;
}
