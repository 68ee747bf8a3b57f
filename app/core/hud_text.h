// hud_text.h: the on-screen display's text, from the frame's figures: the frame rate and a
// frame's time, the drawing scale and the quality level the frame-rate hold chose, the world's
// seed, the hour, and where the camera is. Pure: the display draws whatever this writes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/matrix.h"

struct HudFigures {
    double framesPerSecond = 0; // 0: not measured yet
    double frameMs = 0;
    float scale = 1;
    const char* quality = "";
    uint32_t seed = 0;
    bool daylight = false;
    double hour = 0;
    Vec3d position;
    double ground = 0; // the terrain's height under the camera
};

// A few lines, '\n' between them, into text (always ended).
void writeHudText(char* text, size_t size, const HudFigures& figures);

// Frame times smoothed for reading: a figure a person can read changes a few times a second.
struct HudRate {
    double windowStart = -1; // seconds
    long frames = 0;
    double framesPerSecond = 0, frameMs = 0;
};

// One presented frame at the CPU clock now (seconds); the figures are taken anew each half
// second.
void countHudFrame(HudRate& rate, double now);
