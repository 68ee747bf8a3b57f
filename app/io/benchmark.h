// benchmark.h: the --benchmark run's records and report: a fixed, scripted flight
// (frame_input.h) or a recorded one on the virtual clock, so every run draws the same frames
// whatever the machine's speed, timed frame by frame and reported.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "app/core/benchmark_stats.h"
#include "math/matrix.h"
#include "render/start_times.h"
#include "terrain/world.h"

// Where start-up time goes, in milliseconds: the driver's (window, shader compilation, uploads)
// and our own (grid, lattice); firstFrameMs runs from the start of start-up to the first
// presented frame, which includes the driver's code generation for the first draws.
struct StartupTimes {
    double begin; // seconds, steady clock
    float windowMs;
    WorldBuildReport world; // grid and lattice, built before the scene
    SceneStartTimes scene;
    float firstFrameMs;
};

// The JSON report's layout, named and numbered in the file: 2 added the machine, the flight,
// the scale, the warm-up and the 1 % low; 3 the surface, the processor's clock, peak memory,
// the frames within a --target-fps budget and the score, and keeps seed and autopilot in the
// flight only (and since, without a new number, the picture's quality level: the run's and each
// frame's).
constexpr int benchmarkJsonVersion = 3;

// The standard run, whose average FPS is the score people quote: the built-in path, headless
// at 1280x720 and scale 1, its default frames 16 ms apart, in the designed world.
inline constexpr const char* standardRunCommand = "cragfield --headless --benchmark";

struct FrameRecord {
    float totalMs;
    float terrainMs;        // terrain pass, between glFinish calls
    float shadingMs;        // shading pass, between glFinish calls
    float restMs;           // CPU work and presenting
    int patches;            // patches drawn
    float filterMs;         // the scaled picture into the window, between glFinish calls
    float scale;            // the frame's drawing scale
    double endSeconds;      // steady clock, after presenting
    Vec3d position;         // the camera's, world units
    float yaw, pitch, roll; // degrees
    int quality = 0;        // the frame's quality level (render/core/quality.h)
};

struct BenchmarkRun {
    std::vector<FrameRecord> records; // one per frame, sized before the first
    bool progress = false;            // a progress line on standard error, a terminal
    double start = 0, lastShown = 0;  // steady clock, seconds
    long shownFrame = 0;
};

// Makes room for every frame's record, once, before the first frame.
void beginBenchmark(BenchmarkRun& run, long frames);

void recordBenchmarkFrame(BenchmarkRun& run, long frame, const FrameRecord& record);

// On a terminal, a few times a second: frame N of M, the time so far and the current rate.
void showBenchmarkProgress(BenchmarkRun& run, long frame);

struct BenchmarkSummary {
    const char* surface; // "headless", "window" or "full screen": what the frames were drawn on
    const char* vendor;  // the GL's own strings
    const char* renderer;
    const char* version;
    std::string cpu, system, date;
    int threads;
    double cpuMHz;             // 0: unknown
    long long peakMemoryBytes; // the run's peak resident memory; 0: unknown
    int width, height;
    double frameMs;     // on average, for a recorded flight
    const char* flight; // the recorded flight's file; null: the built-in path
    bool autopilot;     // the autopilot flew it
    double autopilotSpeed;
    uint32_t seed; // the world's
    // The light it was drawn in: describeLight's words (empty: the designed light); a chosen
    // light is no standard run.
    std::string light;
    bool daylight;
    float scale;   // the largest, the targets' size
    int targetFps; // 0: the scale stays
    float scaleMin;
    int quality; // the level asked for: the one drawn at, or with targetFps the highest
    bool vsync;
    StartupTimes startup;
    long frames; // all, the warm-up included
    long warmupFrames;
    float warmupMeanMs, warmupMaxMs;
    FrameTimeFigures figures;                     // after the warm-up
    float medianMs, p5Ms, p95Ms, fps;             // fps from the median
    float terrainMs, shadingMs, filterMs, restMs; // medians
    float patches;                                // median
    float medianScale;                            // with --target-fps
    int medianQuality, lowestQualityDrawn;        // with --target-fps, after the warm-up
    // With --target-fps: the budget (the target's frame time plus 10 %), the share of frames
    // within it, all and after the warm-up, and the first frame drawn at a smaller scale.
    float budgetMs, withinBudgetAll, withinBudgetMeasured;
    long firstScaleDown; // 0: the scale never moved down
    float firstScaleDownTo;
    float score; // the standard run's average FPS; 0 for any other run
};

// Whether the run is the standard one (standardRunCommand): only then is there a score.
bool isStandardRun(const BenchmarkSummary& summary);

// Where the text report goes: standard output, unless the JSON goes there (its path names the
// file standard output writes to): then standard error, so that the JSON stays JSON.
std::FILE* benchmarkTextStream(const std::string& jsonPath);

// Fills the frame statistics of summary from the records (targetFps and the run's description
// set first), and the machine's clock and the run's peak memory.
void summarizeBenchmark(const BenchmarkRun& run, BenchmarkSummary* summary);

void printBenchmark(std::FILE* out, const BenchmarkSummary& summary);

// The same figures and every frame's times, as JSON. False when the file cannot be written.
bool writeBenchmarkJson(const char* path, const BenchmarkRun& run, const BenchmarkSummary& summary);
