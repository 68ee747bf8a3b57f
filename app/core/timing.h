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

// A clock that runs `speed` times as fast as the one it reads: --autopilot-speed plays the
// flight, the clouds and the water faster or slower, like a film. At speed 1 it reads exactly
// what it is given; otherwise the fractions of a millisecond carry over, so no time is lost.
struct PacedClock {
    uint32_t lastReading = 0; // of the clock read
    uint32_t ticks = 0;       // this clock's
    double carry = 0;         // milliseconds not yet whole, below 1
};

PacedClock startPacedClock(uint32_t reading);

// The steady (virtual) clock of headless, recorded and benchmark runs: reading n (from 0, the
// start) is start + floor(n * frameMs), so a frame's reading depends on its number alone and a
// fractional frame time never accumulates rounding.
uint32_t steadyTicks(uint32_t start, double frameMs, uint64_t reading);
uint32_t pacedTicks(PacedClock& clock, uint32_t reading, double speed);
