// benchmark.h: the --benchmark run: a fixed, scripted flight on the virtual clock, so every
// run draws the same frames whatever the machine's speed, timed frame by frame and reported.
#pragma once

#include <cstdio>
#include <vector>

#include "app/frame_loop.h"

struct FrameRecord {
    float totalMs;
    float terrainMs;   // terrain pass, between glFinish calls
    float shadingMs;   // shading pass, between glFinish calls
    float restMs;      // CPU work and presenting
    int patches;       // patches drawn
    float filterMs;    // the scaled picture into the window, between glFinish calls
    float scale;       // the frame's drawing scale
    double endSeconds; // steady clock, after presenting
};

struct BenchmarkRun {
    std::vector<FrameRecord> records; // one per frame, sized before the first
};

// Makes room for every frame's record, once, before the first frame.
void beginBenchmark(BenchmarkRun& run, long frames);

// Scripted input for frame n (from 1): W and Space held, a steady turn to the left.
void scriptBenchmarkFrame(long frame);

void recordBenchmarkFrame(BenchmarkRun& run, long frame, const FrameRecord& record);

struct BenchmarkSummary {
    const char* renderer; // the GL's own strings
    const char* version;
    int width, height;
    double frameMs;     // on average, for a recorded flight
    const char* flight; // the recorded flight's file; null: the built-in path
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
