// benchmark.cpp: per-frame records and the report. Frame times are taken on the CPU clock
// around glFinish: llvmpipe's timer queries do not match wall time.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/io/benchmark.h"
#include "app/io/options.h"
#include "cragfield_version.h"
#include "platform/machine_figures.h"
#include "platform/output_file.h"
#include "platform/platform.h"
#include "render/core/quality.h"

// Seconds on the steady clock, as a double, so that differences between two calls give elapsed
// time unaffected by changes to the wall clock.
static double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void beginBenchmark(BenchmarkRun& run, long frames) {
    // Every frame's record is created here, default-valued, so recordBenchmarkFrame only
    // overwrites slots and never grows the vector during the timed loop.
    run.records.assign(size_t(frames), FrameRecord{});
    // The progress line is drawn only when standard error is a terminal, so redirected output
    // never collects carriage-return lines.
    run.progress = isatty(fileno(stderr)) != 0;
    run.start = run.lastShown = now();
}

void showBenchmarkProgress(BenchmarkRun& run, long frame) {
    if (!run.progress) return;
    const double t = now();
    const long total = long(run.records.size());
    // Lines are throttled to one per quarter second, but the final frame (frame equal to total)
    // always passes, so the run ends on a complete line.
    if (t - run.lastShown < 0.25 && frame < total) return;
    // The rate covers the frames since the last line shown: 30 frames in 0.5 s gives 60.0 FPS.
    // Without clock progress it shows 0 rather than dividing by zero.
    const double fps = t > run.lastShown ? double(frame - run.shownFrame) / (t - run.lastShown) : 0;
    // The carriage return rewrites the same terminal line, and the trailing spaces blank out any
    // longer text left from the line before.
    std::fprintf(stderr, "\rframe %ld of %ld, %.1f s, %.1f FPS   ", frame, total, t - run.start,
                 fps);
    if (frame >= total) std::fputc('\n', stderr);
    std::fflush(stderr);
    run.lastShown = t;
    run.shownFrame = frame;
}

void recordBenchmarkFrame(BenchmarkRun& run, long frame, const FrameRecord& record) {
    // Frame numbers are 1-based, so frame 1 fills records[0]. Numbers outside 1 to the record
    // count are ignored.
    if (frame >= 1 && size_t(frame) <= run.records.size()) run.records[size_t(frame - 1)] = record;
}

void summarizeBenchmark(const BenchmarkRun& run, BenchmarkSummary* summary) {
    const std::vector<FrameRecord>& records = run.records;
    std::vector<float> total, terrain, shading, filter, rest, patches, scale, quality;
    std::vector<double> starts;
    for (const FrameRecord& r : records) {
        total.push_back(r.totalMs);
        // A first guess at each frame's start: its end minus its own time. Only the first frame
        // keeps this value.
        starts.push_back(r.endSeconds - double(r.totalMs) / 1000);
    }
    // A frame begins where the one before it ended: the loop's own work counts too.
    for (size_t i = 1; i < records.size(); i++) starts[i] = records[i - 1].endSeconds;
    BenchmarkSummary& s = *summary;
    s.frames = long(records.size());
    // The warm-up length comes from the frames' start times; the frames before it are kept out of
    // every figure below except the budget's.
    const long warmup = countWarmupFrames(starts);
    s.warmupFrames = warmup;
    s.warmupMeanMs = s.warmupMaxMs = 0;
    for (long i = 0; i < warmup; i++) {
        // Summing each frame divided by the count gives the mean: warm-up times 40, 20 and 30 ms
        // give 30 ms.
        s.warmupMeanMs += total[size_t(i)] / float(warmup);
        s.warmupMaxMs = std::max(s.warmupMaxMs, total[size_t(i)]);
    }
    for (size_t i = size_t(warmup); i < records.size(); i++) {
        const FrameRecord& r = records[i];
        terrain.push_back(r.terrainMs);
        shading.push_back(r.shadingMs);
        filter.push_back(r.filterMs);
        rest.push_back(r.restMs);
        patches.push_back(float(r.patches));
        scale.push_back(r.scale);
        quality.push_back(float(r.quality));
    }
    // Wall time runs from the start of the first measured frame to the end of the last one. It is
    // 0 when the warm-up covers every frame.
    const double wall = warmup < s.frames ? records.back().endSeconds - starts[size_t(warmup)] : 0;
    s.figures = frameTimeFigures(total, warmup, wall);
    s.medianMs = float(s.figures.medianMs);
    s.p5Ms = float(s.figures.p5Ms);
    s.p95Ms = float(s.figures.p95Ms);
    // The FPS comes from the median frame time, for example 16 ms gives 62.5. A median of 0 gives
    // 0 rather than infinity.
    s.fps = s.medianMs > 0 ? 1000 / s.medianMs : 0;
    s.terrainMs = percentileOf(terrain, 50);
    s.shadingMs = percentileOf(shading, 50);
    s.filterMs = percentileOf(filter, 50);
    s.restMs = percentileOf(rest, 50);
    s.patches = percentileOf(patches, 50);
    s.medianScale = percentileOf(scale, 50);
    // The median level is rounded to the nearest whole level, since the records hold whole levels.
    s.medianQuality = int(std::lround(percentileOf(quality, 50)));
    s.lowestQualityDrawn =
        quality.empty() ? s.quality : int(*std::max_element(quality.begin(), quality.end()));

    // The budget's figures take every frame: the warm-up is where the scale first steps down.
    s.budgetMs = s.targetFps > 0 ? float(1000.0 / s.targetFps * 1.1) : 0;
    // All budget fields are reset to zero first, so a run without a target reports zeros rather
    // than leftover values.
    s.withinBudgetAll = s.withinBudgetMeasured = 0;
    s.firstScaleDown = 0;
    s.firstScaleDownTo = 0;
    if (s.targetFps > 0 && !records.empty()) {
        long within = 0, withinMeasured = 0;
        for (size_t i = 0; i < records.size(); i++) {
            const bool in = records[i].totalMs <= s.budgetMs;
            within += in;
            // The measured share counts only frames at or after the warm-up, while within counts
            // every frame.
            withinMeasured += in && long(i) >= warmup;
            // Only the first drop is kept, as a 1-based frame number: if records[4] has scale 0.9
            // and records[3] had 1.0, firstScaleDown is 5.
            if (!s.firstScaleDown && i > 0 && records[i].scale < records[i - 1].scale) {
                s.firstScaleDown = long(i) + 1;
                s.firstScaleDownTo = records[i].scale;
            }
        }
        s.withinBudgetAll = 100.0f * float(within) / float(records.size());
        const long measured = s.frames - warmup;
        // With no frames after the warm-up the measured share is 0, which avoids a division by
        // zero.
        s.withinBudgetMeasured =
            measured > 0 ? 100.0f * float(withinMeasured) / float(measured) : 0;
    }
    s.cpuMHz = cpuClockMHz();
    s.peakMemoryBytes = peakResidentBytes();
    // Every other run keeps a score of 0, which the printer and the JSON writer read as no score.
    s.score = isStandardRun(s) ? float(s.figures.averageFps) : 0;
}

bool isStandardRun(const BenchmarkSummary& s) {
    // Every condition must hold: a null surface, a chosen light, a target FPS, a recorded flight
    // or any non-default size, frame count, frame spacing, quality or seed each rule the run out.
    return s.surface && std::strcmp(s.surface, "headless") == 0 && !s.flight && !s.autopilot &&
           s.width == 1280 && s.height == 720 && s.scale == 1 && s.targetFps == 0 &&
           s.quality == designedQuality && s.frames == benchmarkDefaultFrames &&
           s.frameMs == benchmarkDefaultFrameMs && s.seed == latticeSeed && !s.daylight;
}

std::FILE* benchmarkTextStream(const std::string& jsonPath) {
    // With no JSON path, nothing can clash with the text, so it goes to standard output.
    if (jsonPath.empty()) return stdout;
    // The same file, however named: /dev/stdout, /dev/fd/1, or the file stdout was sent to.
    struct stat json, out;
    // Two paths name the same file when device and inode match. A path that cannot be stat'ed,
    // such as a file not yet created, leaves the text on standard output.
    if (stat(jsonPath.c_str(), &json) == 0 && fstat(fileno(stdout), &out) == 0 &&
        json.st_dev == out.st_dev && json.st_ino == out.st_ino)
        return stderr;
    return stdout;
}

// "1280x720, scale 0.5", and how the scale moved with --target-fps.
static void printScale(std::FILE* out, const BenchmarkSummary& s) {
    // The size and the scale share one line, and printScale ends it with the vsync state.
    std::fprintf(out, "Size:          %dx%d, ", s.width, s.height);
    if (s.targetFps > 0)
        std::fprintf(out,
                     "scale follows the frame time to hold %d FPS, between %g and %g "
                     "(median %.3g)",
                     s.targetFps, double(s.scaleMin), double(s.scale), double(s.medianScale));
    else
        std::fprintf(out, "scale %g", double(s.scale));
    std::fprintf(out, ", vsync %s\n", s.vsync ? "on" : "off");
}

// The quality level, and with --target-fps how far down the levels went.
static void printQuality(std::FILE* out, const BenchmarkSummary& s) {
    // With a target, the report gives the range the levels may step through, from the one asked
    // for down to lowestQuality, then the median and lowest level actually drawn.
    if (s.targetFps > 0)
        std::fprintf(out,
                     "Quality:       steps from %s down to %s before the scale (median %s, "
                     "lowest drawn %s)\n",
                     qualityName(s.quality), qualityName(lowestQuality),
                     qualityName(s.medianQuality), qualityName(s.lowestQualityDrawn));
    else
        std::fprintf(out, "Quality:       %s\n", qualityName(s.quality));
}

// "3.1 GHz" or "unknown", "412 MB" or "unknown".
static std::string clockText(double mhz) {
    char text[32] = "unknown";
    // Example: 3100 MHz prints as "3.10 GHz" and 800 MHz as "800 MHz". Zero or less keeps
    // "unknown".
    if (mhz >= 1000)
        std::snprintf(text, sizeof text, "%.2f GHz", mhz / 1000);
    else if (mhz > 0)
        std::snprintf(text, sizeof text, "%.0f MHz", mhz);
    return text;
}

static std::string memoryText(long long bytes) {
    char text[32] = "unknown";
    // Decimal megabytes: 412,000,000 bytes prints as "412 MB".
    if (bytes > 0) std::snprintf(text, sizeof text, "%.0f MB", double(bytes) / 1e6);
    return text;
}

void printBenchmark(std::FILE* out, const BenchmarkSummary& s) {
    const StartupTimes& t = s.startup;
    const FrameTimeFigures& f = s.figures;
    std::fprintf(out, "Cragfield:     %s\n", CRAGFIELD_VERSION);
    std::fprintf(out, "GL_VENDOR:     %s\n", s.vendor);
    std::fprintf(out, "GL_RENDERER:   %s\n", s.renderer);
    std::fprintf(out, "GL_VERSION:    %s\n", s.version);
    std::fprintf(out, "CPU:           %s, %d threads, clock %s\n", s.cpu.c_str(), s.threads,
                 clockText(s.cpuMHz).c_str());
    std::fprintf(out, "System:        %s\n", s.system.c_str());
    std::fprintf(out, "Date:          %s\n", s.date.c_str());
    std::fprintf(out, "Surface:       %s\n", s.surface ? s.surface : "unknown");
    printScale(out, s);
    printQuality(out, s);
    std::fprintf(out,
                 "Start-up:      %.0f ms to the first frame: window %.1f, shaders %.1f, "
                 "grid %.1f + upload %.1f, position buffer %.1f, lattice %.1f + upload %.1f\n",
                 t.firstFrameMs, t.windowMs, t.scene.shadersMs, t.world.gridMs,
                 t.scene.gridUploadMs, t.scene.positionBufferMs, t.world.latticeMs,
                 t.scene.latticeUploadMs);
    std::fprintf(out, "Seed:          %u\n", unsigned(s.seed));
    std::fprintf(out, "Light:         %s\n", s.light.empty() ? "designed" : s.light.c_str());
    // A recorded flight reports its file and average spacing. Otherwise the line says whether the
    // built-in path or the autopilot flew, and gives the autopilot's speed factor when it is not
    // 1.
    if (s.flight) {
        std::fprintf(out, "Flight:        %s, %ld frames, %.3g ms apart on average\n", s.flight,
                     s.frames, s.frameMs);
    } else {
        if (!s.autopilot)
            std::fprintf(out, "Flight:        built-in path\n");
        else if (s.autopilotSpeed == 1)
            std::fprintf(out, "Flight:        autopilot\n");
        else
            std::fprintf(out, "Flight:        autopilot at %g times its speed\n", s.autopilotSpeed);
        std::fprintf(out, "Frames:        %ld, %.3g ms apart on the virtual clock\n", s.frames,
                     s.frameMs);
    }
    std::fprintf(out,
                 "Warm-up:       %ld frames left out of the figures below: mean %.2f ms, "
                 "longest %.2f ms\n",
                 s.warmupFrames, s.warmupMeanMs, s.warmupMaxMs);
    std::fprintf(out, "Average FPS:   %.2f (%ld frames in %.2f s of wall time)\n", f.averageFps,
                 f.frames, f.wallSeconds);
    std::fprintf(out, "FrameTime:     median %.2f ms, 5th percentile %.2f ms, 95th %.2f ms\n",
                 s.medianMs, s.p5Ms, s.p95Ms);
    std::fprintf(out, "Min / max:     %.2f ms / %.2f ms\n", f.minMs, f.maxMs);
    // In printf, "%%" prints a single percent sign.
    std::fprintf(out, "1%% low:        %.2f FPS (99th percentile frame time %.2f ms)\n",
                 f.onePercentLowFps, f.p99Ms);
    std::fprintf(out, "FPS:           %.2f (from the median frame time)\n", s.fps);
    if (s.targetFps > 0) {
        std::fprintf(out,
                     "Budget:        %.2f ms (%d FPS + 10 %%): %.1f %% of all %ld frames within "
                     "it, %.1f %% after the warm-up\n",
                     double(s.budgetMs), s.targetFps, double(s.withinBudgetAll), s.frames,
                     double(s.withinBudgetMeasured));
        if (s.firstScaleDown)
            std::fprintf(out, "Scale steps:   first down at frame %ld, to %.3g\n", s.firstScaleDown,
                         double(s.firstScaleDownTo));
        else
            std::fprintf(out, "Scale steps:   none down\n");
    }
    std::fprintf(out, "Terrain pass:  %.2f ms (median)\n", s.terrainMs);
    std::fprintf(out, "Shading pass:  %.2f ms (median)\n", s.shadingMs);
    // The filter pass is printed only when the picture can be drawn below full size, either at a
    // fixed scale other than 1 or under a target.
    if (s.scale != 1 || s.targetFps > 0)
        std::fprintf(out, "Filter pass:   %.2f ms (median; the scaled picture into the window)\n",
                     s.filterMs);
    std::fprintf(out, "Rest:          %.2f ms (median; CPU work and present)\n", s.restMs);
    std::fprintf(out, "Patches drawn: %.0f a frame (median)\n", s.patches);
    std::fprintf(out, "Peak memory:   %s (resident)\n", memoryText(s.peakMemoryBytes).c_str());
    // A positive score exists only for the standard run; otherwise the report names the command
    // that produces one.
    if (s.score > 0)
        std::fprintf(out, "Score:         %.1f FPS (the average FPS of the standard run)\n",
                     double(s.score));
    else
        std::fprintf(out, "Score:         none: only the standard run has one (%s)\n",
                     standardRunCommand);
}

// Four decimals, as the report's figures are read: a float's full expansion says nothing more.
static double fixed4(double value) {
    // Example: 16.666666 becomes 16.6667.
    return std::round(value * 1e4) / 1e4;
}

bool writeBenchmarkJson(const char* path, const BenchmarkRun& run, const BenchmarkSummary& s) {
    using Json = nlohmann::ordered_json;
    const std::vector<FrameRecord>& records = run.records;
    OutputFile output;
    std::string error;
    // If the file cannot be opened, the error is reported on standard error and nothing is
    // written.
    if (!openOutput(output, path, &error)) {
        std::fprintf(stderr, "cragfield: cannot write %s\n", error.c_str());
        return false;
    }
    const StartupTimes& t = s.startup;
    const FrameTimeFigures& f = s.figures;
    Json report;
    report["format"] = "cragfield-benchmark";
    report["formatVersion"] = benchmarkJsonVersion;
    report["programVersion"] = CRAGFIELD_VERSION;
    report["vendor"] = s.vendor;
    report["renderer"] = s.renderer;
    report["version"] = s.version;
    report["cpu"] = {{"model", s.cpu},
                     {"threads", s.threads},
                     {"clockMHz", s.cpuMHz > 0 ? Json(std::round(s.cpuMHz)) : Json(nullptr)}};
    report["system"] = s.system;
    report["date"] = s.date;
    report["surface"] = s.surface ? s.surface : "unknown";
    // A recorded flight's name is its file; otherwise "autopilot" or "built-in path", matching the
    // text report.
    report["flight"] = {{"name", s.flight      ? s.flight
                                 : s.autopilot ? "autopilot"
                                               : "built-in path"},
                        {"file", s.flight ? Json(s.flight) : Json(nullptr)},
                        {"autopilot", s.autopilot},
                        {"autopilotSpeed", s.autopilotSpeed},
                        {"seed", s.seed},
                        {"light", s.light.empty() ? "designed" : s.light}};
    report["scale"] = s.scale;
    report["targetFps"] = s.targetFps;
    report["scaleMin"] = s.scaleMin;
    report["medianScale"] = s.medianScale;
    report["vsync"] = s.vsync;
    report["quality"] = qualityName(s.quality);
    // The median and lowest level drawn are written only with a target, since only then can the
    // level move.
    if (s.targetFps > 0) {
        report["medianQuality"] = qualityName(s.medianQuality);
        report["lowestQualityDrawn"] = qualityName(s.lowestQualityDrawn);
    }
    // Rounds to two decimals: 12.345678 becomes 12.35.
    auto ms2 = [](double v) { return std::round(v * 100) / 100; };
    report["startupMs"] = {{"firstFrame", ms2(t.firstFrameMs)},
                           {"window", ms2(t.windowMs)},
                           {"shaders", ms2(t.scene.shadersMs)},
                           {"grid", ms2(t.world.gridMs)},
                           {"gridUpload", ms2(t.scene.gridUploadMs)},
                           {"positionBuffer", ms2(t.scene.positionBufferMs)},
                           {"lattice", ms2(t.world.latticeMs)},
                           {"latticeUpload", ms2(t.scene.latticeUploadMs)}};
    report["peakMemoryBytes"] = s.peakMemoryBytes > 0 ? Json(s.peakMemoryBytes) : Json(nullptr);
    // The budget object is written only with a target FPS.
    if (s.targetFps > 0)
        report["budget"] = {{"ms", fixed4(s.budgetMs)},
                            {"withinAllPercent", ms2(s.withinBudgetAll)},
                            {"withinMeasuredPercent", ms2(s.withinBudgetMeasured)},
                            {"firstScaleDownFrame", s.firstScaleDown}};
    report["score"] = s.score > 0 ? Json(fixed4(s.score)) : Json(nullptr);
    report["warmup"] = {{"frames", s.warmupFrames},
                        {"meanMs", fixed4(s.warmupMeanMs)},
                        {"maxMs", fixed4(s.warmupMaxMs)}};
    report["measuredFrames"] = f.frames;
    // Wall seconds are rounded to microseconds rather than four decimals.
    report["wallSeconds"] = std::round(f.wallSeconds * 1e6) / 1e6;
    report["averageFps"] = fixed4(f.averageFps);
    report["minMs"] = fixed4(f.minMs);
    report["maxMs"] = fixed4(f.maxMs);
    report["p99Ms"] = fixed4(f.p99Ms);
    report["onePercentLowFps"] = fixed4(f.onePercentLowFps);
    report["width"] = s.width;
    report["height"] = s.height;
    report["frameMs"] = s.frameMs;
    report["frames"] = s.frames;
    report["medianMs"] = fixed4(s.medianMs);
    report["p5Ms"] = fixed4(s.p5Ms);
    report["p95Ms"] = fixed4(s.p95Ms);
    report["fps"] = fixed4(s.fps);
    report["terrainMs"] = fixed4(s.terrainMs);
    report["shadingMs"] = fixed4(s.shadingMs);
    report["filterMs"] = fixed4(s.filterMs);
    report["restMs"] = fixed4(s.restMs);
    report["patches"] = std::round(double(s.patches) * 10) / 10;
    // An empty array placeholder that must stay the last key: the head's text is cut at its
    // bracket below.
    report["perFrame"] = Json::array();

    // A million frames would be a million objects held at once: the report's head is dumped
    // whole, and each frame's record after it, one at a time, into its array.
    const auto replaceBadText = Json::error_handler_t::replace;
    // The report is indented two spaces and non-ASCII text is left as is. With the replace
    // handler, invalid UTF-8 in strings such as the GL's is substituted rather than throwing.
    std::string head = report.dump(2, ' ', false, replaceBadText);
    // With perFrame last, the last ']' in the dump belongs to its empty array. Erasing from there
    // leaves the text ending in the array's opening bracket, ready for the frames.
    head.erase(head.rfind(']')); // the empty array's end, and the report's
    std::FILE* out = output.file;
    std::fputs(head.c_str(), out);
    for (size_t i = 0; i < records.size(); i++) {
        const FrameRecord& r = records[i];
        // Each frame is 1-based and carries its warm-up flag, so a reader can separate the warm-up
        // without recomputing it.
        const Json frame = {{"frame", i + 1},
                            {"warmup", long(i) < s.warmupFrames},
                            {"totalMs", fixed4(r.totalMs)},
                            {"terrainMs", fixed4(r.terrainMs)},
                            {"shadingMs", fixed4(r.shadingMs)},
                            {"filterMs", fixed4(r.filterMs)},
                            {"restMs", fixed4(r.restMs)},
                            {"patches", r.patches},
                            {"scale", r.scale},
                            {"quality", qualityName(r.quality)},
                            {"camera",
                             {{"x", r.position.x},
                              {"y", r.position.y},
                              {"z", r.position.z},
                              {"yaw", r.yaw},
                              {"pitch", r.pitch},
                              {"roll", r.roll}}}};
        // A comma goes before every frame but the first, and each frame is one compact line
        // indented four spaces, so only one frame's JSON is held at a time.
        std::fprintf(out, "%s\n    %s", i ? "," : "",
                     frame.dump(-1, ' ', false, replaceBadText).c_str());
    }
    // This closes the per-frame array and the report, matching the two-space indentation of the
    // head.
    std::fprintf(out, "\n  ]\n}\n");
    // Write errors that appear only when the output is finished are reported in the same way as a
    // failure to open.
    if (finishOutput(output, &error)) return true;
    std::fprintf(stderr, "cragfield: cannot write %s\n", error.c_str());
    return false;
}
