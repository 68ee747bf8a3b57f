// redraw_text.cpp: the redraw text, written into a fixed buffer: it is made for every saved
// frame, so it allocates nothing. Its option names are held to the option table by a test
// that parses it back.
#include "app/io/redraw_text.h"

#include <cstdio>
#include <cstring>

void describeFrame(char* text, size_t size, uint32_t seed, const Camera& camera, uint32_t ticks,
                   int width, int height, float scale, int quality, const char* light) {
    const Vec3d& p = camera.position;
    char drawOptions[64] = "";
    if (scale != 1) std::snprintf(drawOptions, sizeof drawOptions, " --scale %.9g", double(scale));
    if (quality != designedQuality)
        std::snprintf(drawOptions + std::strlen(drawOptions),
                      sizeof drawOptions - std::strlen(drawOptions), " --quality %s",
                      qualityName(quality));
    // A still virtual clock at the frame's reading: the camera stays where it is put, and the
    // clouds and water stand as they were. Seventeen digits give every double back.
    std::snprintf(text, size,
                  "cragfield --headless --seed %u --size %dx%d%s --camera "
                  "%.17g,%.17g,%.17g,%.9g,%.9g,%.9g --ticks %u --frame-ms 0 --frames 1%s",
                  unsigned(seed), width, height, drawOptions, p.x, p.y, p.z, double(camera.yaw),
                  double(camera.pitch), double(camera.roll), unsigned(ticks), light);
}
