// benchmark_stats_test.cpp: the benchmark's warm-up rule and figures against values worked out
// by hand from small series.
#include <gtest/gtest.h>

#include <vector>

#include "app/core/benchmark_stats.h"

// Start times of frames that each take ms, from 0.
static std::vector<double> steadyStarts(int frames, double ms) {
    std::vector<double> starts;
    for (int i = 0; i < frames; i++) starts.push_back(i * ms / 1000);
    return starts;
}

TEST(BenchmarkStats, WarmupIsTheFirstSecondAndAtLeastTenFramesButNeverHalfTheRun) {
    const struct {
        int frames;
        double ms;
        long warmup;
        const char* why;
    } cases[] = {
        {600, 100, 10, "ten frames fill the first second exactly"},
        {600, 250, 10, "slow frames: at least ten"},
        {600, 16, 63, "fast frames: all that start within the first second (0 to 992 ms)"},
        {600, 1000, 10, "one frame a second: still ten"},
        {12, 16, 6, "a short run keeps half its frames measured"},
        {1, 16, 0, "one frame is measured"},
        {0, 16, 0, "no frames"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(countWarmupFrames(steadyStarts(c.frames, c.ms)), c.warmup) << c.why;
}

TEST(BenchmarkStats, FiguresLeaveTheWarmupOut) {
    // Two warm-up frames that would spoil every figure, then 1..100 ms in a shuffled order.
    std::vector<float> ms = {900, 800};
    for (int i = 0; i < 100; i++) ms.push_back(float((i * 37) % 100 + 1));
    const FrameTimeFigures f = frameTimeFigures(ms, 2, 5.05);
    EXPECT_EQ(f.frames, 100);
    EXPECT_FLOAT_EQ(float(f.minMs), 1);
    EXPECT_FLOAT_EQ(float(f.maxMs), 100);
    // Ranks run 0 to 99: the median lies halfway between the 50th and 51st values.
    EXPECT_FLOAT_EQ(float(f.medianMs), 50.5f);
    EXPECT_FLOAT_EQ(float(f.p99Ms), 99.01f);
    EXPECT_FLOAT_EQ(float(f.p5Ms), 5.95f);
    EXPECT_NEAR(f.averageFps, 100 / 5.05, 1e-9);
    EXPECT_NEAR(f.onePercentLowFps, 1000 / 99.01, 1e-4);
}

TEST(BenchmarkStats, EmptyOrAllWarmupGivesZeroes) {
    EXPECT_EQ(frameTimeFigures({}, 0, 0).frames, 0);
    const FrameTimeFigures f = frameTimeFigures({5, 6}, 2, 1);
    EXPECT_EQ(f.frames, 0);
    EXPECT_EQ(f.averageFps, 0);
}
