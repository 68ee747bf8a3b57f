// frame_loop.cpp: start-up in its fixed order, then the frame: fixed camera steps, the view,
// the terrain pass into the position buffer, the shading pass into the window, present; and
// what a frame leaves behind: files, F12, the FPS line, the benchmark's record.
#include "app/frame_loop.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/benchmark.h"
#include "app/frame_view.h"
#include "app/scale_controller.h"
#include "app/video.h"
#include "platform/platform.h"
#include "platform/system_info.h"
#include "render/gl_requirements.h"
#include "render/terrain_pass.h"
#include "terrain/noise.h"

static double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Creates the folder if need be and proves it writable, before any window opens.
static bool prepareRecordFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::string probe = folder + "/.cragfield-write-test";
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "cragfield: --record: cannot write into %s: %s\n", folder.c_str(),
                     error ? error.message().c_str() : std::strerror(errno));
        return false;
    }
    std::fclose(file);
    std::remove(probe.c_str());
    return true;
}

bool startUp(App& app, const Options& options) {
    if (!options.recordDir.empty() && !prepareRecordFolder(options.recordDir)) return false;

    // Milliseconds since the previous mark: where start-up time goes.
    StartupTimes& times = app.stats.startup;
    double mark = now();
    auto lap = [&mark] {
        double previous = mark;
        mark = now();
        return float((mark - previous) * 1000);
    };
    times.begin = mark;

    Renderer& renderer = app.renderer;
    const int width = displayWidth();
    const int height = displayHeight();
    if (!createGLWindow(width, height)) return false;
    if (!options.vsync)
        disableVSync();
    else if (enableVSync() == VSync::Refused)
        std::fprintf(stderr, "cragfield: --vsync on: the graphics driver refuses a swap "
                             "interval; frames are presented as soon as they are drawn\n");
    if (!checkGLRequirements()) return false;
    times.windowMs = lap();

    if (!buildShaderPrograms(renderer)) return false;
    times.shadersMs = lap();
    if (!buildPatchGrid()) {
        showErrorBox("Not enough memory for the terrain patches.");
        return false;
    }
    times.gridMs = lap();
    uploadPatchGrid(renderer);
    times.gridUploadMs = lap();

    if (!configureScale(renderer, options.scale, options.targetFps > 0, width, height))
        return false;
    if (!createPositionBuffer(renderer, width, height)) return false;
    if (!createScaledTarget(renderer)) return false;
    times.positionBufferMs = lap();
    if (!buildNoiseLattice()) {
        showErrorBox("Not enough memory for the noise lattice.");
        return false;
    }
    times.latticeMs = lap();
    createLatticeTexture(renderer);
    times.latticeUploadMs = lap();
    findSamplers(renderer);

    // The tick count is read just before the cursor, as the first step will read them.
    const RunStart start =
        readRunStart(app.flight, options.hasCamera ? options.camera : CameraStart{});
    app.clock = {start.ticks, 0};
    app.camera = resetCamera(start.camera, start.cursor);

    app.aspectRatio = float(width) / float(height);
    setStartUniforms(renderer, app.aspectRatio);
    buildVariantPrograms(renderer);
    setVariantUniforms(renderer, app.aspectRatio);
    setDrawScale(renderer, renderer.scaled.scale, app.aspectRatio);
    reserveFrameCapture(renderer);
    return true;
}

CameraInput readCameraInput() {
    CameraInput input;
    cursorPosition(&input.cursor.x, &input.cursor.y);
    input.screenWidth = displayWidth();
    input.screenHeight = displayHeight();
    // The second key of a pair is polled only when the first is up: a tap on it stays pending.
    if (keyPressed(Key::A))
        input.moveX = -1;
    else if (keyPressed(Key::D))
        input.moveX = 1;
    if (keyPressed(Key::W))
        input.moveZ = -1;
    else if (keyPressed(Key::S))
        input.moveZ = 1;
    input.boost = keyPressed(Key::Space);
    return input;
}

void runCameraStep(Camera& camera, FlightRun* flight) {
    static FlightRun live;
    FlightRun& run = flight ? *flight : live;
    const CameraInput input = readStepInput(run);
    const bool wrapped = cameraStep(camera, input);
    // A replay's cursor is the recorded one: the real cursor stays where the user left it.
    if (wrapped && !run.replaying) setCursorPosition(camera.lastCursor.x, camera.lastCursor.y);
    noteCameraStep(run, input, wrapped, camera.lastCursor);
}

void advanceCamera(Camera& camera, StepClock& clock, uint32_t frameTicks, FlightRun* flight) {
    for (int steps = cameraStepsDue(clock, frameTicks); steps > 0; steps--)
        runCameraStep(camera, flight);
    clampPitch(camera);
    rebuildCameraMatrix(camera);
    clampToGround(camera);
}

// With timePasses set, waits for the GL to finish and reads the CPU clock.
static void markPass(const FrameStats& stats, double* time) {
    if (!stats.timePasses) return;
    glFinish();
    *time = now();
}

void drawFrame(App& app) {
    FrameStats& stats = app.stats;
    PassTimes& times = stats.passes;
    if (stats.timePasses) times.frameStart = now();

    const uint32_t frameTicks = readFrameTicks(app.flight);
    advanceCamera(app.camera, app.clock, frameTicks, &app.flight);
    const FrameView view = buildFrameView(app.camera, app.aspectRatio);
    noteShiftBeforeDrawing(app.flight);

    beginFrame(app.renderer);
    markPass(stats, &times.terrainStart);
    stats.patchesDrawn = drawTerrainPass(app.renderer, view);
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

bool pollScreenshotKey(Renderer& renderer) {
    if (!keyPressed(Key::F12)) return false;
    saveFrameUnderNewName(renderer);
    return true;
}

namespace {

// "N frames in S seconds = X FPS" once a second of wall time has passed, counted from the
// first presented frame.
struct FpsCounter {
    double start = -1;
    long frames = 0;

    void count() {
        if (start < 0) start = now();
        frames++;
        double elapsed = now() - start;
        if (elapsed < 1.0) return;
        std::printf("%ld frames in %.1f seconds = %.3f FPS\n", frames, elapsed,
                    double(frames) / elapsed);
        std::fflush(stdout);
        start += elapsed;
        frames = 0;
    }
};

// What a run keeps besides the App: the benchmark's records and the frame-rate count.
struct FrameLoop {
    const Options& options;
    BenchmarkRun benchmark;
    FpsCounter fps;
    char recordPath[4096] = {};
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
    if (last && !options.screenshot.empty() && !saveFrame(app.renderer, options.screenshot.c_str()))
        *status = 1;
    if (!options.recordDir.empty()) {
        std::snprintf(loop.recordPath, sizeof loop.recordPath, "%s/frame-%06ld.png",
                      options.recordDir.c_str(), frame);
        if (!saveFrame(app.renderer, loop.recordPath)) {
            *status = 1;
            return false;
        }
    }
    if (loop.video.pipe &&
        !writeVideoFrame(loop.video, videoCopiesOfFrame(app.flight, options.fpsVideo, last))) {
        *status = 1;
        return false;
    }
    if (pollScreenshotKey(app.renderer)) noteFrameKey(app.flight, flightF12);
    return true;
}

// After presenting: the first frame's start-up time, the benchmark's record, the FPS line.
void notePresentedFrame(App& app, FrameLoop& loop, long frame, double presentStart) {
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
        recordBenchmarkFrame(loop.benchmark, frame,
                             {terrain + shading + filter + rest, terrain, shading, rest,
                              stats.patchesDrawn, filter, app.renderer.scaled.scale, end});
    }
    if (loop.options.fps) loop.fps.count();
}

void reportBenchmark(const App& app, FrameLoop& loop, int* status) {
    const Options& options = loop.options;
    BenchmarkSummary summary{};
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
    const std::vector<FlightFrame>& recorded = app.flight.flight.frames;
    if (app.flight.replaying) {
        summary.flight = options.replay.c_str();
        if (recorded.size() > 1)
            summary.frameMs = double(recorded.back().ticks - recorded.front().ticks) /
                              double(recorded.size() - 1);
    }
    summary.startup = app.stats.startup;
    summarizeBenchmark(loop.benchmark, &summary);
    printBenchmark(stdout, summary);
    if (!options.benchmarkJson.empty() &&
        !writeBenchmarkJson(options.benchmarkJson.c_str(), loop.benchmark, summary))
        *status = 1;
}

} // namespace

int runFrameLoop(App& app, const Options& options) {
    int status = 0;
    FrameLoop loop{options, {}, {}, {}, {}, false, {}, -1};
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

    for (long frame = 1; videoReady; frame++) {
        if (options.benchmark && !flight.replaying) scriptBenchmarkFrame(frame);
        drawFrame(app);

        const bool last = frames > 0 && frame >= frames;
        if (!saveFrameFiles(app, loop, frame, last, &status)) break;
        const double presentStart = now();
        presentFrame();
        notePresentedFrame(app, loop, frame, presentStart);
        if (loop.scaleFollows) followFrameTime(app, loop);

        pumpEvents();
        int width, height;
        if (takeResize(&width, &height)) {
            app.aspectRatio = float(width) / float(height);
            resizeRenderer(app.renderer, width, height, app.aspectRatio);
        }
        // Escape is polled after presenting: the frame in progress is always shown.
        const bool escape = keyPressed(Key::Escape);
        if (escape) noteFrameKey(flight, flightEscape);
        endRunFrame(flight);
        if (options.benchmark) showBenchmarkProgress(loop.benchmark, frame);
        if (escape || closeRequested() || last) break;
    }
    if (!closeVideo(loop.video)) status = 1;
    if (!finishFlightRun(flight, app.camera)) status = 1;
    if (options.benchmark) reportBenchmark(app, loop, &status);
    releaseRenderer(app.renderer);
    return status;
}
