// timing_test.cpp: the fixed 12 ms camera step count, checked against whole-millisecond
// counting: after T ms from an empty accumulator, a step is due for every 12 k < T.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "app/core/timing.h"

namespace {

// Steps due in total after t whole milliseconds; the comparison is strict, so 12 ms is not
// enough for the first one.
int stepsAfter(int64_t t) {
    return t > 0 ? int((t - 1) / 12) : 0;
}

StepClock clock;

void startClock(uint32_t ticks) {
    clock = {ticks, 0};
}

TEST(CameraTiming, OneStepForEachTwelveMillisecondsElapsed) {
    // The exact-boundary cases rest on 12 x 0.05 rounding to the same float as 0.6.
    ASSERT_EQ(12 * 0.05f, 0.6f);
    for (int elapsed : {0, 1, 5, 11, 12, 13, 23, 25, 50, 100, 121, 250}) {
        SCOPED_TRACE(elapsed);
        startClock(5000);
        const int steps = cameraStepsDue(clock, 5000 + elapsed);
        EXPECT_EQ(steps, stepsAfter(elapsed));
        EXPECT_EQ(clock.lastTick, uint32_t(5000 + elapsed));
        // What is left, in units of 20 ms; a few float roundings on values below 13.
        EXPECT_NEAR(clock.stepAccumulator, (elapsed - 12 * steps) * 0.05, 1e-5);
        EXPECT_LE(clock.stepAccumulator, 0.6f);
    }
}

TEST(CameraTiming, RemainderCarriesToTheNextFrames) {
    // Frame lengths prime to 12, at most 11 frames: no running total lands on a multiple of
    // 12 ms, where float rounding could tip a step either way.
    for (int frameMs : {1, 5, 7, 13, 17, 25}) {
        SCOPED_TRACE(frameMs);
        startClock(100);
        int total = 0;
        for (int frame = 1; frame <= 11; ++frame) {
            const int steps = cameraStepsDue(clock, uint32_t(100 + frame * frameMs));
            EXPECT_EQ(steps, stepsAfter(frame * frameMs) - stepsAfter((frame - 1) * frameMs))
                << "frame " << frame;
            total += steps;
        }
        EXPECT_EQ(total, stepsAfter(11 * frameMs));
        EXPECT_NEAR(clock.stepAccumulator, (11 * frameMs - 12 * total) * 0.05, 1e-5);
    }
}

TEST(CameraTiming, TickCounterWrapIsHarmless) {
    const struct {
        uint32_t last, now;
        int elapsed; // the true interval across the wrap, worked out by hand
    } cases[] = {
        {0xFFFFFFF0u, 0x00000010u, 32},
        {0xFFFFFFFFu, 0x0000000Cu, 13},
        {0xFFFFFFFBu, 0x00000002u, 7},
        {0x7FFFFFF0u, 0x80000010u, 32}, // the signed middle of the range
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsed);
        startClock(c.last);
        EXPECT_EQ(cameraStepsDue(clock, c.now), stepsAfter(c.elapsed));
        EXPECT_EQ(clock.lastTick, c.now);
        EXPECT_NEAR(clock.stepAccumulator, (c.elapsed - 12 * stepsAfter(c.elapsed)) * 0.05, 1e-5);
    }
}

TEST(CameraTiming, ClockGoingBackTakesTimeAway) {
    // Signed elapsed time: a reading 5 ms behind the last one subtracts 5 ms.
    startClock(1000);
    EXPECT_EQ(cameraStepsDue(clock, 1010), 0);
    EXPECT_EQ(cameraStepsDue(clock, 1005), 0);
    EXPECT_NEAR(clock.stepAccumulator, 5 * 0.05, 1e-6);
    // Net 16 ms: one step, 4 ms left. Ignoring the backward step would leave 9 ms.
    EXPECT_EQ(cameraStepsDue(clock, 1016), 1);
    EXPECT_NEAR(clock.stepAccumulator, 4 * 0.05, 1e-6);
}

TEST(CameraTiming, StallRunsAllMissedStepsAtOnce) {
    for (int stallMs : {1000, 10000, 60000}) {
        SCOPED_TRACE(stallMs);
        startClock(42);
        const int steps = cameraStepsDue(clock, uint32_t(42 + stallMs));
        // Each subtraction rounds by at most half an ulp of the largest accumulator value,
        // that is 1 / 1.2 ulp of a step; plus one for the strict boundary.
        const float peak = float(stallMs) * 0.05f;
        const double ulp = std::nextafter(peak, 2 * peak) - peak;
        EXPECT_NEAR(steps, stepsAfter(stallMs), 1 + stepsAfter(stallMs) * ulp / 1.2);
        // The last subtraction is exact (Sterbenz), so the remainder stays in (0, 0.6].
        EXPECT_GT(clock.stepAccumulator, 0.0f);
        EXPECT_LE(clock.stepAccumulator, 0.6f);
        // A short frame afterwards is back to normal counting.
        EXPECT_LE(cameraStepsDue(clock, uint32_t(42 + stallMs + 1)), 1);
    }
}

// The autopilot's speed: a clock that runs faster or slower than the one it reads.
TEST(SteadyClock, StartsAtTicksAndAdvancesByFrameMsPerReading) {
    EXPECT_EQ(steadyTicks(0xFFFFFFF0u, 16, 0), 0xFFFFFFF0u);
    EXPECT_EQ(steadyTicks(0xFFFFFFF0u, 16, 1), 0u) << "the 32-bit counter wraps";
    EXPECT_EQ(steadyTicks(0xFFFFFFF0u, 16, 2), 16u);
    // A fractional frame time (30 frames a second) never accumulates rounding: reading n is
    // start + floor(n x 1000/30), worked out here in integers as floor(100 n / 3), and frame n
    // is the same reading whichever frames came before it.
    for (uint32_t n = 0; n < 10000; n++) {
        ASSERT_EQ(steadyTicks(500, 1000.0 / 30, n), 500 + 100 * n / 3) << "reading " << n;
    }
    EXPECT_EQ(steadyTicks(0, 1000.0 / 30, 3000000), 100000000u) << "far into a long video";
}

TEST(PacedClock, AtSpeedOneItReadsWhatItIsGivenEvenAcrossTheWrap) {
    PacedClock paced = startPacedClock(4294967000u);
    for (uint32_t reading : {4294967000u, 4294967016u, 4294967295u, 5u, 1000u, 999u})
        EXPECT_EQ(pacedTicks(paced, reading, 1), reading);
}

TEST(PacedClock, OtherSpeedsScaleTheTimeAndLoseNoFraction) {
    const struct {
        double speed;
        int frameMs, frames;
        uint32_t elapsed; // worked out by hand: speed x frameMs x frames
    } cases[] = {{2, 16, 100, 3200}, {0.1, 16, 1000, 1600}, {0.33, 7, 300, 693}, {4, 33, 10, 1320}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        // Started just before the counter wraps: the scaled clock wraps too, harmlessly.
        const uint32_t start = 4294967295u - 500;
        PacedClock paced = startPacedClock(start);
        uint32_t last = start, ticks = start;
        for (int frame = 1; frame <= c.frames; frame++) {
            ticks = pacedTicks(paced, start + uint32_t(frame * c.frameMs), c.speed);
            // Never backwards, never more than a frame's scaled time plus the carried fraction.
            EXPECT_LE(uint32_t(ticks - last), uint32_t(c.speed * c.frameMs) + 1);
            last = ticks;
        }
        // Whole milliseconds: within one of the true total, below it (the carry is kept).
        EXPECT_NEAR(double(uint32_t(ticks - start)), double(c.elapsed), 1.0);
        EXPECT_LT(paced.carry, 1.0);
    }
}

} // namespace
