// frame_precision.cpp: how closely drawn frames agree with the exact evaluation of the same
// formulas (world positions and arithmetic in double), near the start and far from it.
//
//   frame_precision [--size WxH] [--png DIR]   the built-in views, one table row each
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

#include "app/camera.h"
#include "app/frame_loop.h"
#include "app/timing.h"
#include "platform/platform.h"
#include "render/gl.h"
#include "render/render_targets.h"
#include "render/screenshot.h"
#include "terrain/noise.h"
#include "tests/shading_reference.h"

namespace {

using reference::V3;

// Each pixel's error goes into sky or terrain by what the position buffer held, and always into
// all as well.
struct Errors {
    std::vector<float> sky, terrain, all;
};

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
// Returns the percentage of errors at or below limit, so a limit of 0 counts identical pixels. An
// empty list gives 100.
double within(const std::vector<float>& v, float limit) {
    size_t n = 0;
    for (float e : v) n += e <= limit;
    return v.empty() ? 100 : 100.0 * double(n) / double(v.size());
}

// The exact colour is clamped to [0, 1] and scaled to 255 without rounding, so even a perfectly
// quantised pixel can show up to 0.5. For example, an exact 0.5 becomes 127.5, and a stored 128
// scores 0.5.
float pixelError(const unsigned char* pixel, V3 exact) {
    const double c[3] = {exact.x, exact.y, exact.z};
    double e = 0;
    for (int i = 0; i < 3; ++i)
        e = std::max(e, std::fabs(pixel[i] - std::clamp(c[i], 0.0, 1.0) * 255));
    return float(e);
}

// Both files are loaded as three channels. A file that cannot be loaded, or images of different
// sizes, return 1. Here a pixel's error is the largest whole-step channel difference.
int compareImages(const char* a, const char* b) {
    int wa, ha, wb, hb, n;
    unsigned char* pa = stbi_load(a, &wa, &ha, &n, 3);
    unsigned char* pb = stbi_load(b, &wb, &hb, &n, 3);
    if (!pa || !pb || wa != wb || ha != hb) {
        std::fprintf(stderr, "frame_precision: cannot compare %s and %s\n", a, b);
        return 1;
    }
    std::vector<float> errors;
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

// A high view puts the camera 60 units up, pitched down 35 degrees. Otherwise the camera sits 2
// units above the ground or above height 0, whichever is higher, pitched down 8 degrees.
struct View {
    const char* name;
    double distance; // from the start, along (0.8, 0, 0.6)
    bool high;
};

} // namespace

int main(int argc, char** argv) {
    int width = 640, height = 360;
    std::string pngFolder;
    // --compare ends the run with that comparison's result. An unknown argument, a missing value
    // or a --size that doesn't read as WxH prints the usage and returns 2.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--compare") && i + 2 < argc)
            return compareImages(argv[i + 1], argv[i + 2]);
        if (!std::strcmp(argv[i], "--size") && i + 1 < argc &&
            std::sscanf(argv[++i], "%dx%d", &width, &height) == 2)
            continue;
        if (!std::strcmp(argv[i], "--png") && i + 1 < argc) {
            pngFolder = argv[++i];
            continue;
        }
        std::fprintf(stderr, "usage: frame_precision [--size WxH] [--png DIR] | --compare A B\n");
        return 2;
    }

    PlatformConfig config;
    config.headless = true;
    config.width = width;
    config.height = height;
    config.virtualClock = true;
    config.errorBoxes = false;
    configurePlatform(config);
    Options options;
    options.headless = true;
    if (!startUp(options)) return 1;
    reference::quantiseLattice();

    const View views[] = {
        {"start, level", 0, false}, {"start, high", 0, true}, {"1e4, low", 1e4, false},
        {"1e4, high", 1e4, true},   {"1e5, low", 1e5, false}, {"1e5, high", 1e5, true},
        {"1e6, low", 1e6, false},   {"1e6, high", 1e6, true}, {"1e7, low", 1e7, false},
        {"1e7, high", 1e7, true},
    };
    std::vector<float> positions(size_t(width) * height * 4);
    std::vector<unsigned char> colours(size_t(width) * height * 4);
    std::printf("%-14s %9s %9s %9s %11s %9s\n", "view", "sky mean", "terr mean", "terr p99",
                "<= 8/255 %", "terrain %");
    for (const View& view : views) {
        const CameraStart start;
        // (0.8, 0, 0.6) has length 1, so distance is measured along the ground. The position stays
        // in double until the camera takes it.
        const double x = start.position.x + 0.8 * view.distance;
        const double z = start.position.z + 0.6 * view.distance;
        const double ground = terrainHeightAt(x, z);
        // Timing and motion are reset so each view's frame depends on its own pose alone, not on
        // the view drawn before it.
        lastTick = 0;
        stepAccumulator = 0;
        cameraPos = {float(x), float(view.high ? 60.0 : std::max(ground, 0.0) + 2.0), float(z)};
        yaw = start.yaw;
        pitch = view.high ? -35.0f : -8.0f;
        roll = 0;
        velocity = {};
        mouseSmooth = {};
        drawFrame();
        // Waits for drawing to finish before either buffer is read back.
        glFinish();
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, PositionBuffer);
        // The position buffer holds each pixel's terrain position relative to the integer camera
        // origin. Its w channel is above 0 only where terrain was drawn, as the test at the pixel
        // loop relies on.
        glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, positions.data());
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, colours.data());
        if (!pngFolder.empty()) {
            // Only the name part is rewritten: "1e4, low" becomes "1e4_-low.png" inside the
            // folder.
            std::string path = pngFolder + "/" + view.name + ".png";
            std::replace(path.begin() + long(pngFolder.size()) + 1, path.end(), ' ', '-');
            std::replace(path.begin() + long(pngFolder.size()) + 1, path.end(), ',', '_');
            saveFrame(path.c_str());
        }

        // The reference rebuilds world positions and the camera from the same integer origin and
        // fraction the frame used.
        const reference::V2 origin{cameraInt.x, cameraInt.z};
        const V3 camera{origin.x - cameraFrac.x, cameraPos.y, origin.y - cameraFrac.z};
        // The ticks are cast to int32, scaled by 0.003 and rounded to a float. This matches the
        // float time the frame's water clock read, at 3 units a second.
        const double time = float(double(int32_t(frameTicks)) * 0.003);
        Errors e;
        for (int py = 0; py < height; ++py) {
            for (int px = 0; px < width; ++px) {
                const float* p = &positions[(size_t(py) * width + px) * 4];
                const unsigned char* c = &colours[(size_t(py) * width + px) * 4];
                float error;
                if (p[3] > 0) {
                    V3 world{origin.x + p[0], p[1], origin.y + p[2]};
                    error = pixelError(c, referenceTerrainColour(world, camera, time, width));
                    e.terrain.push_back(error);
                } else {
                    // The ray goes through the pixel's centre, hence the 0.5 offsets.
                    V3 ray = referenceViewRay(px + 0.5, py + 0.5, width, height, cameraMatrix);
                    error = pixelError(c, referenceSkyColour(ray, camera));
                    e.sky.push_back(error);
                }
                e.all.push_back(error);
            }
        }
        // The columns are the sky mean, the terrain mean and 99th percentile, the share of all
        // pixels within 8/255, and the terrain's share of the picture.
        std::printf("%-14s %9.3f %9.3f %9.1f %11.2f %9.1f\n", view.name, mean(e.sky),
                    mean(e.terrain), percentile(e.terrain, 0.99), within(e.all, 8),
                    100.0 * double(e.terrain.size()) / double(e.all.size()));
    }
    return 0;
}
