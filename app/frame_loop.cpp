// frame_loop.cpp: start-up in its fixed order, then the frame: its input, fixed camera steps,
// the view, the terrain pass into the position buffer, the shading pass into the window,
// present; and what a frame leaves behind: files, F12, the FPS line, the benchmark's record.
#include "app/frame_loop.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/core/scale_controller.h"
#include "app/io/record.h"
#include "app/io/stop_signals.h"
#include "app/io/video.h"
#include "platform/output_file.h"
#include "platform/platform.h"
#include "platform/system_info.h"

static double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool startUp(App& app, const Options& options) {
    if (!options.recordDir.empty() && !prepareRecordFolder(options.recordDir)) return false;

    StartupTimes& times = app.stats.startup;
    times.begin = now();
    const int width = displayWidth();
    const int height = displayHeight();
    if (!createGLWindow(width, height)) return false;
    if (!options.vsync)
        disableVSync();
    else if (enableVSync() == VSync::Refused)
        std::fprintf(stderr, "cragfield: --vsync on: the graphics driver refuses a swap "
                             "interval; frames are presented as soon as they are drawn\n");
    times.windowMs = float((now() - times.begin) * 1000);

    const RendererSetup setup{app.seed, options.scale, options.targetFps > 0};
    if (!createRenderer(app.renderer, width, height, setup, &times.renderer)) return false;
    app.aspectRatio = float(width) / float(height);

    app.source = app.flight.replaying                      ? InputSource::replay
                 : options.benchmark && !options.autopilot ? InputSource::benchmarkPath
                                                           : InputSource::machine;
    pumpEvents(app.machine);
    const RunStart start = readRunStart(
        app.flight, options.hasCamera ? options.camera : CameraStart{}, app.machine, app.seed);
    app.clock = {start.ticks, 0};
    app.camera = resetCamera(start.camera, start.cursor);
    return true;
}

bool runCameraStep(Camera& camera, FrameInput& input, FlightRun& flight, InputSource source) {
    CameraInput step;
    if (!takeReplayedStep(flight, &step)) {
        step = takeStepInput(input);
        if (flight.autopilot) {
            // Off-screen there is no person: the machine's resting cursor is no touch.
            const CameraInput machine = flight.personCanTouch ? step : CameraInput{};
            step = takeAutopilotStep(flight, camera, machine, input.state.screenWidth,
                                     input.state.screenHeight);
            // The cursor goes where the hand would have put it: a person's move shows against it.
            moveFrameCursor(input, step.cursor);
            if (flight.personCanTouch && source == InputSource::machine)
                setCursorPosition(step.cursor.x, step.cursor.y);
        }
    }
    const bool wrapped = cameraStep(camera, step);
    if (wrapped) {
        moveFrameCursor(input, camera.lastCursor);
        // Only the machine's own cursor is moved: a replay's or the benchmark's is not the user's,
        // nor an autopilot's that no person can take over.
        if (source == InputSource::machine && (!flight.autopilot || flight.personCanTouch))
            setCursorPosition(camera.lastCursor.x, camera.lastCursor.y);
    }
    noteCameraStep(flight, step, wrapped, camera.lastCursor);
    return wrapped;
}

void advanceCamera(App& app, uint32_t frameTicks) {
    Camera& camera = app.camera;
    for (int steps = cameraStepsDue(app.clock, frameTicks); steps > 0; steps--)
        runCameraStep(camera, app.input, app.flight, app.source);
    clampPitch(camera);
    rebuildCameraMatrix(camera);
    clampToGround(camera);
}

void produceFrameInput(App& app, long frame) {
    if (app.source == InputSource::benchmarkPath) {
        // The path carries on from the cursor where the last frame's steps left it.
        InputState scripted = app.input.state;
        scriptBenchmarkFrame(scripted, frame, app.machine.screenWidth, app.machine.screenHeight);
        beginFrameInput(app.input, scripted);
    } else {
        beginFrameInput(app.input, app.machine);
    }
}

// With timePasses set, waits for the GL to finish and reads the CPU clock.
static void markPass(const FrameStats& stats, double* time) {
    if (!stats.timePasses) return;
    glFinish();
    *time = now();
}

void describeFrame(char* text, size_t size, uint32_t seed, const Camera& camera, uint32_t ticks,
                   int width, int height, float scale) {
    const Vec3d& p = camera.position;
    // A still virtual clock at the frame's reading: the camera stays where it is put, and the
    // clouds and water stand as they were. Seventeen digits give every double back.
    const int n =
        std::snprintf(text, size,
                      "cragfield --headless --seed %u --size %dx%d --camera "
                      "%.17g,%.17g,%.17g,%.9g,%.9g,%.9g --ticks %u --frame-ms 0 --frames 1",
                      unsigned(seed), width, height, p.x, p.y, p.z, double(camera.yaw),
                      double(camera.pitch), double(camera.roll), unsigned(ticks));
    // A frame drawn at another scale is that scale's picture; nine digits give the float back.
    if (scale != 1 && n > 0 && size_t(n) < size)
        std::snprintf(text + n, size - size_t(n), " --scale %.9g", double(scale));
}

void drawFrame(App& app) {
    FrameStats& stats = app.stats;
    PassTimes& times = stats.passes;
    if (stats.timePasses) times.frameStart = now();

    const uint32_t frameTicks = readFrameTicks(app.flight, app.input.state);
    advanceCamera(app, frameTicks);
    const FrameView view =
        buildFrameView(app.camera.position, app.camera.rotation, app.aspectRatio);
    const bool lines = app.input.state.held(Key::Shift); // the mesh view
    if (lines) noteFrameKey(app.flight, flightShift);

    beginFrame(app.renderer);
    markPass(stats, &times.terrainStart);
    stats.patchesDrawn = drawTerrainPass(app.renderer, view, lines);
    markPass(stats, &times.terrainEnd);
    drawShadingPass(app.renderer, view, frameTicks);
    markPass(stats, &times.shadingEnd);
    endShadingPass();
    times.filterEnd = times.shadingEnd;
    if (app.renderer.scaled.offscreen) {
        drawFilterPass(app.renderer);
        markPass(stats, &times.filterEnd);
    }
}

bool pollScreenshotKey(Renderer& renderer, const InputState& input) {
    if (!input.held(Key::F12)) return false;
    std::string problem;
    if (!saveFrameUnderNewName(renderer, &problem)) {
        std::error_code unknown;
        const std::string folder = std::filesystem::current_path(unknown).string();
        const std::string what =
            "F12 could not save the frame in " + (folder.empty() ? "this folder" : folder);
        showNotice(what.c_str(), problem.c_str());
    }
    return true;
}

namespace {

// "N frames in S seconds = X FPS" once a second of wall time has passed, counted from the
// first presented frame.
struct FpsCounter {
    double start = -1;
    long frames = 0;

    // False when standard output cannot be written.
    bool count() {
        if (start < 0) start = now();
        frames++;
        double elapsed = now() - start;
        if (elapsed < 1.0) return true;
        std::printf("%ld frames in %.1f seconds = %.3f FPS\n", frames, elapsed,
                    double(frames) / elapsed);
        start += elapsed;
        frames = 0;
        return flushStandardOutput();
    }
};

// What a run keeps besides the App: the benchmark's records and the frame-rate count.
struct FrameLoop {
    const Options& options;
    BenchmarkRun benchmark;
    FpsCounter fps;
    RecordOut record;
    VideoOut video;
    // --target-fps: the scale follows the time from one present to the next.
    bool scaleFollows = false;
    ScaleController scaleControl;
    double lastPresent = -1;
};

// After presenting: the frame's time to the controller, and its scale to the renderer.
void followFrameTime(App& app, FrameLoop& loop) {
    const double presented = now();
    const double previous = loop.lastPresent;
    loop.lastPresent = presented;
    if (previous < 0) return; // the first frame's time is mostly start-up
    const float scale = updateScale(loop.scaleControl, float((presented - previous) * 1000));
    if (scale != app.renderer.scaled.scale) setDrawScale(app.renderer, scale, app.aspectRatio);
}

// Before presenting, while the frame can still be read: --screenshot on the last frame,
// --record on every frame, F12. A file that cannot be written sets status 1; false when the
// run must stop there (a recording with a hole is no recording).
bool saveFrameFiles(App& app, FrameLoop& loop, long frame, bool last, int* status) {
    const Options& options = loop.options;
    // Every PNG carries the command line that redraws it; written only for a frame that is saved.
    const bool saving = (last && !options.screenshot.empty()) || !options.recordDir.empty() ||
                        app.input.state.held(Key::F12);
    if (saving)
        describeFrame(app.renderer.redrawText, sizeof app.renderer.redrawText, app.seed, app.camera,
                      app.flight.frameTicks, app.renderer.width, app.renderer.height,
                      app.renderer.scaled.scale);
    if (last && !options.screenshot.empty() && !saveFrame(app.renderer, options.screenshot.c_str()))
        *status = 1;
    if (!options.recordDir.empty()) {
        if (!recordFrame(loop.record, app.renderer, frame)) {
            *status = 1;
            return false;
        }
    }
    if (loop.video.pipe &&
        !writeVideoFrame(loop.video, videoCopiesOfFrame(app.flight, options.fpsVideo, last))) {
        *status = 1;
        return false;
    }
    if (pollScreenshotKey(app.renderer, app.input.state)) noteFrameKey(app.flight, flightF12);
    return true;
}

// After presenting: the first frame's start-up time, the benchmark's record, the FPS line.
// False when the FPS line cannot be written.
bool notePresentedFrame(App& app, FrameLoop& loop, long frame, double presentStart) {
    FrameStats& stats = app.stats;
    if (frame == 1) {
        glFinish();
        stats.startup.firstFrameMs = float((now() - stats.startup.begin) * 1000);
    }
    if (stats.timePasses) {
        glFinish();
        const double end = now();
        const PassTimes& t = stats.passes;
        float terrain = float((t.terrainEnd - t.terrainStart) * 1000);
        float shading = float((t.shadingEnd - t.terrainEnd) * 1000);
        float filter = float((t.filterEnd - t.shadingEnd) * 1000);
        float rest = float((t.terrainStart - t.frameStart + end - presentStart) * 1000);
        const Camera& c = app.camera;
        recordBenchmarkFrame(loop.benchmark, frame,
                             {terrain + shading + filter + rest, terrain, shading, rest,
                              stats.patchesDrawn, filter, app.renderer.scaled.scale, end,
                              c.position, c.yaw, c.pitch, c.roll});
    }
    return !loop.options.fps || loop.fps.count();
}

// A run that ended before its last frame says what its streams hold; a signal's status is
// 128 + the signal, as shells report it, unless a failure set one already.
void noteEarlyStop(const FrameLoop& loop, const FlightRun& flight, long frames, int* status) {
    const int signal = stopSignal();
    if (loop.video.written > 0)
        std::fprintf(stderr, "cragfield: stopped after %ld frames; %s holds them\n",
                     loop.video.written, loop.video.path.c_str());
    else if (signal && flight.writer.frames > 0)
        std::fprintf(stderr, "cragfield: stopped after %ld frames; %s holds them\n",
                     flight.writer.frames, flight.writer.path.c_str());
    else if (signal)
        std::fprintf(stderr, "cragfield: stopped after %ld frames\n", frames);
    if (signal && *status == 0) *status = 128 + signal;
}

void reportBenchmark(const App& app, FrameLoop& loop, int* status) {
    const Options& options = loop.options;
    BenchmarkSummary summary{};
    summary.surface = options.headless      ? "headless"
                      : options.windowWidth ? "window"
                                            : "full screen";
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    summary.vendor = vendor ? vendor : "?";
    summary.renderer = renderer ? renderer : "?";
    summary.version = version ? version : "?";
    summary.cpu = cpuModel();
    summary.threads = cpuThreads();
    summary.system = operatingSystem();
    summary.date = utcDateTime();
    summary.scale = options.scale;
    summary.targetFps = options.targetFps;
    summary.scaleMin = options.scaleMin;
    summary.vsync = options.vsync;
    summary.width = app.renderer.width;
    summary.height = app.renderer.height;
    summary.frameMs = options.frameMs;
    summary.flight = nullptr;
    summary.autopilot = options.autopilot;
    summary.autopilotSpeed = options.autopilotSpeed;
    summary.seed = app.seed;
    const std::vector<FlightFrame>& recorded = app.flight.flight.frames;
    if (app.flight.replaying) {
        summary.flight = options.replay.c_str();
        if (recorded.size() > 1)
            summary.frameMs = double(recorded.back().ticks - recorded.front().ticks) /
                              double(recorded.size() - 1);
    }
    summary.startup = app.stats.startup;
    summarizeBenchmark(loop.benchmark, &summary);
    printBenchmark(benchmarkTextStream(options.benchmarkJson), summary);
    if (!flushStandardOutput()) *status = 1;
    if (!options.benchmarkJson.empty() &&
        !writeBenchmarkJson(options.benchmarkJson.c_str(), loop.benchmark, summary))
        *status = 1;
}

} // namespace

int runFrameLoop(App& app, const Options& options) {
    int status = 0;
    FrameLoop loop{options, {}, {}, {}, {}, false, {}, -1};
    loop.record.folder = options.recordDir;
    FlightRun& flight = app.flight;
    // A replay ends with its flight, or earlier at --frames.
    const long frames = flight.replaying && (options.frames == 0 ||
                                             size_t(options.frames) > flight.flight.frames.size())
                            ? long(flight.flight.frames.size())
                            : options.frames;
    app.stats.timePasses = options.benchmark;
    loop.scaleFollows = options.targetFps > 0;
    if (loop.scaleFollows)
        loop.scaleControl =
            makeScaleController(1000.0 / options.targetFps, options.scaleMin, options.scale);
    if (options.benchmark) beginBenchmark(loop.benchmark, frames);
    const bool videoReady =
        options.video.empty() ||
        openVideo(loop.video, options.video, app.renderer.width, app.renderer.height,
                  options.fpsVideo, videoFrameTotal(flight, options.fpsVideo, frames));
    if (!videoReady) status = 1;
    catchStopSignals();

    // Where the cursor rested when the screensaver started.
    const CursorPoint rest{app.machine.cursorX, app.machine.cursorY};
    long frame = 1;
    bool early = false; // ended before its last frame: a signal, Escape or the close button
    for (; videoReady; frame++) {
        produceFrameInput(app, frame);
        drawFrame(app);

        const bool last = frames > 0 && frame >= frames;
        if (!saveFrameFiles(app, loop, frame, last, &status)) break;
        const double presentStart = now();
        presentFrame();
        if (!notePresentedFrame(app, loop, frame, presentStart)) {
            status = 1;
            break;
        }
        if (loop.scaleFollows) followFrameTime(app, loop);

        pumpEvents(app.machine);
        int width, height;
        if (takeResize(&width, &height)) {
            app.aspectRatio = float(width) / float(height);
            resizeRenderer(app.renderer, width, height, app.aspectRatio);
        }
        // Escape is read after presenting: the frame in progress is always shown. The
        // benchmark's path stands in for the whole keyboard.
        const bool escape =
            app.source != InputSource::benchmarkPath && app.machine.held(Key::Escape);
        if (escape) noteFrameKey(flight, flightEscape);
        if (!endRunFrame(flight)) {
            status = 1;
            break;
        }
        if (options.benchmark) showBenchmarkProgress(loop.benchmark, frame);
        const bool stirred = options.screensaver && screensaverStirred(app.machine, rest);
        early = !last && (escape || stirred || closeRequested() || stopSignal());
        if (early || last) break;
    }
    if (!closeVideo(loop.video)) status = 1;
    // A screensaver ends its hack with SIGTERM: for a hack that is the normal end.
    const bool hosted = options.hostWindow || options.hostRoot;
    if (early && status == 0 && !hosted && !options.screensaver)
        noteEarlyStop(loop, flight, frame, &status);
    if (!finishFlightRun(flight, app.camera)) status = 1;
    // An interrupted benchmark has no figures to report.
    if (options.benchmark && !stopSignal()) reportBenchmark(app, loop, &status);
    releaseRenderer(app.renderer);
    if (!flushStandardOutput()) status = 1;
    return status;
}
