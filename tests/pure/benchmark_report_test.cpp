// benchmark_report_test.cpp: the score belongs to the standard run alone, and is its average
// FPS; any way a run differs from it takes the score away. Frames are made up: 600 frames
// 40 ms apart after a slow first one, so the figures are known.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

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
        {"another quality level", [](BenchmarkSummary& s) { s.quality = 2; }},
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

// The report names the level a run drew at; with a held frame rate, the levels it may walk
// and where the frames were, after the warm-up.
TEST(BenchmarkReport, NamesTheQualityLevelAndHowFarAHeldRateWalkedIt) {
    const struct {
        int quality, targetFps;
        std::vector<int> levels; // each frame's, by thirds of the run
        const char* says;
    } cases[] = {
        {1, 0, {1, 1, 1}, "Quality:       high\n"},
        {0,
         15,
         {0, 2, 3},
         "Quality:       steps from designed down to low before the scale (median medium, "
         "lowest drawn low)\n"},
        {1,
         15,
         {1, 1, 2},
         "Quality:       steps from high down to low before the scale (median high, lowest "
         "drawn medium)\n"},
    };
    for (const auto& c : cases) {
        BenchmarkRun run;
        beginBenchmark(run, benchmarkDefaultFrames);
        double end = 100;
        for (long frame = 1; frame <= benchmarkDefaultFrames; frame++) {
            end += 0.04;
            FrameRecord r{40, 20, 20, 0, 100, 0, 1, end, {}, 0, 0, 0};
            r.quality = c.levels[size_t((frame - 1) * 3 / benchmarkDefaultFrames)];
            recordBenchmarkFrame(run, frame, r);
        }
        BenchmarkSummary s = standardSummary();
        s.quality = c.quality;
        s.targetFps = c.targetFps;
        summarizeBenchmark(run, &s);
        const std::string text = printed(s);
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
    }
}

} // namespace
