// redraw_text.cpp: the redraw text, written into a fixed buffer: it is made for every saved
// frame, so it allocates nothing. Its option names are held to the option table by a test
// that parses it back.
#include "app/io/redraw_text.h"

#include <cstdio>
#include <cstring>

#include "app/core/numbers.h"

void describeFrame(char* text, size_t size, uint32_t seed, const Camera& camera, uint32_t ticks,
                   int width, int height, float scale, int quality, const char* light) {
    const Vec3d& p = camera.position;
    char drawOptions[64] = "";
    if (scale != 1)
        std::snprintf(drawOptions, sizeof drawOptions, " --scale %s", shortestFloat(scale).text);
    if (quality != designedQuality)
        std::snprintf(drawOptions + std::strlen(drawOptions),
                      sizeof drawOptions - std::strlen(drawOptions), " --quality %s",
                      qualityName(quality));
    // A still virtual clock at the frame's reading: the camera stays where it is put, and the
    // clouds and water stand as they were. Each number in the fewest digits that give it back.
    std::snprintf(text, size,
                  "cragfield --headless --seed %u --size %dx%d%s --camera %s,%s,%s,%s,%s,%s "
                  "--ticks %u --frame-ms 0 --frames 1%s",
                  unsigned(seed), width, height, drawOptions, shortestDouble(p.x).text,
                  shortestDouble(p.y).text, shortestDouble(p.z).text,
                  shortestFloat(camera.yaw).text, shortestFloat(camera.pitch).text,
                  shortestFloat(camera.roll).text, unsigned(ticks), light);
}

void lightOptions(char* text, size_t size, const DaylightSettings& settings, double hour) {
    if (size) text[0] = '\0';
    if (!settings.on) return;
    int n;
    if (settings.fixedSun)
        n = std::snprintf(text, size, " --sun %s,%s", shortestDouble(settings.elevation).text,
                          shortestDouble(settings.azimuth).text);
    else
        n = std::snprintf(text, size, " --time-of-day %s", shortestDouble(hour).text);
    if (n < 0 || size_t(n) >= size) return;
    if (settings.haze != designedHaze)
        n += std::snprintf(text + n, size - n, " --haze %s", shortestDouble(settings.haze).text);
    if (n < 0 || size_t(n) >= size) return;
    if (settings.clouds != designedClouds)
        std::snprintf(text + n, size - n, " --clouds %s", shortestDouble(settings.clouds).text);
}
