// benchmark_report_test.cpp: the score belongs to the standard run alone, and is its average
// FPS; any way a run differs from it takes the score away. Frames are made up: 600 frames
// 40 ms apart after a slow first one, so the figures are known.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "app/io/benchmark.h"
#include "app/io/options.h"

namespace {

BenchmarkSummary standardSummary() {
    BenchmarkSummary s{};
    s.surface = "headless";
    s.vendor = s.renderer = s.version = "test";
    s.width = 1280;
    s.height = 720;
    s.scale = 1;
    s.frameMs = benchmarkDefaultFrameMs;
    s.seed = latticeSeed;
    return s;
}

BenchmarkRun madeUpRun() {
    BenchmarkRun run;
    beginBenchmark(run, benchmarkDefaultFrames);
    double end = 100;
    for (long frame = 1; frame <= benchmarkDefaultFrames; frame++) {
        const float ms = frame == 1 ? 500.0f : 40.0f;
        end += ms / 1000.0;
        recordBenchmarkFrame(run, frame, {ms, ms / 2, ms / 2, 0, 100, 0, 1, end, {}, 0, 0, 0});
    }
    return run;
}

std::string printed(const BenchmarkSummary& s) {
    std::FILE* out = std::tmpfile();
    printBenchmark(out, s);
    std::rewind(out);
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
    std::fclose(out);
    return text;
}

TEST(BenchmarkReport, OnlyTheStandardRunHasAScoreItsAverageFps) {
    const BenchmarkRun run = madeUpRun();
    const struct {
        const char* name;
        std::function<void(BenchmarkSummary&)> change;
    } cases[] = {
        {"the standard run", [](BenchmarkSummary&) {}},
        {"in a window", [](BenchmarkSummary& s) { s.surface = "window"; }},
        {"another size", [](BenchmarkSummary& s) { s.width = 640; }},
        {"another scale", [](BenchmarkSummary& s) { s.scale = 0.5f; }},
        {"a target frame rate", [](BenchmarkSummary& s) { s.targetFps = 15; }},
        {"another world", [](BenchmarkSummary& s) { s.seed = 7; }},
        {"the autopilot", [](BenchmarkSummary& s) { s.autopilot = true; }},
        {"a recorded flight", [](BenchmarkSummary& s) { s.flight = "tour.flight"; }},
        {"another clock", [](BenchmarkSummary& s) { s.frameMs = 40; }},
        {"a chosen light",
         [](BenchmarkSummary& s) {
             s.daylight = true;
             s.light = "daylight (18.05 h; sun elevation -0.6; haze 0.5; clouds 0.5)";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BenchmarkSummary s = standardSummary();
        c.change(s);
        summarizeBenchmark(run, &s);
        const bool standard = std::strcmp(c.name, "the standard run") == 0;
        EXPECT_EQ(isStandardRun(s), standard);
        const std::string text = printed(s);
        // The report names the light it was drawn in.
        EXPECT_NE(text.find(std::string("Light:         ") +
                            (s.daylight ? s.light.c_str() : "designed") + "\n"),
                  std::string::npos)
            << text;
        if (standard) {
            // 40 ms frames after the warm-up: 25 FPS.
            EXPECT_NEAR(s.score, 25.0, 1e-3);
            EXPECT_FLOAT_EQ(s.score, float(s.figures.averageFps));
            EXPECT_NE(text.find("Score:         25.0 FPS"), std::string::npos) << text;
        } else {
            EXPECT_EQ(s.score, 0);
            EXPECT_NE(text.find("Score:         none"), std::string::npos) << text;
        }
    }
    // Another number of frames is not the standard run either.
    BenchmarkRun shorter;
    beginBenchmark(shorter, 100);
    BenchmarkSummary s = standardSummary();
    summarizeBenchmark(shorter, &s);
    EXPECT_FALSE(isStandardRun(s));
}

} // namespace
