// frame_loop.cpp: start-up in its fixed order, then the frame in three steps: simulate (no GL),
// draw (render/), output: one read-back of the finished frame for every sink of pixels (the
// screenshot, --record, the video, F12), present, then the sinks of figures (the benchmark's
// record, the FPS line, the flight file). Which sinks there are is the plan's choice.
#include "app/frame_loop.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/core/scale_controller.h"
#include "app/core/slow_frames.h"
#include "app/flight_run.h"
#include "app/io/record.h"
#include "app/io/stop_signals.h"
#include "app/io/video.h"
#include "platform/output_file.h"
#include "platform/platform.h"
#include "platform/system_info.h"
#include "render/gl_requirements.h"

// Each other monitor's view of the one scene, its targets made in its own window's drawable
// (the context is the same).
static bool createOtherMonitorViews(App& app, const RendererSetup& setup) {
    for (int v = 1; v < int(app.views.size()); v++) {
        View& view = app.views[size_t(v)];
        const OtherView other = otherView(v);
        view.black = other.black;
        if (view.black) continue;
        drawIntoView(v);
        if (!createView(app.scene, view, other.width, other.height, setup)) return false;
    }
    drawIntoView(0);
    return true;
}

bool startUp(App& app, const RunPlan& plan) {
    if (!plan.outputs.recordDir.empty() && !prepareRecordFolder(plan.outputs.recordDir))
        return false;

    StartupTimes& times = app.startup;
    times.begin = passClock();
    const int width = displayWidth();
    const int height = displayHeight();
    if (!createGLWindow(width, height)) return false;
    // A screensaver asks for vsync on its own; only the user's own request is worth a word.
    if (!plan.vsync)
        disableVSync();
    else if (enableVSync() == VSync::Refused && plan.vsyncTyped)
        std::fprintf(stderr, "cragfield: --vsync on: the graphics driver refuses a swap "
                             "interval; frames are presented as soon as they are drawn\n");
    times.windowMs = float((passClock() - times.begin) * 1000);

    if (!buildWorld(app.world, plan.seed, &times.world)) {
        showErrorBox(times.world.failure);
        return false;
    }
    const RendererSetup setup{plan.scale, plan.targetFps > 0, plan.quality, plan.light};
    app.views.resize(size_t(1 + otherViewCount()));
    if (!createScene(app.scene, app.views[0], app.world, width, height, setup, &times.scene))
        return false;
    if (!createOtherMonitorViews(app, setup)) return false;

    pumpEvents(app.machine);
    startSimulation(app.sim, plan, &app.flight, app.world, tickCount(),
                    {app.machine.cursorX, app.machine.cursorY});
    // Every monitor's sun is the scene's one.
    app.scene.dayStartTicks = simulationStartTicks(app.sim);
    if (app.recording.file) {
        writeFlightHeader(app.recording, plan.seed, displayWidth(), displayHeight(), plan.camera,
                          simulationStartTicks(app.sim),
                          {app.machine.cursorX, app.machine.cursorY});
        writeFlightLight(app.recording, plan.light);
    }
    return true;
}

void describeFrame(char* text, size_t size, uint32_t seed, const Camera& camera, uint32_t ticks,
                   int width, int height, float scale, int quality, const char* light) {
    const Vec3d& p = camera.position;
    char drawOptions[64] = "";
    if (scale != 1) std::snprintf(drawOptions, sizeof drawOptions, " --scale %.9g", double(scale));
    if (quality != designedQuality)
        std::snprintf(drawOptions + std::strlen(drawOptions),
                      sizeof drawOptions - std::strlen(drawOptions), " --quality %s",
                      qualityName(quality));
    // A still virtual clock at the frame's reading: the camera stays where it is put, and the
    // clouds and water stand as they were. Seventeen digits give every double back.
    std::snprintf(text, size,
                  "cragfield --headless --seed %u --size %dx%d%s --camera "
                  "%.17g,%.17g,%.17g,%.9g,%.9g,%.9g --ticks %u --frame-ms 0 --frames 1%s",
                  unsigned(seed), width, height, drawOptions, p.x, p.y, p.z, double(camera.yaw),
                  double(camera.pitch), double(camera.roll), unsigned(ticks), light);
}

FrameView drawStillFrame(App& app, const CameraStart& camera, uint32_t ticks) {
    RunPlan still;
    still.surface = Surface::headless;
    still.camera = camera;
    still.clock.kind = ClockKind::steady;
    still.clock.startTicks = ticks;
    startSimulation(app.sim, still, nullptr, app.world, 0, app.sim.camera.lastCursor);
    View& view = app.views[0];
    const SimulatedFrame frame = simulateFrame(app.sim, still, app.machine, 1, 0, view.aspectRatio);
    drawFrame(app.scene, view, frame.view, frame.ticks, frame.lines, nullptr);
    waitForGL();
    return frame.view;
}

namespace {

// "N frames in S seconds = X FPS" once a second of wall time has passed, counted from the
// first presented frame.
struct FpsCounter {
    double start = -1;
    long frames = 0;

    // False when standard output cannot be written.
    bool count() {
        if (start < 0) start = passClock();
        frames++;
        double elapsed = passClock() - start;
        if (elapsed < 1.0) return true;
        std::printf("%ld frames in %.1f seconds = %.3f FPS\n", frames, elapsed,
                    double(frames) / elapsed);
        start += elapsed;
        frames = 0;
        return flushStandardOutput();
    }
};

// The run's sinks and what the loop keeps besides the App, opened once before the first frame.
struct FrameLoop {
    const RunPlan& plan;
    const Flight* replayed; // null unless the input is a replay
    BenchmarkRun benchmark{};
    PassTimes passes{};
    int patchesDrawn = 0; // by the last frame's terrain pass
    FpsCounter fps{};
    RecordOut record{};
    char redrawText[512] = {};
    VideoOut video{};
    ReplayPacer pacer{};
    // --target-fps: the scale follows the time from one present to the next.
    ScaleController scaleControl{};
    double lastPresent = -1;
    // A person watching frames come slowly, with no hold asked for, is told once what helps.
    bool watchesPace = false;
    SlowFrames slow{};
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

// Whether frame n must be drawn: a range's earlier frames only fly, and a farm's task that
// runs again does not draw a frame its folder already holds (each file appears only whole).
bool frameIsDrawn(FrameLoop& loop, long n, bool last) {
    const RunPlan& plan = loop.plan;
    if (n < plan.end.firstDrawn) return false;
    const PlanOutputs& out = plan.outputs;
    if (!plan.end.resumes || out.recordDir.empty() || !out.video.empty() || out.benchmark ||
        (last && !out.screenshot.empty()))
        return true;
    std::error_code unknown;
    return !std::filesystem::exists(recordedFramePath(loop.record, n), unknown);
}

// After presenting: the frame's time to the controller, and its scale to the renderer; or,
// where nothing holds the rate, to the watch for frames too slow to fly by.
void followFrameTime(App& app, FrameLoop& loop) {
    const double presented = passClock();
    const double previous = loop.lastPresent;
    loop.lastPresent = presented;
    if (previous < 0) return; // the first frame's time is mostly start-up
    const float frameMs = float((presented - previous) * 1000);
    if (loop.watchesPace) {
        if (noteFrameTime(loop.slow, frameMs))
            std::fprintf(stderr,
                         "cragfield: frames take %.0f ms here (%.1f a second); --target-fps 15 "
                         "holds a steady rate by drawing fewer pixels, and --autopilot flies by "
                         "itself\n",
                         double(frameMs), 1000.0 / double(frameMs));
        return;
    }
    const float scale = updateScale(loop.scaleControl, frameMs);
    if (loop.scaleControl.quality != app.scene.level)
        setQuality(app.scene, loop.scaleControl.quality);
    if (scale == app.views[0].scaled.scale) return;
    // A black view draws nothing off-screen: no scale to follow.
    for (View& view : app.views) setDrawScale(app.scene, view, scale);
}

// After the main window: the other monitors see what it sees, each at its own shape, or black.
void presentOtherMonitors(App& app, const SimulatedFrame& frame) {
    if (app.views.size() < 2) return;
    const Camera& camera = app.sim.camera;
    for (size_t i = 1; i < app.views.size(); i++) {
        View& view = app.views[i];
        drawIntoView(int(i));
        const FrameView seen = buildFrameView(camera.position, camera.rotation, view.aspectRatio);
        drawFrame(app.scene, view, seen, frame.ticks, frame.lines, nullptr);
        presentFrame();
    }
    drawIntoView(0);
}

// F12, read from the frame's input: the frame about to be presented, under a new name in the
// current folder. A failure is told where the person will see it.
void saveScreenshotKeyFrame(const FrameCapture& frame, const char* redrawText) {
    std::string problem;
    if (saveFramePngUnderNewName(frame, redrawText, &problem)) return;
    std::error_code unknown;
    const std::string folder = std::filesystem::current_path(unknown).string();
    const std::string what =
        "F12 could not save the frame in " + (folder.empty() ? "this folder" : folder);
    showNotice(what.c_str(), problem.c_str());
}

// Before presenting, while the frame can still be read: one read-back for --screenshot on the
// last frame, --record on every frame, the video and F12. A file that cannot be written sets
// status 1; false when the run must stop there (a recording with a hole is no recording).
bool outputPixels(App& app, FrameLoop& loop, const SimulatedFrame& frame, long n, bool last,
                  int* status) {
    const PlanOutputs& out = loop.plan.outputs;
    const bool screenshot = last && !out.screenshot.empty();
    const bool record = !out.recordDir.empty();
    const bool f12 = app.sim.input.state.held(Key::F12);
    if (f12) app.sim.log.keys |= flightF12;
    const long copies =
        loop.video.pipe
            ? videoCopiesOfFrame(loop.replayed, loop.plan.clock.replaySpeed, n, out.fpsVideo, last)
            : 0;
    if (!screenshot && !record && !f12 && copies == 0) return true;

    const FrameCapture& pixels = readBackFrame(app.views[0]);
    // Every PNG carries the command line that redraws it; written only for a frame that is saved.
    if (screenshot || record || f12) {
        // The light as it stands in this frame: a still of it needs no day length.
        char light[160];
        const Scene& scene = app.scene;
        const View& view = app.views[0];
        lightOptions(light, sizeof light, scene.daylight,
                     dayHourAt(scene.daylight, frame.ticks, scene.dayStartTicks));
        describeFrame(loop.redrawText, sizeof loop.redrawText, loop.plan.seed, app.sim.camera,
                      frame.ticks, view.width, view.height, view.scaled.scale, scene.level, light);
    }
    if (screenshot && !saveFramePng(pixels, out.screenshot.c_str(), loop.redrawText)) *status = 1;
    if (record && !recordFrame(loop.record, pixels, loop.redrawText, n)) {
        *status = 1;
        return false;
    }
    if (copies > 0 && !writeVideoFrame(loop.video, pixels, copies)) {
        *status = 1;
        return false;
    }
    if (f12) saveScreenshotKeyFrame(pixels, loop.redrawText);
    return true;
}

// After presenting: the first frame's start-up time, the benchmark's record, the FPS line.
// False when the FPS line cannot be written.
bool outputFigures(App& app, FrameLoop& loop, long frame, double presentStart) {
    if (frame == 1) {
        waitForGL();
        app.startup.firstFrameMs = float((passClock() - app.startup.begin) * 1000);
    }
    if (loop.plan.outputs.benchmark) {
        waitForGL();
        const double end = passClock();
        const PassTimes& t = loop.passes;
        float terrain = float((t.terrainEnd - t.terrainStart) * 1000);
        float shading = float((t.shadingEnd - t.terrainEnd) * 1000);
        float filter = float((t.filterEnd - t.shadingEnd) * 1000);
        float rest = float((t.terrainStart - t.frameStart + end - presentStart) * 1000);
        const Camera& c = app.sim.camera;
        recordBenchmarkFrame(loop.benchmark, frame,
                             {terrain + shading + filter + rest, terrain, shading, rest,
                              loop.patchesDrawn, filter, app.views[0].scaled.scale, end, c.position,
                              c.yaw, c.pitch, c.roll, app.scene.level});
    }
    return !loop.plan.outputs.fpsLine || loop.fps.count();
}

// A run that ended before its last frame says what its streams hold; a signal's status is
// 128 + the signal, as shells report it, unless a failure set one already.
void noteEarlyStop(const FrameLoop& loop, const FlightWriter& recording, long frames, int* status) {
    const int signal = stopSignal();
    if (loop.video.written > 0)
        std::fprintf(stderr, "cragfield: stopped after %ld frames; %s holds them\n",
                     loop.video.written, loop.video.path.c_str());
    else if (signal && recording.frames > 0)
        std::fprintf(stderr, "cragfield: stopped after %ld frames; %s holds them\n",
                     recording.frames, recording.path.c_str());
    else if (signal)
        std::fprintf(stderr, "cragfield: stopped after %ld frames\n", frames);
    if (signal && *status == 0) *status = 128 + signal;
}

void reportBenchmark(const App& app, FrameLoop& loop, int* status) {
    const RunPlan& plan = loop.plan;
    BenchmarkSummary summary{};
    summary.surface = plan.surface == Surface::headless      ? "headless"
                      : plan.surface == Surface::window      ? "window"
                      : plan.surface == Surface::fullScreen  ? "full screen"
                      : plan.surface == Surface::screensaver ? "screensaver"
                                                             : "window handed over";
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
    describeLight(light, sizeof light, plan.light,
                  dayHourAt(plan.light, app.scene.dayStartTicks, app.scene.dayStartTicks));
    summary.light = light;
    if (loop.replayed) {
        const std::vector<FlightFrame>& recorded = loop.replayed->frames;
        summary.flight = plan.replay.c_str();
        if (recorded.size() > 1)
            summary.frameMs = double(recorded.back().ticks - recorded.front().ticks) /
                              double(recorded.size() - 1);
    }
    summary.startup = app.startup;
    summarizeBenchmark(loop.benchmark, &summary);
    printBenchmark(benchmarkTextStream(plan.outputs.benchmarkJson), summary);
    if (!flushStandardOutput()) *status = 1;
    if (!plan.outputs.benchmarkJson.empty() &&
        !writeBenchmarkJson(plan.outputs.benchmarkJson.c_str(), loop.benchmark, summary))
        *status = 1;
}

} // namespace

int runFrameLoop(App& app, const RunPlan& plan) {
    int status = 0;
    FrameLoop loop{.plan = plan,
                   .replayed = plan.input.source == InputSource::replay ? &app.flight : nullptr};
    loop.record.folder = plan.outputs.recordDir;
    const long frames = plan.end.frames;
    if (plan.targetFps > 0)
        loop.scaleControl = makeLadderController(1000.0 / plan.targetFps, plan.scaleMin, plan.scale,
                                                 plan.quality, lowestQuality, qualityFrameCost);
    // Only a window: the designed program, full screen, stays as it always was.
    loop.watchesPace = plan.targetFps == 0 && plan.clock.kind == ClockKind::wall &&
                       plan.surface == Surface::window;
    const long first = plan.end.firstDrawn;
    if (plan.outputs.benchmark) beginBenchmark(loop.benchmark, frames - first + 1);
    const PlanOutputs& out = plan.outputs;
    const std::string videoPath =
        plan.end.resumes && !out.video.empty() ? partialChunkName(out.video) : out.video;
    const long videoFrames =
        videoFrameTotal(loop.replayed, plan.clock.replaySpeed, out.fpsVideo, frames) -
        videoFrameTotal(loop.replayed, plan.clock.replaySpeed, out.fpsVideo, first - 1);
    const bool videoReady =
        out.video.empty() || openVideo(loop.video, videoPath, app.views[0].width,
                                       app.views[0].height, out.fpsVideo, videoFrames);
    if (!videoReady) status = 1;
    catchStopSignals();

    // Where the cursor rested when the screensaver started.
    const CursorPoint rest{app.machine.cursorX, app.machine.cursorY};
    PassTimes* passes = plan.outputs.benchmark ? &loop.passes : nullptr;
    long frame = 1;
    bool early = false;
    for (; videoReady; frame++) {
        if (plan.clock.replayPace > 0)
            waitForRecordedFrame(loop.pacer, app.flight, frame, plan.clock.replayPace);
        if (passes) passes->frameStart = passClock();

        const SimulatedFrame simulated =
            simulateFrame(app.sim, plan, app.machine, frame, tickCount(), app.views[0].aspectRatio);
        if (simulated.moveCursor) setCursorPosition(simulated.cursor.x, simulated.cursor.y);

        const bool last = frames > 0 && frame >= frames;
        if (frameIsDrawn(loop, frame, last)) {
            loop.patchesDrawn = drawFrame(app.scene, app.views[0], simulated.view, simulated.ticks,
                                          simulated.lines, passes);
            if (!outputPixels(app, loop, simulated, frame, last, &status)) break;
            const double presentStart = passClock();
            presentFrame();
            presentOtherMonitors(app, simulated);
            if (!outputFigures(app, loop, frame - first + 1, presentStart)) {
                status = 1;
                break;
            }
            if (plan.targetFps > 0 || loop.watchesPace) followFrameTime(app, loop);
        }

        pumpEvents(app.machine);
        int width, height;
        if (takeResize(&width, &height)) resizeView(app.scene, app.views[0], width, height);
        const RunEnd end = checkRunEnd(plan.end, app.machine, rest, frame, stopSignal());
        if (end.escape) app.sim.log.keys |= flightEscape;
        if (!recordFlightFrame(app.recording, app.sim.log)) {
            status = 1;
            break;
        }
        if (plan.outputs.benchmark && frame >= first)
            showBenchmarkProgress(loop.benchmark, frame - first + 1);
        early = end.early;
        if (end.ends) break;
    }
    if (!closeVideo(loop.video)) status = 1;
    // A chunk takes its name only whole: every frame of its range written.
    if (loop.video.path != out.video && status == 0 && !early &&
        std::rename(loop.video.path.c_str(), out.video.c_str()) != 0) {
        std::fprintf(stderr, "cragfield: --video: cannot name the chunk %s: %s\n",
                     out.video.c_str(), std::strerror(errno));
        status = 1;
    }
    if (early && status == 0 && plan.end.reportsEarly)
        noteEarlyStop(loop, app.recording, frame, &status);
    if (!finishFlights(app.recording, loop.replayed != nullptr, app.sim.camera)) status = 1;
    // An interrupted benchmark has no figures to report.
    if (plan.outputs.benchmark && !stopSignal()) reportBenchmark(app, loop, &status);
    releaseScene(app.scene);
    if (!flushStandardOutput()) status = 1;
    return status;
}
