// output_sinks.cpp: each output of a run as a sink: the screenshot, --record, the video, F12,
// the benchmark, the FPS line, the frame-rate hold and the watch on a slow pace, the flight
// file and the camera's last place.
#include "app/output_sinks.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/core/hud_text.h"
#include "app/core/scale_controller.h"
#include "app/core/slow_frames.h"
#include "app/io/benchmark.h"
#include "app/io/camera_path_file.h"
#include "app/io/record.h"
#include "app/io/stop_signals.h"
#include "app/io/video.h"
#include "platform/output_file.h"
#include "platform/platform.h"
#include "platform/system_info.h"
#include "render/gl_requirements.h"
#include "render/hud.h"

namespace {

struct ScreenshotSink final : Sink {
    FrameNeed need(Run&, long, bool last, const SimulatedFrame&) override {
        return last ? FrameNeed::pixels : FrameNeed::nothing;
    }
    bool frame(Run& run, const FrameOut& out) override {
        if (!out.last || !out.pixels) return true;
        const std::string& path = run.plan->outputs.screenshot;
        // A file that cannot be written fails the run, but the run has ended anyway.
        if (!saveFrameImage(*out.pixels, path.c_str(), frameRedrawText(run, *out.simulated)))
            run.status = 1;
        return true;
    }
};

struct RecordSink final : Sink {
    RecordOut record{};
    bool resumes = false;

    bool begin(Run& run) override {
        record.folder = run.plan->outputs.recordDir;
        resumes = run.plan->end.resumes;
        return true;
    }
    FrameNeed need(Run&, long frame, bool, const SimulatedFrame&) override {
        // A farm's task that runs again does not draw a frame its folder holds: each file
        // appears only whole.
        std::error_code unknown;
        if (resumes && std::filesystem::exists(recordedFramePath(record, frame), unknown))
            return FrameNeed::alreadyHeld;
        return FrameNeed::pixels;
    }
    bool frame(Run& run, const FrameOut& out) override {
        if (!out.pixels) return true;
        return recordFrame(record, *out.pixels, frameRedrawText(run, *out.simulated), out.frame);
    }
};

// A frame range's video is a chunk of a farm's: written under a name of its own beside the
// chunk's and renamed only when whole, so that an existing chunk is always a complete one.
std::string partialChunkName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    return path.substr(0, name) + "." + path.substr(name, dot - name) + ".partial" +
           path.substr(dot);
}

struct VideoSink final : Sink {
    VideoOut video{};
    const Flight* replayed = nullptr; // its frames came at the recorded times
    long copies = 0;                  // of the frame asked about

    bool begin(Run& run) override {
        const RunPlan& plan = *run.plan;
        const PlanOutputs& out = plan.outputs;
        replayed = plan.input.source == InputSource::replay ? &run.app->flight : nullptr;
        const double speed = plan.clock.replaySpeed;
        const std::string path = plan.end.resumes ? partialChunkName(out.video) : out.video;
        const long frames = videoFrameTotal(replayed, speed, out.fpsVideo, plan.end.frames) -
                            videoFrameTotal(replayed, speed, out.fpsVideo, plan.end.firstDrawn - 1);
        const View& view = run.app->views[0];
        return openVideo(video, path, view.width, view.height, out.fpsVideo, frames);
    }
    FrameNeed need(Run& run, long frame, bool last, const SimulatedFrame&) override {
        copies = videoCopiesOfFrame(replayed, run.plan->clock.replaySpeed, frame,
                                    run.plan->outputs.fpsVideo, last);
        return copies > 0 ? FrameNeed::pixels : FrameNeed::drawing;
    }
    bool frame(Run&, const FrameOut& out) override {
        return !out.pixels || copies == 0 || writeVideoFrame(video, *out.pixels, copies);
    }
    long framesHeld(const Run&, bool, const char** path) const override {
        *path = video.path.c_str();
        return video.written;
    }
    void end(Run& run) override {
        // ffmpeg ended by the signal that stopped the run: the status is the signal's, as
        // the run's would be had ffmpeg finished the file.
        if (!closeVideo(video)) run.status = stopSignal() ? 128 + stopSignal() : 1;
        // A chunk takes its name only whole: every frame of its range written.
        const std::string& chunk = run.plan->outputs.video;
        if (video.path == chunk || run.status != 0 || run.early) return;
        if (std::rename(video.path.c_str(), chunk.c_str()) != 0) {
            std::fprintf(stderr, "cragfield: --video: cannot name the chunk %s: %s\n",
                         chunk.c_str(), std::strerror(errno));
            run.status = 1;
        }
    }
};

// F12, read from the frame's input: the frame under a new name in the current folder. A
// failure is told where the person will see it.
struct ScreenshotKeySink final : Sink {
    FrameNeed need(Run&, long, bool, const SimulatedFrame& frame) override {
        return frame.screenshotKey ? FrameNeed::pixels : FrameNeed::nothing;
    }
    bool frame(Run& run, const FrameOut& out) override {
        if (!out.simulated->screenshotKey || !out.pixels) return true;
        std::string problem;
        if (saveFramePngUnderNewName(*out.pixels, frameRedrawText(run, *out.simulated), &problem))
            return true;
        std::error_code unknown;
        const std::string folder = std::filesystem::current_path(unknown).string();
        const std::string what =
            "F12 could not save the frame in " + (folder.empty() ? "this folder" : folder);
        showNotice(what.c_str(), problem.c_str());
        return true;
    }
};

const char* surfaceName(Surface surface) {
    switch (surface) {
    case Surface::headless:
        return "headless";
    case Surface::window:
        return "window";
    case Surface::fullScreen:
        return "full screen";
    case Surface::screensaver:
        return "screensaver";
    case Surface::hostedWindow:
        break;
    }
    return "window handed over";
}

struct BenchmarkSink final : Sink {
    BenchmarkRun benchmark{};

    bool timesPasses() const override { return true; }
    bool begin(Run& run) override {
        beginBenchmark(benchmark, run.plan->end.frames - run.plan->end.firstDrawn + 1);
        return true;
    }
    FrameNeed need(Run&, long, bool, const SimulatedFrame&) override { return FrameNeed::drawing; }
    bool frame(Run& run, const FrameOut& out) override {
        if (out.drawn) {
            const PassTimes& t = run.passes;
            const float terrain = float((t.terrainEnd - t.terrainStart) * 1000);
            const float shading = float((t.shadingEnd - t.terrainEnd) * 1000);
            const float filter = float((t.filterEnd - t.shadingEnd) * 1000);
            const float rest =
                float((t.terrainStart - t.frameStart + t.presentEnd - t.presentStart) * 1000);
            const Camera& c = run.app->sim.camera;
            recordBenchmarkFrame(benchmark, out.counted,
                                 {terrain + shading + filter + rest, terrain, shading, rest,
                                  out.patchesDrawn, filter, run.app->views[0].scaled.scale,
                                  t.presentEnd, c.position, c.yaw, c.pitch, c.roll,
                                  run.app->scene.level});
        }
        if (out.counted >= 1) showBenchmarkProgress(benchmark, out.counted);
        return true;
    }
    void report(Run& run) override {
        // An interrupted benchmark has no figures to report.
        if (stopSignal()) return;
        const RunPlan& plan = *run.plan;
        const App& app = *run.app;
        BenchmarkSummary summary{};
        summary.surface = surfaceName(plan.surface);
        const GLNames gl = readGLNames();
        summary.vendor = gl.vendor.c_str();
        summary.renderer = gl.renderer.c_str();
        summary.version = gl.version.c_str();
        summary.cpu = cpuModel();
        summary.threads = cpuThreads();
        summary.system = operatingSystem();
        summary.date = utcDateTime();
        summary.scale = plan.scale;
        summary.targetFps = plan.targetFps;
        summary.scaleMin = plan.scaleMin;
        summary.quality = plan.quality;
        summary.vsync = plan.vsync;
        summary.width = app.views[0].width;
        summary.height = app.views[0].height;
        summary.frameMs = plan.clock.frameMs;
        summary.flight = nullptr;
        summary.autopilot = plan.input.autopilot;
        summary.autopilotSpeed = plan.input.autopilotSpeed;
        summary.seed = plan.seed;
        summary.daylight = plan.light.on;
        char light[160];
        const uint32_t start = app.scene.dayStartTicks;
        describeLight(light, sizeof light, plan.light, dayHourAt(plan.light, start, start));
        summary.light = light;
        if (plan.input.source == InputSource::path) summary.flight = plan.replay.c_str();
        if (plan.input.source == InputSource::replay) {
            const std::vector<FlightFrame>& recorded = app.flight.frames;
            summary.flight = plan.replay.c_str();
            if (recorded.size() > 1)
                summary.frameMs = double(recorded.back().ticks - recorded.front().ticks) /
                                  double(recorded.size() - 1);
        }
        summary.startup = app.startup;
        summarizeBenchmark(benchmark, &summary);
        printBenchmark(benchmarkTextStream(plan.outputs.benchmarkJson), summary);
        if (!flushStandardOutput()) run.status = 1;
        if (!plan.outputs.benchmarkJson.empty() &&
            !writeBenchmarkJson(plan.outputs.benchmarkJson.c_str(), benchmark, summary))
            run.status = 1;
    }
};

// "N frames in S seconds = X FPS" once a second of wall time has passed, counted from the
// first presented frame.
struct FpsLineSink final : Sink {
    double start = -1;
    long frames = 0;

    // False when standard output cannot be written.
    bool frame(Run&, const FrameOut& out) override {
        if (!out.drawn) return true;
        if (start < 0) start = out.presented;
        frames++;
        const double elapsed = out.presented - start;
        if (elapsed < 1.0) return true;
        std::printf("%ld frames in %.1f seconds = %.3f FPS\n", frames, elapsed,
                    double(frames) / elapsed);
        start += elapsed;
        frames = 0;
        return flushStandardOutput();
    }
};

// The time from one present to the next; negative for the first, which is mostly start-up.
struct FrameTimer {
    double lastPresent = -1;

    float lap(const FrameOut& out) {
        const double previous = lastPresent;
        lastPresent = out.presented;
        return previous < 0 ? -1 : float((out.presented - previous) * 1000);
    }
};

// The display of figures: F3 shows and hides it where a person watches (only on the screen,
// never in a saved frame); --hud shows it from the start, in the saved frames too.
struct HudSink final : Sink {
    HudOverlay overlay{};
    HudRate rate{};
    bool shown = false, asked = false;
    char text[512] = {};

    bool begin(Run& run) override {
        asked = shown = run.plan->outputs.hud;
        return true;
    }
    void drawOver(Run& run, bool beforeReadBack) override {
        if (!shown || beforeReadBack != asked) return;
        const App& app = *run.app;
        const Scene& scene = app.scene;
        const Camera& camera = app.sim.camera;
        HudFigures figures;
        figures.framesPerSecond = rate.framesPerSecond;
        figures.frameMs = rate.frameMs;
        figures.scale = app.views[0].scaled.scale;
        figures.quality = qualityName(scene.level);
        figures.seed = run.plan->seed;
        figures.daylight = scene.daylight.on;
        figures.hour = dayHourAt(scene.daylight, app.sim.log.ticks, scene.dayStartTicks);
        figures.position = camera.position;
        figures.ground = terrainHeightAt(app.world, camera.position.x, camera.position.z);
        writeHudText(text, sizeof text, figures);
        drawHud(overlay, app.views[0], text, app.scene.dialect);
    }
    bool frame(Run& run, const FrameOut& out) override {
        if (out.drawn) countHudFrame(rate, out.presented);
        if (out.simulated->hudKey && run.plan->surface != Surface::headless) shown = !shown;
        return true;
    }
};

// --target-fps: the scale and the level follow the time from one present to the next.
struct FrameRateHoldSink final : Sink {
    ScaleController control{};
    FrameTimer timer{};

    bool begin(Run& run) override {
        const RunPlan& plan = *run.plan;
        control = makeLadderController(1000.0 / plan.targetFps, plan.scaleMin, plan.scale,
                                       plan.quality, lowestQuality, qualityFrameCost);
        return true;
    }
    bool frame(Run& run, const FrameOut& out) override {
        if (!out.drawn) return true;
        const float frameMs = timer.lap(out);
        if (frameMs < 0) return true;
        const float scale = updateScale(control, frameMs);
        App& app = *run.app;
        if (control.quality != app.scene.level) setQuality(app.scene, control.quality);
        if (scale == app.views[0].scaled.scale) return true;
        // A black view draws nothing off-screen: no scale to follow.
        for (View& view : app.views) setDrawScale(app.scene, view, scale);
        return true;
    }
};

// A person watching frames come slowly, with no hold asked for, is told once what helps.
struct PaceWatchSink final : Sink {
    SlowFrames slow{};
    FrameTimer timer{};

    bool frame(Run&, const FrameOut& out) override {
        if (!out.drawn) return true;
        const float frameMs = timer.lap(out);
        if (frameMs < 0 || !noteFrameTime(slow, frameMs)) return true;
        std::fprintf(stderr,
                     "cragfield: frames take %.0f ms here (%.1f a second); --target-fps 15 "
                     "holds a steady rate by drawing fewer pixels, and --autopilot flies by "
                     "itself\n",
                     double(frameMs), 1000.0 / double(frameMs));
        return true;
    }
};

// --record-flight: what each frame read, and Escape when it ended the flight. The file and its
// header are made at start-up, before the window opens.
struct FlightFileSink final : Sink {
    bool frame(Run& run, const FrameOut& out) override {
        return recordFlightFrame(run.app->recording, *out.log, out.escape ? flightEscape : 0);
    }
    // Escape ends a flight on purpose: only a signal's cut is told.
    long framesHeld(const Run& run, bool signalled, const char** path) const override {
        *path = run.app->recording.path.c_str();
        return signalled ? run.app->recording.frames : 0;
    }
    void end(Run& run) override {
        if (!closeFlightWriter(run.app->recording)) run.status = 1;
    }
};

// --record-path: K makes the frame's view a key, Backspace takes the last one back. The file
// is written whole at each change, so that a program that dies has lost no key placed.
struct RecordPathSink final : Sink {
    CameraPathFile placed{};
    uint32_t firstKeyTicks = 0; // the frames' clock at the first key

    bool begin(Run& run) override {
        placed.hasSeed = true;
        placed.seed = run.plan->seed;
        return true;
    }
    bool frame(Run& run, const FrameOut& out) override {
        const SimulatedFrame& frame = *out.simulated;
        if (!frame.placeKey && !(frame.dropKey && !placed.keys.empty())) return true;
        if (frame.placeKey) placeKey(run, frame.ticks);
        // After the placing: K and Backspace in one frame leave the path as it was.
        if (frame.dropKey && !placed.keys.empty()) placed.keys.pop_back();
        const std::string& file = run.plan->outputs.recordPath;
        const std::string error = writeCameraPathFile(file, placed);
        if (!error.empty()) {
            std::fprintf(stderr, "cragfield: --record-path: cannot write %s\n", error.c_str());
            return false;
        }
        std::printf("%s\n", cameraPathSummary(placed, file).c_str());
        return flushStandardOutput();
    }
    void placeKey(Run& run, uint32_t ticks) {
        const RunPlan& plan = *run.plan;
        const Scene& scene = run.app->scene;
        const Camera& camera = run.app->sim.camera;
        CameraKey key;
        key.camera = {camera.position, camera.yaw, camera.pitch, camera.roll};
        if (placed.keys.empty()) {
            firstKeyTicks = ticks;
        } else {
            const double last = placed.keys.back().time;
            key.time = plan.outputs.keySeconds > 0 ? last + plan.outputs.keySeconds
                                                   : double(uint32_t(ticks - firstKeyTicks)) / 1000;
            // Two presses within a millisecond still make times that increase.
            if (!(key.time > last)) key.time = last + 0.001;
        }
        // A sun on the day's path is part of the view: the key keeps its hour.
        if (scene.daylight.on && !scene.daylight.fixedSun) {
            key.hasHour = true;
            key.hour = dayHourAt(scene.daylight, ticks, scene.dayStartTicks);
        }
        placed.keys.push_back(key);
    }
};

// A recorded or replayed flight: where the camera ended, as a --camera value.
struct EndCameraSink final : Sink {
    void report(Run& run) override {
        if (!printEndCamera(run.app->sim.camera)) run.status = 1;
    }
};

std::unique_ptr<Sink> makeSink(SinkKind kind) {
    switch (kind) {
    case SinkKind::screenshot:
        return std::make_unique<ScreenshotSink>();
    case SinkKind::record:
        return std::make_unique<RecordSink>();
    case SinkKind::video:
        return std::make_unique<VideoSink>();
    case SinkKind::screenshotKey:
        return std::make_unique<ScreenshotKeySink>();
    case SinkKind::benchmark:
        return std::make_unique<BenchmarkSink>();
    case SinkKind::fpsLine:
        return std::make_unique<FpsLineSink>();
    case SinkKind::hud:
        return std::make_unique<HudSink>();
    case SinkKind::frameRateHold:
        return std::make_unique<FrameRateHoldSink>();
    case SinkKind::paceWatch:
        return std::make_unique<PaceWatchSink>();
    case SinkKind::flightFile:
        return std::make_unique<FlightFileSink>();
    case SinkKind::endCamera:
        return std::make_unique<EndCameraSink>();
    case SinkKind::recordPath:
        return std::make_unique<RecordPathSink>();
    }
    return nullptr;
}

} // namespace

void makeSinks(Run& run) {
    const SinkChoice choice = chooseSinks(*run.plan);
    run.sinks.clear();
    for (int i = 0; i < choice.count; i++) run.sinks.push_back(makeSink(choice.kinds[i]));
}
