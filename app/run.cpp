// run.cpp: start-up in its fixed order, then the step: simulate (no GL), draw every view
// (render/), read back once for the sinks that want the pixels, present, then the frame's
// outputs, each a sink the plan chose; and the run's end.
#include "app/run.h"

#include <cstdio>
#include <cstring>

#include "app/io/record.h"
#include "app/io/redraw_text.h"
#include "app/io/stop_signals.h"
#include "app/output_sinks.h"
#include "platform/output_file.h"
#include "platform/platform.h"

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
    const RendererSetup setup{plan.scale, plan.targetFps > 0, plan.quality, plan.light,
                              plan.gles ? GLDialect::gles3 : GLDialect::desktop};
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

Run::Run() = default;
Run::~Run() = default;

const char* frameRedrawText(Run& run, const SimulatedFrame& frame) {
    if (run.redrawFrame == run.frame) return run.redrawText;
    run.redrawFrame = run.frame;
    // The light as it stands in this frame: a still of it needs no day length.
    char light[160];
    const Scene& scene = run.app->scene;
    const View& view = run.app->views[0];
    lightOptions(light, sizeof light, scene.daylight,
                 dayHourAt(scene.daylight, frame.ticks, scene.dayStartTicks));
    describeFrame(run.redrawText, sizeof run.redrawText, run.plan->seed, run.app->sim.camera,
                  frame.ticks, view.width, view.height, view.scaled.scale, scene.level, light);
    return run.redrawText;
}

bool startRun(Run& run, App& app, const RunPlan& plan) {
    run.app = &app;
    run.plan = &plan;
    if (!startUp(app, plan)) return false;
    if (plan.input.source == InputSource::replay) run.pacer = {&app.flight, plan.clock.replayPace};
    run.rest = {app.machine.cursorX, app.machine.cursorY};
    makeSinks(run);
    for (const std::unique_ptr<Sink>& sink : run.sinks) {
        run.timesPasses = run.timesPasses || sink->timesPasses();
        if (!sink->begin(run)) {
            run.status = 1;
            run.ended = true;
        }
    }
    catchStopSignals();
    return true;
}

// What the frame needs: drawn unless it is before the range, or every sink that minds holds it
// already; read back when a sink wants its pixels.
static FrameNeed frameNeed(Run& run, long frame, bool last, const SimulatedFrame& simulated) {
    if (frame < run.plan->end.firstDrawn) return FrameNeed::nothing;
    bool held = false, drawn = false, pixels = false;
    for (const std::unique_ptr<Sink>& sink : run.sinks) {
        const FrameNeed need = sink->need(run, frame, last, simulated);
        held = held || need == FrameNeed::alreadyHeld;
        drawn = drawn || need == FrameNeed::drawing;
        pixels = pixels || need == FrameNeed::pixels;
    }
    if (pixels) return FrameNeed::pixels;
    return held && !drawn ? FrameNeed::alreadyHeld : FrameNeed::drawing;
}

// After the main window: the other monitors see what it sees, each at its own shape, or black.
static void presentOtherMonitors(App& app, const SimulatedFrame& frame) {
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

bool stepRun(Run& run, Pace pace) {
    if (run.ended) return false;
    App& app = *run.app;
    const RunPlan& plan = *run.plan;
    const long frame = ++run.frame;
    if (pace == Pace::waits) waitForFrame(run.pacer, frame);
    PassTimes* passes = run.timesPasses ? &run.passes : nullptr;
    if (passes) passes->frameStart = passClock();

    View& main = app.views[0];
    const SimulatedFrame simulated =
        simulateFrame(app.sim, plan, app.machine, frame, tickCount(), main.aspectRatio);
    if (simulated.moveCursor) setCursorPosition(simulated.cursor.x, simulated.cursor.y);

    // A path whose keys have hours moves the sun: its sky is worked out again each frame.
    if (simulated.hasHour) {
        app.scene.daylight.hour = simulated.hour;
        app.scene.skyReady = false;
    }
    const bool last = (plan.end.frames > 0 && frame >= plan.end.frames) || simulated.pathEnded;
    const FrameNeed need = frameNeed(run, frame, last, simulated);
    FrameOut out{.frame = frame,
                 .counted = frame - plan.end.firstDrawn + 1,
                 .last = last,
                 .drawn = need == FrameNeed::drawing || need == FrameNeed::pixels,
                 .simulated = &simulated,
                 .log = &app.sim.log};
    if (out.drawn) {
        out.patchesDrawn =
            drawFrame(app.scene, main, simulated.view, simulated.ticks, simulated.lines, passes);
        for (const std::unique_ptr<Sink>& sink : run.sinks) sink->drawOver(run, true);
        // Before presenting: afterwards a double-buffered window's back buffer is undefined.
        if (need == FrameNeed::pixels) out.pixels = &readBackFrame(main);
        for (const std::unique_ptr<Sink>& sink : run.sinks) sink->drawOver(run, false);
        if (passes) passes->presentStart = passClock();
        presentFrame();
        presentOtherMonitors(app, simulated);
        if (frame == plan.end.firstDrawn) {
            waitForGL();
            app.startup.firstFrameMs = float((passClock() - app.startup.begin) * 1000);
        }
        if (passes) {
            waitForGL();
            passes->presentEnd = passClock();
        }
        out.presented = passClock();
    }

    pumpEvents(app.machine);
    int width, height;
    if (takeResize(&width, &height)) resizeView(app.scene, main, width, height);
    RunEnd end = checkRunEnd(plan.end, app.machine, run.rest, frame, stopSignal());
    if (simulated.pathEnded) end = {end.escape, true, false};
    out.escape = end.escape;
    for (const std::unique_ptr<Sink>& sink : run.sinks)
        if (!sink->frame(run, out)) {
            run.status = 1;
            run.ended = true;
            return false;
        }
    run.early = end.early;
    run.ended = end.ends;
    return !run.ended;
}

// A run that ended before its last frame says what its streams hold; a signal's status is
// 128 + the signal, as shells report it, unless a failure set one already.
static void noteEarlyStop(Run& run) {
    const int signal = stopSignal();
    const char* path = nullptr;
    long held = 0;
    for (const std::unique_ptr<Sink>& sink : run.sinks)
        if ((held = sink->framesHeld(run, signal != 0, &path)) > 0) break;
    if (held > 0)
        std::fprintf(stderr, "cragfield: stopped after %ld frames; %s holds them\n", held, path);
    else if (signal)
        std::fprintf(stderr, "cragfield: stopped after %ld frames\n", run.frame);
    if (signal && run.status == 0) run.status = 128 + signal;
}

int finishRun(Run& run) {
    for (const std::unique_ptr<Sink>& sink : run.sinks) sink->end(run);
    if (run.early && run.status == 0 && run.plan->end.reportsEarly) noteEarlyStop(run);
    for (const std::unique_ptr<Sink>& sink : run.sinks) sink->report(run);
    releaseScene(run.app->scene);
    if (!flushStandardOutput()) run.status = 1;
    return run.status;
}
