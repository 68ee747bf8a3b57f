// run_plan.cpp: the command line and its environment turned into one plan.
#include "app/core/run_plan.h"

#include "app/core/frame_input.h"

bool wantsRandomSeed(const Options& options) {
    // A screensaver flies over a new world each time, unless told which.
    const bool saver = options.screensaver || options.hostWindow || options.hostRoot;
    return options.seedRandom || (saver && !options.hasSeed);
}

static Surface chooseSurface(const Options& options) {
    if (options.headless) return Surface::headless;
    if (options.hostWindow || options.hostRoot) return Surface::hostedWindow;
    if (options.screensaver) return Surface::screensaver;
    return options.windowWidth > 0 ? Surface::window : Surface::fullScreen;
}

static PlanClock chooseClock(const Options& options, bool replaying, bool path) {
    PlanClock clock;
    if (replaying) {
        clock.kind = ClockKind::flight;
        clock.replaySpeed = options.replaySpeed;
        // Headless there is no one watching: as fast as frames are drawn.
        if (!options.headless && !options.benchmark) clock.replayPace = options.replaySpeed;
        return clock;
    }
    // Headless, benchmark and recorded runs always use the steady clock: a frame is then a
    // pure function of the command line, whatever the machine's speed.
    const bool recording = !options.recordDir.empty(), video = !options.video.empty();
    const bool steady = options.headless || options.benchmark || recording || video ||
                        options.hasTicks || options.hasFrameMs;
    if (!steady) return clock;
    clock.kind = ClockKind::steady;
    clock.startTicks = options.ticks;
    clock.frameMs = options.frameMs;
    if (path) {
        // A path's frames are whole fractions of its seconds: the video's rate, else the
        // record rate (--frame-ms is refused with --path).
        clock.pathFps = video ? options.fpsVideo : recordDefaultFps;
        clock.frameMs = 1000.0 / clock.pathFps;
    } else if (!options.hasFrameMs) {
        if (video)
            clock.frameMs = 1000.0 / options.fpsVideo;
        else if (recording)
            clock.frameMs = recordDefaultFrameMs;
        else if (options.benchmark)
            clock.frameMs = benchmarkDefaultFrameMs;
    }
    return clock;
}

static long countFrames(const Options& options, const Flight* flight, const CameraPath* path,
                        const PlanClock& clock) {
    // A replay ends with its flight, a path with its last key (on the wall clock the path's
    // own end ends it), or either earlier at --frames.
    if (flight || path) {
        const long all = flight              ? long(flight->frames.size())
                         : clock.pathFps > 0 ? cameraPathFrameCount(*path, clock.pathFps)
                                             : options.frames;
        return options.frames == 0 || options.frames > all ? all : options.frames;
    }
    if (options.frames > 0) return options.frames;
    if (options.benchmark) return benchmarkDefaultFrames;
    if (options.rangeLast > 0) return options.rangeLast;
    // Headless with nothing else to end it: the one frame its screenshot names.
    return options.headless ? 1 : 0;
}

RunPlan planRun(const Options& options, const RunEnvironment& environment) {
    // A replay's flight is read before planning; without it, a flight with no frames.
    static const Flight none;
    const Flight* flight = options.replay.empty() ? nullptr
                           : environment.flight   ? environment.flight
                                                  : &none;
    RunPlan plan;
    plan.surface = chooseSurface(options);
    const bool hosted = plan.surface == Surface::hostedWindow;
    const bool saver = hosted || plan.surface == Surface::screensaver;
    if (plan.surface == Surface::headless) {
        // A headless replay draws at the recorded size unless told otherwise.
        const bool recordedSize = flight && !options.hasSize;
        plan.width = recordedSize ? flight->screenWidth : options.width;
        plan.height = recordedSize ? flight->screenHeight : options.height;
    } else {
        plan.width = options.windowWidth;
        plan.height = options.windowHeight;
    }
    plan.hostWindow = options.hostWindow;
    plan.hostRoot = options.hostRoot;
    plan.monitors = options.monitors;
    plan.errorBoxes = !options.noErrorBoxes && !environment.noErrorBoxes;
    // Hours of frames at the display's pace, where the driver allows it.
    plan.vsyncTyped = options.hasVsync && options.vsync;
    plan.vsync = options.hasVsync ? options.vsync : saver;

    // A replay flies in the world it was recorded in, from where it was recorded.
    // A path flies in the world its file names, unless --seed says otherwise.
    const CameraPath* path = options.path.empty() ? nullptr : environment.path;
    const bool pathSeed = path && environment.pathHasSeed && !options.hasSeed;
    plan.seed = flight                     ? flight->seed
                : wantsRandomSeed(options) ? environment.randomSeed
                : pathSeed                 ? environment.pathSeed
                                           : options.seed;
    plan.path = path;
    plan.camera = flight ? flight->camera : options.hasCamera ? options.camera : CameraStart{};
    plan.replay = path ? options.path : options.replay;
    plan.light = flight ? flight->light : options.light;
    if (!flight && options.timeOfDayRandom) plan.light.hour = environment.randomHour;
    if (path && !path->hourKnots.empty()) {
        // Keys with hours put the sun on the day's path at the hour of each frame, which the
        // run sets frame by frame; haze and cover stay the options'.
        plan.light.on = true;
        plan.light.fixedSun = false;
        plan.light.dayLengthMin = 0;
        plan.light.hour = cameraPathAt(*path, path->keys.front().time).hour;
    }
    plan.scale = options.scale;
    plan.gles = options.gles;
    plan.targetFps = options.targetFps;
    plan.scaleMin = options.scaleMin;
    plan.quality = options.quality;

    PlanInput& input = plan.input;
    input.autopilot = (options.autopilot || saver) && !flight;
    input.source = flight                                  ? InputSource::replay
                   : path                                  ? InputSource::path
                   : options.benchmark && !input.autopilot ? InputSource::benchmarkPath
                                                           : InputSource::machine;
    // A screensaver's person does not take over: a touch ends it, or the screensaver does.
    input.personCanTouch = !saver && plan.surface != Surface::headless;
    input.movesCursor =
        input.source == InputSource::machine && (!input.autopilot || input.personCanTouch);
    input.autopilotIdleS = options.autopilotIdleS;
    input.autopilotSpeed = options.autopilotSpeed;

    plan.clock = chooseClock(options, flight != nullptr, path != nullptr);

    plan.end.frames = countFrames(options, flight, path, plan.clock);
    if (options.rangeFirst > 0) {
        plan.end.firstDrawn = options.rangeFirst;
        plan.end.resumes = true;
        const long last = options.rangeLast;
        if (last > 0 && (plan.end.frames == 0 || last < plan.end.frames)) plan.end.frames = last;
    }
    plan.end.escape = input.source != InputSource::benchmarkPath;
    plan.end.stir = plan.surface == Surface::screensaver;
    // A screensaver ends its hack with a signal: for a hack that is the normal end.
    plan.end.reportsEarly = !saver;

    PlanOutputs& out = plan.outputs;
    out.screenshot = options.screenshot;
    out.recordDir = options.recordDir;
    out.recordFlight = options.recordFlight;
    out.recordPath = options.recordPath;
    out.keySeconds = options.keySeconds;
    out.video = options.video;
    out.fpsVideo = options.fpsVideo;
    out.benchmark = options.benchmark;
    out.benchmarkJson = options.benchmarkJson;
    out.fpsLine = options.fps;
    out.hud = options.hud;
    return plan;
}

std::string planProblem(const RunPlan& plan, const Options& options) {
    if (plan.end.firstDrawn > 1 && plan.end.frames > 0 && plan.end.firstDrawn > plan.end.frames)
        return "--frame-range starts at frame " + std::to_string(options.rangeFirst) +
               ", after the flight's last frame, " + std::to_string(plan.end.frames);
    return {};
}

RunEnd checkRunEnd(const PlanEnd& end, const InputState& machine, CursorPoint rest, long frame,
                   int signal) {
    RunEnd result;
    const bool last = end.frames > 0 && frame >= end.frames;
    // Escape is read after presenting: the frame in progress is always shown.
    result.escape = end.escape && machine.held(Key::Escape);
    const bool stirred = end.stir && screensaverStirred(machine, rest);
    result.early = !last && (result.escape || stirred || machine.closeRequested || signal != 0);
    result.ends = last || result.early;
    return result;
}

bool SinkChoice::has(SinkKind kind) const {
    for (int i = 0; i < count; i++)
        if (kinds[i] == kind) return true;
    return false;
}

SinkChoice chooseSinks(const RunPlan& plan) {
    const PlanOutputs& out = plan.outputs;
    const struct {
        SinkKind kind;
        bool chosen;
    } sinks[sinkKinds] = {
        {SinkKind::screenshot, !out.screenshot.empty()},
        {SinkKind::record, !out.recordDir.empty()},
        {SinkKind::video, !out.video.empty()},
        // Headless there is no key to press.
        {SinkKind::screenshotKey, plan.surface != Surface::headless},
        {SinkKind::flightFile, !out.recordFlight.empty()},
        {SinkKind::endCamera,
         !out.recordFlight.empty() || plan.input.source == InputSource::replay},
        {SinkKind::benchmark, out.benchmark},
        {SinkKind::fpsLine, out.fpsLine},
        // F3 where a person watches; a screensaver's watcher only ever sees the landscape.
        {SinkKind::hud,
         out.hud || plan.surface == Surface::window || plan.surface == Surface::fullScreen},
        {SinkKind::frameRateHold, plan.targetFps > 0},
        // Only a window: the designed program, full screen, stays as it always was.
        {SinkKind::paceWatch, plan.targetFps == 0 && plan.clock.kind == ClockKind::wall &&
                                  plan.surface == Surface::window},
        {SinkKind::recordPath, !out.recordPath.empty()},
    };
    SinkChoice choice;
    for (const auto& sink : sinks)
        if (sink.chosen) choice.kinds[choice.count++] = sink.kind;
    return choice;
}
