// benchmark_stats.cpp: warm-up, averages and percentiles of a benchmark's frame times.
#include "app/core/benchmark_stats.h"

#include <algorithm>

long countWarmupFrames(const std::vector<double>& startSeconds) {
    const long count = long(startSeconds.size());
    long warmup = 0;
    while (warmup < count && (warmup < minWarmupFrames ||
                              startSeconds[size_t(warmup)] - startSeconds[0] < warmupSeconds))
        warmup++;
    return std::min(warmup, count / 2);
}

float percentileOf(std::vector<float>& values, float p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const float rank = p / 100 * float(values.size() - 1);
    const size_t below = size_t(rank);
    const size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (rank - float(below));
}

FrameTimeFigures frameTimeFigures(const std::vector<float>& frameMs, long first,
                                  double wallSeconds) {
    FrameTimeFigures f;
    if (first < 0 || first >= long(frameMs.size())) return f;
    std::vector<float> measured(frameMs.begin() + first, frameMs.end());
    f.frames = long(measured.size());
    f.wallSeconds = wallSeconds;
    f.averageFps = wallSeconds > 0 ? double(f.frames) / wallSeconds : 0;
    f.medianMs = percentileOf(measured, 50);
    f.minMs = measured.front(); // sorted by now
    f.maxMs = measured.back();
    f.p5Ms = percentileOf(measured, 5);
    f.p95Ms = percentileOf(measured, 95);
    f.p99Ms = percentileOf(measured, 99);
    f.onePercentLowFps = f.p99Ms > 0 ? 1000 / f.p99Ms : 0;
    return f;
}
