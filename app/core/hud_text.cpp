// hud_text.cpp: the on-screen display's lines, and the frame rate it shows.
#include "app/core/hud_text.h"

#include <cstdio>

// Rounded to the nearest minute and wrapped at a day: hour 23.995 gives 1439.7 + 0.5, int 1440, %
// 1440 = 0, so "00:00" and never "24:00".
void writeHudText(char* text, size_t size, const HudFigures& f) {
    char rate[48] = "-- fps";
    if (f.framesPerSecond > 0)
        std::snprintf(rate, sizeof rate, "%.1f fps  %.1f ms", f.framesPerSecond, f.frameMs);
    char hour[32] = "designed light";
    if (f.daylight) {
        const int minutes = int(f.hour * 60 + 0.5) % (24 * 60);
        std::snprintf(hour, sizeof hour, "%02d:%02d", minutes / 60, minutes % 60);
    }
    std::snprintf(text, size,
                  "%s\nscale %.4g  quality %s\nseed %u  %s\nx %.1f  z %.1f\nheight %.1f  "
                  "(%.1f over the ground)",
                  rate, double(f.scale), f.quality, unsigned(f.seed), hour, f.position.x,
                  f.position.z, f.position.y, f.position.y - f.ground);
}

void countHudFrame(HudRate& rate, double now) {
    // The first call only opens the window: no frame interval has ended yet, so nothing is
    // counted.
    if (rate.windowStart < 0) {
        rate.windowStart = now;
        return;
    }
    rate.frames++;
    const double elapsed = now - rate.windowStart;
    // The figures hold until half a second has gone: 30 frames over 0.5 s give 60 fps and 16.7 ms.
    if (elapsed < 0.5) return;
    rate.framesPerSecond = double(rate.frames) / elapsed;
    rate.frameMs = elapsed * 1000 / double(rate.frames);
    rate.windowStart = now;
    rate.frames = 0;
}
