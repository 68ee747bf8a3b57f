// benchmark.h: the --benchmark run's records and report: a fixed, scripted flight
// (frame_input.h) or a recorded one on the virtual clock, so every run draws the same frames
// whatever the machine's speed, timed frame by frame and reported.
#pragma once

#include <cstdio>
#include <vector>

#include "math/matrix.h"

// Where start-up time goes, in milliseconds: the driver's (window, shader compilation, uploads)
// and our own (grid, lattice); firstFrameMs runs from the start of start-up to the first
// presented frame, which includes the driver's code generation for the first draws.
struct StartupTimes {
    double begin; // seconds, steady clock
    float windowMs, shadersMs, gridMs, gridUploadMs, positionBufferMs, latticeMs, latticeUploadMs,
        firstFrameMs;
};

struct FrameRecord {
    float totalMs;
    float terrainMs;        // terrain pass, between glFinish calls
    float shadingMs;        // shading pass, between glFinish calls
    float restMs;           // CPU work and presenting
    int patches;            // patches drawn
    Vec3d position;         // the camera's, world units
    float yaw, pitch, roll; // degrees
};

struct BenchmarkRun {
    std::vector<FrameRecord> records; // one per frame, sized before the first
};

// Makes room for every frame's record, once, before the first frame.
void beginBenchmark(BenchmarkRun& run, long frames);

void recordBenchmarkFrame(BenchmarkRun& run, long frame, const FrameRecord& record);

struct BenchmarkSummary {
    const char* renderer; // the GL's own strings
    const char* version;
    int width, height;
    double frameMs;     // on average, for a recorded flight
    const char* flight; // the recorded flight's file; null: the built-in path
    bool autopilot;     // the autopilot flew it
    uint32_t seed;      // the world's
    StartupTimes startup;
    long frames;
    float medianMs, p5Ms, p95Ms, fps;
    float terrainMs, shadingMs, restMs; // medians
    float patches;                      // median
};

// Fills the frame statistics of summary from the records.
void summarizeBenchmark(const BenchmarkRun& run, BenchmarkSummary* summary);

void printBenchmark(std::FILE* out, const BenchmarkSummary& summary);

// The same figures and every frame's times, as JSON. False when the file cannot be written.
bool writeBenchmarkJson(const char* path, const BenchmarkRun& run, const BenchmarkSummary& summary);
