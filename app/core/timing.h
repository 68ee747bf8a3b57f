// timing.h: the fixed-step clock. The camera advances once for every 12 ms of elapsed time
// whatever the frame rate; the remainder carries over to the next frame.
#pragma once

#include <cstdint>

struct StepClock {
    uint32_t lastTick = 0;     // the previous frame's tick reading
    float stepAccumulator = 0; // in units of 20 ms: one millisecond adds 0.05
};

// Takes this frame's tick reading and returns how many camera steps are due. The elapsed
// time is a signed 32-bit difference, so the counter's wrap after 2^32 ms is harmless.
int cameraStepsDue(StepClock& clock, uint32_t frameTicks);
