// frame_precision.cpp: how closely drawn frames agree with the exact evaluation of the same
// formulas (world positions and arithmetic in double), near the start and far from it.
//
//   frame_precision [--size WxH] [--png DIR]   the built-in views, one table row each
//   frame_precision [--size WxH] --camera X,Y,Z,YAW,PITCH [--ticks MS] [--against FILE]
//                                              one view; with --against, the exact colours of
//                                              this build's positions against another
//                                              picture of the same view (e.g. an older build's)
//   frame_precision --compare A.png B.png      two pictures of one view, pixel by pixel
//
// A pixel's error is the largest of its three channels' differences, in 1/255 steps. Terrain
// pixels are shaded exactly at the position the terrain pass left in the buffer; sky pixels
// along their exact view ray.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "app/core/camera.h"
#include "app/run.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "render/core/frame_view.h"
#include "terrain/noise.h"
#include "tests/reference/shading_reference.h"

namespace {

using reference::V3;

// Per-pixel errors in 1/255 steps, split by the kind of pixel; all holds every pixel of both
// lists, for the share within a limit and the terrain fraction.
struct Errors {
    std::vector<float> sky, terrain, all;
};

// Takes the vector by value, so sorting leaves the caller's order alone; the index p * size is
// clamped to the last element, so 1000 values give index 990 for p = 0.99 and the maximum, index
// 999, for p = 1.0. Empty gives 0.
float percentile(std::vector<float> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}
double mean(const std::vector<float>& v) {
    double sum = 0;
    for (float e : v) sum += e;
    return v.empty() ? 0 : sum / double(v.size());
}
// Percentage of values at or under limit, so a limit of 0 counts identical pixels; an empty list
// counts as 100.
double within(const std::vector<float>& v, float limit) {
    size_t n = 0;
    for (float e : v) n += e <= limit;
    return v.empty() ? 100 : 100.0 * double(n) / double(v.size());
}

// Both pictures are loaded as three channels whatever their files hold; a failed load or a size
// mismatch returns 1 without printing a table.
int compareImages(const char* a, const char* b) {
    int wa, ha, wb, hb, n;
    unsigned char* pa = stbi_load(a, &wa, &ha, &n, 3);
    unsigned char* pb = stbi_load(b, &wb, &hb, &n, 3);
    if (!pa || !pb || wa != wb || ha != hb) {
        std::fprintf(stderr, "frame_precision: cannot compare %s and %s\n", a, b);
        return 1;
    }
    std::vector<float> errors;
    // A pixel's error is its largest channel difference: (10, 200, 30) against (12, 195, 30) gives
    // 5.
    for (int i = 0; i < wa * ha; ++i) {
        int e = 0;
        for (int c = 0; c < 3; ++c) e = std::max(e, std::abs(pa[3 * i + c] - pb[3 * i + c]));
        errors.push_back(float(e));
    }
    std::printf(
        "mean %.3f/255  p99 %.0f/255  max %.0f/255  within 8/255 %.2f %%  identical %.2f %%\n",
        mean(errors), percentile(errors, 0.99), percentile(errors, 1.0), within(errors, 8),
        within(errors, 0));
    stbi_image_free(pa);
    stbi_image_free(pb);
    return 0;
}

// One view to draw: name labels its table row and names its PNG, yaw and pitch are in degrees,
// ticks in milliseconds go to drawStillFrame.
struct Still {
    std::string name;
    Vec3d position;
    float yaw, pitch;
    uint32_t ticks = 0;
};

} // namespace

int main(int argc, char** argv) {
    int width = 640, height = 360;
    std::string pngFolder, against;
    std::vector<Still> views;
    uint32_t ticks = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        // --compare answers at once with the two following paths; every other argument is ignored.
        if (arg == "--compare" && i + 2 < argc) return compareImages(argv[i + 1], argv[i + 2]);
        double v[5];
        // A value sscanf cannot read falls through to the usage message and exit code 2, with its
        // argument already consumed.
        if (arg == "--size" && hasValue && std::sscanf(argv[++i], "%dx%d", &width, &height) == 2)
            continue;
        if (arg == "--png" && hasValue) {
            pngFolder = argv[++i];
            continue;
        }
        if (arg == "--against" && hasValue) {
            against = argv[++i];
            continue;
        }
        if (arg == "--ticks" && hasValue) {
            // Applies to every --camera view, wherever it stands among the arguments.
            ticks = uint32_t(std::strtoul(argv[++i], nullptr, 10));
            continue;
        }
        if (arg == "--camera" && hasValue &&
            std::sscanf(argv[++i], "%lf,%lf,%lf,%lf,%lf", &v[0], &v[1], &v[2], &v[3], &v[4]) == 5) {
            // The camera text itself becomes the view's name.
            views.push_back({argv[i], {v[0], v[1], v[2]}, float(v[3]), float(v[4])});
            continue;
        }
        std::fprintf(stderr, "usage: frame_precision [--size WxH] [--png DIR] [--camera "
                             "X,Y,Z,YAW,PITCH [--ticks MS] [--against FILE]] | --compare A B\n");
        return 2;
    }

    // The platform is configured before startUp, so the headless surface has the requested size.
    PlatformConfig config;
    config.headless = true;
    config.width = width;
    config.height = height;
    config.errorBoxes = false;
    configurePlatform(config);
    RunPlan plan;
    plan.surface = Surface::headless;
    static App app;
    if (!startUp(app, plan)) return 1;
    reference::quantiseLattice(app.world);

    if (views.empty()) {
        // From the start along (0.8, 0, 0.6): low, 2 above the ground looking slightly down,
        // and high, 60 up looking 35 degrees down.
        const CameraStart start;
        // Five distances give ten views; at 1e4 the views sit 8000 along x and 6000 along z from
        // the start.
        for (double distance : {0.0, 1e4, 1e5, 1e6, 1e7}) {
            const double x = start.position.x + 0.8 * distance;
            const double z = start.position.z + 0.6 * distance;
            // Ground below 0 counts as 0, so the low view stays 2 above the higher of the terrain
            // and 0.
            const double ground = std::max(double(terrainHeightAt(app.world, x, z)), 0.0);
            char name[32];
            // %g keeps names short: 10000 stays "10000", 1e6 becomes "1e+06".
            std::snprintf(name, sizeof name, "%g", distance);
            views.push_back({std::string(name) + ", low", {x, ground + 2.0, z}, start.yaw, -8.0f});
            views.push_back({std::string(name) + ", high", {x, 60.0, z}, start.yaw, -35.0f});
        }
    } else {
        // Built-in views keep ticks 0; only --camera views take --ticks.
        for (Still& view : views) view.ticks = ticks;
    }

    std::vector<unsigned char> other;
    if (!against.empty()) {
        int w, h, n;
        // Four channels, so the picture matches the RGBA layout of the colour read-back.
        unsigned char* pixels = stbi_load(against.c_str(), &w, &h, &n, 4);
        if (!pixels || w != width || h != height) {
            std::fprintf(stderr, "frame_precision: %s is not a %dx%d picture\n", against.c_str(),
                         width, height);
            return 1;
        }
        // Saved top row first; the read-back here is bottom row first.
        other.resize(size_t(width) * height * 4);
        // Saved row y goes to row height - 1 - y.
        for (int y = 0; y < height; ++y)
            std::memcpy(&other[size_t(height - 1 - y) * width * 4], &pixels[size_t(y) * width * 4],
                        size_t(width) * 4);
        stbi_image_free(pixels);
    }

    // Four floats per pixel: grid-local x, y, z and a w above 0 on terrain.
    std::vector<float> positions(size_t(width) * height * 4);
    std::vector<unsigned char> colours(size_t(width) * height * 4);
    std::printf("%-14s %9s %9s %9s %11s %9s\n", "view", "sky mean", "terr mean", "terr p99",
                "<= 8/255 %", "terrain %");
    for (const Still& view : views) {
        const FrameView drawn =
            drawStillFrame(app, {view.position, view.yaw, view.pitch, 0}, view.ticks);
        // Positions come as floats from view 0's position framebuffer; colours then come from the
        // default framebuffer's back buffer, as bytes in tightly packed rows.
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, app.views[0].PositionBuffer);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, positions.data());
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, colours.data());
        if (!pngFolder.empty()) {
            std::string file = view.name;
            // "10000, low" becomes "10000_-low".
            std::replace(file.begin(), file.end(), ' ', '-');
            std::replace(file.begin(), file.end(), ',', '_');
            saveFrameImage(readBackFrame(app.views[0]), (pngFolder + "/" + file + ".png").c_str(),
                           nullptr);
        }
        // With --against, every view is judged on the other picture's colours but on this build's
        // positions.
        if (!other.empty()) colours = other;

        // Buffer positions are relative to the camera's integer part in x and z, so adding it back
        // gives world positions in double.
        const reference::V2 origin{drawn.cameraInt.x, drawn.cameraInt.z};
        const V3 camera{drawn.cameraPos.x, drawn.cameraPos.y, drawn.cameraPos.z};
        // The ticks are read as signed 32-bit and rounded through a float, as a drawn frame's time
        // would be: 1000 ticks give 3.0.
        const double time = float(double(int32_t(view.ticks)) * 0.003);
        Errors e;
        for (int py = 0; py < height; ++py) {
            for (int px = 0; px < width; ++px) {
                const float* p = &positions[(size_t(py) * width + px) * 4];
                const unsigned char* c = &colours[(size_t(py) * width + px) * 4];
                float error;
                // A w above 0 marks a terrain pixel; any other pixel is sky, judged along the ray
                // through its centre.
                if (p[3] > 0) {
                    V3 world{origin.x + p[0], p[1], origin.y + p[2]};
                    error =
                        referenceColourError(c, referenceTerrainColour(world, camera, time, width));
                    e.terrain.push_back(error);
                } else {
                    V3 ray =
                        referenceViewRay(px + 0.5, py + 0.5, width, height, drawn.cameraMatrix);
                    error = referenceColourError(c, referenceSkyColour(ray, camera));
                    e.sky.push_back(error);
                }
                e.all.push_back(error);
            }
        }
        // Columns: sky mean, terrain mean, terrain 99th percentile, share of all pixels within
        // 8/255, and the terrain share of the image.
        std::printf("%-14s %9.3f %9.3f %9.1f %11.2f %9.1f\n", view.name.c_str(), mean(e.sky),
                    mean(e.terrain), percentile(e.terrain, 0.99), within(e.all, 8),
                    100.0 * double(e.terrain.size()) / double(e.all.size()));
    }
    return 0;
}
