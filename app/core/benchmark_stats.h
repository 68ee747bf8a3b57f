// benchmark_stats.h: the figures a benchmark run is compared by, from its frames' times. Pure:
// no GL, no clock; computed once, after the last frame.
#pragma once

#include <vector>

// A run's warm-up: the frames that start within the first second, and at least the first
// minWarmupFrames, but never more than half the run, so a short run still has figures.
constexpr int minWarmupFrames = 10;
constexpr double warmupSeconds = 1.0;

// How many of the first frames are warm-up. startSeconds[i] is when frame i began.
long countWarmupFrames(const std::vector<double>& startSeconds);

struct FrameTimeFigures {
    long frames = 0;        // measured, after the warm-up
    double wallSeconds = 0; // from the first measured frame's start to the last one's end
    double averageFps = 0;  // frames over the wall time
    double medianMs = 0, minMs = 0, maxMs = 0;
    double p5Ms = 0, p95Ms = 0;
    double p99Ms = 0; // the 1 % low: 99 % of frames take no longer
    double onePercentLowFps = 0;
};

// Figures of frames [first, end) of frameMs; wallSeconds as measured around them.
FrameTimeFigures frameTimeFigures(const std::vector<float>& frameMs, long first,
                                  double wallSeconds);

// The p-th percentile of values (0 to 100), linear between the two nearest ranks; sorts.
float percentileOf(std::vector<float>& values, float p);
