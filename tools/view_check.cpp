// view_check.cpp: how much of each frame shows the ground, judged from the frame's pixels. A
// pixel is sky when its colour is the sky's along its view ray (shading_reference's exact
// sky, clouds included), and fog thick enough to leave a pixel that colour hides the ground as
// well as the sky does; every other pixel shows terrain or water. The frames are PNGs the
// program wrote (--record), each knowing its world and camera from its redraw text.
//
//   build/tools/view_check FOLDER [LEAST_PERCENT]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "app/core/camera.h"
#include "render/core/png_text.h"
#include "terrain/noise.h"
#include "terrain/world.h"
#include "tests/reference/shading_reference.h"

namespace {

// Per channel, in 1/255 steps: the GL tests' sky tolerance (2) and a little more for the
// clouds' edges. Ground under fog of 0.97 or more is within it: the fog's sky colour.
constexpr double skyTolerance = 6;

struct Frame {
    uint32_t seed = latticeSeed;
    Camera camera;
};

// The world and the camera from the redraw text's --seed and --camera.
bool readFrame(const std::string& path, Frame* frame) {
    std::string text, error;
    std::vector<std::string> args;
    if (!readPngRedrawText(path, &text, &error) || !splitRedrawText(text, &args)) return false;
    bool hasCamera = false;
    for (size_t i = 0; i + 1 < args.size(); i++) {
        if (args[i] == "--seed")
            frame->seed = uint32_t(std::strtoul(args[i + 1].c_str(), nullptr, 10));
        if (args[i] != "--camera") continue;
        Camera& c = frame->camera;
        hasCamera = std::sscanf(args[i + 1].c_str(), "%lf,%lf,%lf,%f,%f,%f", &c.position.x,
                                &c.position.y, &c.position.z, &c.yaw, &c.pitch, &c.roll) == 6;
    }
    if (hasCamera) rebuildCameraMatrix(frame->camera);
    return hasCamera;
}

// Share of the frame's pixels that are not sky.
double groundShare(const unsigned char* rgb, int width, int height, const Frame& frame) {
    const Vec3d& p = frame.camera.position;
    const reference::V3 camera{p.x, p.y, p.z};
    long ground = 0;
    for (int row = 0; row < height; row++)
        for (int column = 0; column < width; column++) {
            const reference::V3 ray = referenceViewRay(column + 0.5, height - row - 0.5, width,
                                                       height, frame.camera.rotation);
            const reference::V3 sky = referenceSkyColour(ray, camera);
            const unsigned char* c = rgb + 3 * (size_t(row) * size_t(width) + size_t(column));
            const double error = std::max({std::fabs(c[0] - 255 * std::clamp(sky.x, 0.0, 1.0)),
                                           std::fabs(c[1] - 255 * std::clamp(sky.y, 0.0, 1.0)),
                                           std::fabs(c[2] - 255 * std::clamp(sky.z, 0.0, 1.0))});
            ground += error > skyTolerance;
        }
    return double(ground) / double(width * height);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: view_check FOLDER [LEAST_PERCENT]\n");
        return 2;
    }
    const double least = argc == 3 ? std::atof(argv[2]) : 20;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
        if (entry.path().extension() == ".png") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "view_check: no PNG files in %s\n", argv[1]);
        return 2;
    }
    uint32_t lattice = 0;
    bool built = false;
    double lowest = 2;
    std::string lowestFile;
    long below = 0;
    for (const std::string& file : files) {
        Frame frame;
        if (!readFrame(file, &frame)) {
            std::fprintf(stderr, "view_check: %s: no camera in its redraw text\n", file.c_str());
            return 2;
        }
        if (!built || frame.seed != lattice) {
            static World world;
            if (!buildWorld(world, frame.seed)) return 2;
            reference::quantiseLattice(world);
            lattice = frame.seed;
            built = true;
        }
        int width, height, channels;
        unsigned char* rgb = stbi_load(file.c_str(), &width, &height, &channels, 3);
        if (!rgb) {
            std::fprintf(stderr, "view_check: %s: cannot decode\n", file.c_str());
            return 2;
        }
        const double share = groundShare(rgb, width, height, frame);
        stbi_image_free(rgb);
        if (std::getenv("VIEW_CHECK_TRACE")) std::printf("%s %.2f\n", file.c_str(), 100 * share);
        below += 100 * share < least;
        if (share < lowest) {
            lowest = share;
            lowestFile = file;
        }
    }
    const bool ok = below == 0;
    std::printf("%s  least ground in a frame, from its pixels: %.1f %% in %s; %ld of %zu frames "
                "below %g %%\n",
                ok ? "ok  " : "FAIL", 100 * lowest,
                std::filesystem::path(lowestFile).filename().string().c_str(), below, files.size(),
                least);
    return ok ? 0 : 1;
}
