// benchmark.cpp: per-frame records and the report. Frame times are taken on the CPU clock
// around glFinish: llvmpipe's timer queries do not match wall time.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "app/io/benchmark.h"
#include "platform/output_file.h"
#include "platform/platform.h"

void beginBenchmark(BenchmarkRun& run, long frames) {
    run.records.assign(size_t(frames), FrameRecord{});
}

void recordBenchmarkFrame(BenchmarkRun& run, long frame, const FrameRecord& record) {
    if (frame >= 1 && size_t(frame) <= run.records.size()) run.records[size_t(frame - 1)] = record;
}

// Linear interpolation between the two nearest ranks.
static float percentile(std::vector<float>& values, float p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    float rank = p / 100 * float(values.size() - 1);
    size_t below = size_t(rank);
    size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (rank - float(below));
}

void summarizeBenchmark(const BenchmarkRun& run, BenchmarkSummary* summary) {
    const std::vector<FrameRecord>& records = run.records;
    std::vector<float> total, terrain, shading, rest, patches;
    for (const FrameRecord& r : records) {
        total.push_back(r.totalMs);
        terrain.push_back(r.terrainMs);
        shading.push_back(r.shadingMs);
        rest.push_back(r.restMs);
        patches.push_back(float(r.patches));
    }
    BenchmarkSummary& s = *summary;
    s.frames = long(records.size());
    s.medianMs = percentile(total, 50);
    s.p5Ms = percentile(total, 5);
    s.p95Ms = percentile(total, 95);
    s.fps = s.medianMs > 0 ? 1000 / s.medianMs : 0;
    s.terrainMs = percentile(terrain, 50);
    s.shadingMs = percentile(shading, 50);
    s.restMs = percentile(rest, 50);
    s.patches = percentile(patches, 50);
}

void printBenchmark(std::FILE* out, const BenchmarkSummary& s) {
    const StartupTimes& t = s.startup;
    std::fprintf(out, "GL_RENDERER:   %s\n", s.renderer);
    std::fprintf(out, "GL_VERSION:    %s\n", s.version);
    std::fprintf(out, "Size:          %dx%d\n", s.width, s.height);
    std::fprintf(out,
                 "Start-up:      %.0f ms to the first frame: window %.1f, shaders %.1f, "
                 "grid %.1f + upload %.1f, position buffer %.1f, lattice %.1f + upload %.1f\n",
                 t.firstFrameMs, t.windowMs, t.shadersMs, t.gridMs, t.gridUploadMs,
                 t.positionBufferMs, t.latticeMs, t.latticeUploadMs);
    std::fprintf(out, "Seed:          %u\n", unsigned(s.seed));
    if (s.flight)
        std::fprintf(out, "Flight:        %s, %ld frames, %.3g ms apart on average\n", s.flight,
                     s.frames, s.frameMs);
    else if (s.autopilot)
        std::fprintf(out, "Autopilot:     %ld frames, %.3g ms apart on the virtual clock\n",
                     s.frames, s.frameMs);
    else
        std::fprintf(out, "Frames:        %ld, %.3g ms apart on the virtual clock\n", s.frames,
                     s.frameMs);
    std::fprintf(out, "FrameTime:     median %.2f ms, 5th percentile %.2f ms, 95th %.2f ms\n",
                 s.medianMs, s.p5Ms, s.p95Ms);
    std::fprintf(out, "FPS:           %.2f (from the median frame time)\n", s.fps);
    std::fprintf(out, "Terrain pass:  %.2f ms (median)\n", s.terrainMs);
    std::fprintf(out, "Shading pass:  %.2f ms (median)\n", s.shadingMs);
    std::fprintf(out, "Rest:          %.2f ms (median; CPU work and present)\n", s.restMs);
    std::fprintf(out, "Patches drawn: %.0f a frame (median)\n", s.patches);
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
    std::fprintf(out, "{\n  \"renderer\": ");
    writeJsonString(out, s.renderer);
    std::fprintf(out, ",\n  \"version\": ");
    writeJsonString(out, s.version);
    std::fprintf(out,
                 ",\n  \"startupMs\": {\"firstFrame\": %.2f, \"window\": %.2f, "
                 "\"shaders\": %.2f, \"grid\": %.2f, \"gridUpload\": %.2f, "
                 "\"positionBuffer\": %.2f, \"lattice\": %.2f, \"latticeUpload\": %.2f}",
                 t.firstFrameMs, t.windowMs, t.shadersMs, t.gridMs, t.gridUploadMs,
                 t.positionBufferMs, t.latticeMs, t.latticeUploadMs);
    std::fprintf(out, ",\n  \"seed\": %u,\n  \"autopilot\": %s", unsigned(s.seed),
                 s.autopilot ? "true" : "false");
    std::fprintf(out,
                 ",\n  \"width\": %d,\n  \"height\": %d,\n  \"frameMs\": %.6g,\n"
                 "  \"frames\": %ld,\n  \"medianMs\": %.4f,\n  \"p5Ms\": %.4f,\n"
                 "  \"p95Ms\": %.4f,\n  \"fps\": %.4f,\n  \"terrainMs\": %.4f,\n"
                 "  \"shadingMs\": %.4f,\n  \"restMs\": %.4f,\n  \"patches\": %.1f,\n"
                 "  \"perFrame\": [",
                 s.width, s.height, s.frameMs, s.frames, s.medianMs, s.p5Ms, s.p95Ms, s.fps,
                 s.terrainMs, s.shadingMs, s.restMs, s.patches);
    for (size_t i = 0; i < records.size(); i++) {
        const FrameRecord& r = records[i];
        std::fprintf(out,
                     "%s\n    {\"frame\": %zu, \"totalMs\": %.4f, \"terrainMs\": %.4f, "
                     "\"shadingMs\": %.4f, \"restMs\": %.4f, \"patches\": %d, "
                     "\"camera\": {\"x\": %.17g, \"y\": %.17g, \"z\": %.17g, \"yaw\": %.9g, "
                     "\"pitch\": %.9g, \"roll\": %.9g}}",
                     i ? "," : "", i + 1, r.totalMs, r.terrainMs, r.shadingMs, r.restMs, r.patches,
                     r.position.x, r.position.y, r.position.z, double(r.yaw), double(r.pitch),
                     double(r.roll));
    }
    std::fprintf(out, "\n  ]\n}\n");
    if (finishOutput(output, &error)) return true;
    std::fprintf(stderr, "cragfield: cannot write %s\n", error.c_str());
    return false;
}
