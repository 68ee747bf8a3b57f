// slow_frames.h: noticing, once, that a window's frames come too slowly to fly by (a software
// rasterizer, a large screen), so that the person can be told which options make it smooth.
// Pure: it is handed each frame's time.
#pragma once

struct SlowFrames {
    static constexpr float slowMs = 100;    // under ten frames a second
    static constexpr int framesInARow = 20; // two seconds at least, start-up's first frames aside
    static constexpr int warmupFrames = 5;  // shader code generation, the first uploads
    int seen = 0, inARow = 0;
    bool told = false;
};

// One frame's time in milliseconds; true exactly once, at the frame that completes a run of
// slow frames.
bool noteFrameTime(SlowFrames& slow, float frameMs);
