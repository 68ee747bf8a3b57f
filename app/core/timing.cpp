// timing.cpp: turns the millisecond tick count into a number of fixed 12 ms camera steps,
// carrying the unused remainder from frame to frame.
#include "app/core/timing.h"

#include <cmath>

int cameraStepsDue(StepClock& clock, uint32_t frameTicks) {
    // Signed difference: a counter that wrapped past 2^32 still gives the true small interval.
    const int32_t elapsed = int32_t(frameTicks - clock.lastTick);
    clock.lastTick = frameTicks;
    clock.stepAccumulator += float(elapsed) * 0.05f;

    // Subtracted step by step rather than divided, so the float rounding of the accumulator is
    // the same as in a loop that runs one step per pass. Strict: exactly 0.6 waits.
    int steps = 0;
    while (clock.stepAccumulator > 0.6f) {
        ++steps;
        clock.stepAccumulator -= 0.6f;
    }
    return steps;
}

uint32_t steadyTicks(uint32_t start, double frameMs, uint64_t reading) {
    const double offset = std::floor(double(reading) * frameMs);
    return start + uint32_t(uint64_t(offset));
}

PacedClock startPacedClock(uint32_t reading) {
    return {reading, reading, 0};
}

uint32_t pacedTicks(PacedClock& clock, uint32_t reading, double speed) {
    // Signed, as above: the clock read may wrap past 2^32 between frames.
    const int32_t elapsed = int32_t(reading - clock.lastReading);
    clock.lastReading = reading;
    const double scaled = double(elapsed) * speed + clock.carry;
    const double whole = std::floor(scaled);
    clock.carry = scaled - whole;
    clock.ticks += uint32_t(int64_t(whole));
    return clock.ticks;
}
