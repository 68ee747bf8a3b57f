// benchmark.cpp: per-frame records and the report. Frame times are taken on the CPU clock
// around glFinish: llvmpipe's timer queries do not match wall time.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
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

static double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void beginBenchmark(BenchmarkRun& run, long frames) {
    run.records.assign(size_t(frames), FrameRecord{});
    run.progress = isatty(fileno(stderr)) != 0;
    run.start = run.lastShown = now();
}

void showBenchmarkProgress(BenchmarkRun& run, long frame) {
    if (!run.progress) return;
    const double t = now();
    const long total = long(run.records.size());
    if (t - run.lastShown < 0.25 && frame < total) return;
    const double fps = t > run.lastShown ? double(frame - run.shownFrame) / (t - run.lastShown) : 0;
    std::fprintf(stderr, "\rframe %ld of %ld, %.1f s, %.1f FPS   ", frame, total, t - run.start,
                 fps);
    if (frame >= total) std::fputc('\n', stderr);
    std::fflush(stderr);
    run.lastShown = t;
    run.shownFrame = frame;
}

void recordBenchmarkFrame(BenchmarkRun& run, long frame, const FrameRecord& record) {
    if (frame >= 1 && size_t(frame) <= run.records.size()) run.records[size_t(frame - 1)] = record;
}

void summarizeBenchmark(const BenchmarkRun& run, BenchmarkSummary* summary) {
    const std::vector<FrameRecord>& records = run.records;
    std::vector<float> total, terrain, shading, filter, rest, patches, scale, quality;
    std::vector<double> starts;
    for (const FrameRecord& r : records) {
        total.push_back(r.totalMs);
        starts.push_back(r.endSeconds - double(r.totalMs) / 1000);
    }
    // A frame begins where the one before it ended: the loop's own work counts too.
    for (size_t i = 1; i < records.size(); i++) starts[i] = records[i - 1].endSeconds;
    BenchmarkSummary& s = *summary;
    s.frames = long(records.size());
    const long warmup = countWarmupFrames(starts);
    s.warmupFrames = warmup;
    s.warmupMeanMs = s.warmupMaxMs = 0;
    for (long i = 0; i < warmup; i++) {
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
    const double wall = warmup < s.frames ? records.back().endSeconds - starts[size_t(warmup)] : 0;
    s.figures = frameTimeFigures(total, warmup, wall);
    s.medianMs = float(s.figures.medianMs);
    s.p5Ms = float(s.figures.p5Ms);
    s.p95Ms = float(s.figures.p95Ms);
    s.fps = s.medianMs > 0 ? 1000 / s.medianMs : 0;
    s.terrainMs = percentileOf(terrain, 50);
    s.shadingMs = percentileOf(shading, 50);
    s.filterMs = percentileOf(filter, 50);
    s.restMs = percentileOf(rest, 50);
    s.patches = percentileOf(patches, 50);
    s.medianScale = percentileOf(scale, 50);
    s.medianQuality = int(std::lround(percentileOf(quality, 50)));
    s.lowestQualityDrawn =
        quality.empty() ? s.quality : int(*std::max_element(quality.begin(), quality.end()));

    // The budget's figures take every frame: the warm-up is where the scale first steps down.
    s.budgetMs = s.targetFps > 0 ? float(1000.0 / s.targetFps * 1.1) : 0;
    s.withinBudgetAll = s.withinBudgetMeasured = 0;
    s.firstScaleDown = 0;
    s.firstScaleDownTo = 0;
    if (s.targetFps > 0 && !records.empty()) {
        long within = 0, withinMeasured = 0;
        for (size_t i = 0; i < records.size(); i++) {
            const bool in = records[i].totalMs <= s.budgetMs;
            within += in;
            withinMeasured += in && long(i) >= warmup;
            if (!s.firstScaleDown && i > 0 && records[i].scale < records[i - 1].scale) {
                s.firstScaleDown = long(i) + 1;
                s.firstScaleDownTo = records[i].scale;
            }
        }
        s.withinBudgetAll = 100.0f * float(within) / float(records.size());
        const long measured = s.frames - warmup;
        s.withinBudgetMeasured =
            measured > 0 ? 100.0f * float(withinMeasured) / float(measured) : 0;
    }
    s.cpuMHz = cpuClockMHz();
    s.peakMemoryBytes = peakResidentBytes();
    s.score = isStandardRun(s) ? float(s.figures.averageFps) : 0;
}

bool isStandardRun(const BenchmarkSummary& s) {
    return s.surface && std::strcmp(s.surface, "headless") == 0 && !s.flight && !s.autopilot &&
           s.width == 1280 && s.height == 720 && s.scale == 1 && s.targetFps == 0 &&
           s.quality == designedQuality && s.frames == benchmarkDefaultFrames &&
           s.frameMs == benchmarkDefaultFrameMs && s.seed == latticeSeed && !s.daylight;
}

std::FILE* benchmarkTextStream(const std::string& jsonPath) {
    if (jsonPath.empty()) return stdout;
    // The same file, however named: /dev/stdout, /dev/fd/1, or the file stdout was sent to.
    struct stat json, out;
    if (stat(jsonPath.c_str(), &json) == 0 && fstat(fileno(stdout), &out) == 0 &&
        json.st_dev == out.st_dev && json.st_ino == out.st_ino)
        return stderr;
    return stdout;
}

// "1280x720, scale 0.5", and how the scale moved with --target-fps.
static void printScale(std::FILE* out, const BenchmarkSummary& s) {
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
    if (mhz >= 1000)
        std::snprintf(text, sizeof text, "%.2f GHz", mhz / 1000);
    else if (mhz > 0)
        std::snprintf(text, sizeof text, "%.0f MHz", mhz);
    return text;
}

static std::string memoryText(long long bytes) {
    char text[32] = "unknown";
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
    if (s.scale != 1 || s.targetFps > 0)
        std::fprintf(out, "Filter pass:   %.2f ms (median; the scaled picture into the window)\n",
                     s.filterMs);
    std::fprintf(out, "Rest:          %.2f ms (median; CPU work and present)\n", s.restMs);
    std::fprintf(out, "Patches drawn: %.0f a frame (median)\n", s.patches);
    std::fprintf(out, "Peak memory:   %s (resident)\n", memoryText(s.peakMemoryBytes).c_str());
    if (s.score > 0)
        std::fprintf(out, "Score:         %.1f FPS (the average FPS of the standard run)\n",
                     double(s.score));
    else
        std::fprintf(out, "Score:         none: only the standard run has one (%s)\n",
                     standardRunCommand);
}

// GL strings are plain ASCII, but escape what JSON requires anyway.
static void writeJsonString(std::FILE* out, const char* text) {
    std::fputc('"', out);
    for (const char* c = text; *c; c++) {
        if (*c == '"' || *c == '\\')
            std::fprintf(out, "\\%c", *c);
        else if (static_cast<unsigned char>(*c) < 0x20)
            std::fprintf(out, "\\u%04x", *c);
        else
            std::fputc(*c, out);
    }
    std::fputc('"', out);
}

static void writeJsonField(std::FILE* out, const char* name, const char* text) {
    std::fprintf(out, "\"%s\": ", name);
    writeJsonString(out, text);
}

bool writeBenchmarkJson(const char* path, const BenchmarkRun& run, const BenchmarkSummary& s) {
    const std::vector<FrameRecord>& records = run.records;
    OutputFile output;
    std::string error;
    if (!openOutput(output, path, &error)) {
        std::fprintf(stderr, "cragfield: cannot write %s\n", error.c_str());
        return false;
    }
    std::FILE* out = output.file;
    const StartupTimes& t = s.startup;
    const FrameTimeFigures& f = s.figures;
    std::fprintf(out, "{\n  \"format\": \"cragfield-benchmark\",\n  \"formatVersion\": %d,\n  ",
                 benchmarkJsonVersion);
    writeJsonField(out, "programVersion", CRAGFIELD_VERSION);
    std::fprintf(out, ",\n  ");
    writeJsonField(out, "vendor", s.vendor);
    std::fprintf(out, ",\n  ");
    writeJsonField(out, "renderer", s.renderer);
    std::fprintf(out, ",\n  ");
    writeJsonField(out, "version", s.version);
    std::fprintf(out, ",\n  \"cpu\": {");
    writeJsonField(out, "model", s.cpu.c_str());
    std::fprintf(out, ", \"threads\": %d, \"clockMHz\": ", s.threads);
    if (s.cpuMHz > 0)
        std::fprintf(out, "%.0f},\n  ", s.cpuMHz);
    else
        std::fprintf(out, "null},\n  ");
    writeJsonField(out, "system", s.system.c_str());
    std::fprintf(out, ",\n  ");
    writeJsonField(out, "date", s.date.c_str());
    std::fprintf(out, ",\n  ");
    writeJsonField(out, "surface", s.surface ? s.surface : "unknown");
    std::fprintf(out, ",\n  \"flight\": {");
    writeJsonField(out, "name", s.flight ? s.flight : s.autopilot ? "autopilot" : "built-in path");
    std::fprintf(out, ", \"file\": ");
    if (s.flight)
        writeJsonString(out, s.flight);
    else
        std::fprintf(out, "null");
    std::fprintf(out, ", \"autopilot\": %s, \"autopilotSpeed\": %g, \"seed\": %u",
                 s.autopilot ? "true" : "false", s.autopilotSpeed, unsigned(s.seed));
    std::fprintf(out, ", ");
    writeJsonField(out, "light", s.light.empty() ? "designed" : s.light.c_str());
    std::fprintf(out,
                 "},\n  \"scale\": %g,\n  \"targetFps\": %d,\n  \"scaleMin\": %g,\n"
                 "  \"medianScale\": %g,\n  \"vsync\": %s",
                 double(s.scale), s.targetFps, double(s.scaleMin), double(s.medianScale),
                 s.vsync ? "true" : "false");
    std::fprintf(out, ",\n  \"quality\": \"%s\"", qualityName(s.quality));
    if (s.targetFps > 0)
        std::fprintf(out, ",\n  \"medianQuality\": \"%s\",\n  \"lowestQualityDrawn\": \"%s\"",
                     qualityName(s.medianQuality), qualityName(s.lowestQualityDrawn));
    std::fprintf(out,
                 ",\n  \"startupMs\": {\"firstFrame\": %.2f, \"window\": %.2f, "
                 "\"shaders\": %.2f, \"grid\": %.2f, \"gridUpload\": %.2f, "
                 "\"positionBuffer\": %.2f, \"lattice\": %.2f, \"latticeUpload\": %.2f}",
                 t.firstFrameMs, t.windowMs, t.scene.shadersMs, t.world.gridMs,
                 t.scene.gridUploadMs, t.scene.positionBufferMs, t.world.latticeMs,
                 t.scene.latticeUploadMs);
    if (s.peakMemoryBytes > 0)
        std::fprintf(out, ",\n  \"peakMemoryBytes\": %lld", s.peakMemoryBytes);
    else
        std::fprintf(out, ",\n  \"peakMemoryBytes\": null");
    if (s.targetFps > 0)
        std::fprintf(out,
                     ",\n  \"budget\": {\"ms\": %.4f, \"withinAllPercent\": %.2f, "
                     "\"withinMeasuredPercent\": %.2f, \"firstScaleDownFrame\": %ld}",
                     double(s.budgetMs), double(s.withinBudgetAll), double(s.withinBudgetMeasured),
                     s.firstScaleDown);
    if (s.score > 0)
        std::fprintf(out, ",\n  \"score\": %.4f", double(s.score));
    else
        std::fprintf(out, ",\n  \"score\": null");
    std::fprintf(out,
                 ",\n  \"warmup\": {\"frames\": %ld, \"meanMs\": %.4f, \"maxMs\": %.4f}"
                 ",\n  \"measuredFrames\": %ld,\n  \"wallSeconds\": %.6f,\n"
                 "  \"averageFps\": %.4f,\n  \"minMs\": %.4f,\n  \"maxMs\": %.4f,\n"
                 "  \"p99Ms\": %.4f,\n  \"onePercentLowFps\": %.4f",
                 s.warmupFrames, s.warmupMeanMs, s.warmupMaxMs, f.frames, f.wallSeconds,
                 f.averageFps, f.minMs, f.maxMs, f.p99Ms, f.onePercentLowFps);
    std::fprintf(out,
                 ",\n  \"width\": %d,\n  \"height\": %d,\n  \"frameMs\": %.6g,\n"
                 "  \"frames\": %ld,\n  \"medianMs\": %.4f,\n  \"p5Ms\": %.4f,\n"
                 "  \"p95Ms\": %.4f,\n  \"fps\": %.4f,\n  \"terrainMs\": %.4f,\n"
                 "  \"shadingMs\": %.4f,\n  \"filterMs\": %.4f,\n  \"restMs\": %.4f,\n"
                 "  \"patches\": %.1f,\n  \"perFrame\": [",
                 s.width, s.height, s.frameMs, s.frames, s.medianMs, s.p5Ms, s.p95Ms, s.fps,
                 s.terrainMs, s.shadingMs, s.filterMs, s.restMs, s.patches);
    for (size_t i = 0; i < records.size(); i++) {
        const FrameRecord& r = records[i];
        std::fprintf(out,
                     "%s\n    {\"frame\": %zu, \"warmup\": %s, \"totalMs\": %.4f, "
                     "\"terrainMs\": %.4f, \"shadingMs\": %.4f, \"filterMs\": %.4f, "
                     "\"restMs\": %.4f, \"patches\": %d, \"scale\": %g, \"quality\": \"%s\", "
                     "\"camera\": {\"x\": %.17g, \"y\": %.17g, \"z\": %.17g, \"yaw\": %.9g, "
                     "\"pitch\": %.9g, \"roll\": %.9g}}",
                     i ? "," : "", i + 1, long(i) < s.warmupFrames ? "true" : "false", r.totalMs,
                     r.terrainMs, r.shadingMs, r.filterMs, r.restMs, r.patches, double(r.scale),
                     qualityName(r.quality), r.position.x, r.position.y, r.position.z,
                     double(r.yaw), double(r.pitch), double(r.roll));
    }
    std::fprintf(out, "\n  ]\n}\n");
    if (finishOutput(output, &error)) return true;
    std::fprintf(stderr, "cragfield: cannot write %s\n", error.c_str());
    return false;
}
