// flight_run.cpp: the live, recorded and replayed sources of the frame loop's readings.
#include "app/flight_run.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "app/io/video.h"
#include "platform/output_file.h"
#include "platform/platform.h"
#include "terrain/noise.h"

int prepareFlightRun(FlightRun& run, const Options& options) {
    if (!options.replay.empty()) {
        std::string error;
        if (!readFlightFile(options.replay, &run.flight, &error)) {
            std::fprintf(stderr, "cragfield: %s\n", error.c_str());
            return 2;
        }
        if (!run.flight.truncated.empty())
            std::fprintf(stderr, "cragfield: warning: %s; replaying its %zu whole frames\n",
                         run.flight.truncated.c_str(), run.flight.frames.size());
        run.replaying = true;
        run.speed = options.replaySpeed;
        // Headless there is no one watching: the virtual clock, as fast as frames are drawn.
        if (!options.headless && !options.benchmark) run.pace = options.replaySpeed;
    }
    run.autopilot = options.autopilot && !run.replaying;
    // A screensaver's person does not take over: a touch ends it, or the screensaver does.
    run.personCanTouch =
        !options.headless && !options.screensaver && !options.hostWindow && !options.hostRoot;
    run.autopilotIdleMs = uint32_t(std::lround(options.autopilotIdleS * 1000));
    run.autopilotSpeed = options.autopilotSpeed;
    if (!options.recordFlight.empty() && !openFlightWriter(run.writer, options.recordFlight))
        return 1;
    return -1;
}

RunStart readRunStart(FlightRun& run, const CameraStart& camera, const InputState& machine,
                      uint32_t seed) {
    run.seed = seed;
    if (run.replaying) return {run.flight.startTicks, run.flight.startCursor, run.flight.camera};
    RunStart start{tickCount(), {machine.cursorX, machine.cursorY}, camera};
    run.flightClock = startPacedClock(start.ticks);
    if (run.writer.file)
        writeFlightHeader(run.writer, seed, displayWidth(), displayHeight(), camera, start.ticks,
                          start.cursor);
    return start;
}

double replayDueMs(uint32_t firstTicks, uint32_t ticks, double speed) {
    // Signed: the 32-bit tick count may wrap during a flight.
    return double(int32_t(ticks - firstTicks)) / speed;
}

// Waits until the frame is due on the wall clock.
static void keepPace(FlightRun& run, uint32_t ticks) {
    using namespace std::chrono;
    const double now = duration<double>(steady_clock::now().time_since_epoch()).count();
    if (run.wallStart < 0) run.wallStart = now;
    const double due =
        run.wallStart + replayDueMs(run.flight.frames[0].ticks, ticks, run.pace) / 1000;
    if (due > now) std::this_thread::sleep_for(duration<double>(due - now));
}

uint32_t readFrameTicks(FlightRun& run, InputState& frameInput) {
    if (run.replaying && run.nextFrame < run.flight.frames.size()) {
        const FlightFrame& frame = run.flight.frames[run.nextFrame++];
        if (run.pace > 0) keepPace(run, frame.ticks);
        frameInput.down[uint8_t(Key::Shift)] = frame.keys & flightShift;
        frameInput.pressed[uint8_t(Key::Shift)] = false;
        return run.frameTicks = frame.ticks;
    }
    // A person who took over flies at the usual pace.
    const bool autopilotFlies = run.autopilot && (run.takeOver.flying || !run.takeOver.touched);
    const double speed = autopilotFlies ? run.autopilotSpeed : 1;
    const uint32_t ticks = run.frameTicks = pacedTicks(run.flightClock, tickCount(), speed);
    if (run.writer.file) writeFlightFrame(run.writer, ticks);
    return ticks;
}

bool takeReplayedStep(FlightRun& run, CameraInput* input) {
    // The reader checked every frame's step count against the clock: there is always one.
    if (!run.replaying || run.nextStep >= run.flight.steps.size()) return false;
    *input = run.flight.steps[run.nextStep++].input;
    return true;
}

CameraInput takeAutopilotStep(FlightRun& run, const Camera& camera, const CameraInput& machine,
                              int screenWidth, int screenHeight) {
    // Off-screen there is no person: the machine's resting cursor is no touch.
    const bool touched = run.personCanTouch && personTouched(machine, camera.lastCursor);
    switch (whoFlies(run.takeOver, touched, run.frameTicks, run.autopilotIdleMs)) {
    case Pilot::person:
        return machine;
    case Pilot::autopilotResumes:
        run.pilot = startAutopilot(run.seed, camera);
        break;
    case Pilot::autopilot:
        break;
    }
    return autopilotStep(run.pilot, terrainHeightAt, camera, screenWidth, screenHeight);
}

void noteCameraStep(FlightRun& run, const CameraInput& input, bool moved, CursorPoint movedTo) {
    if (run.writer.file) writeFlightStep(run.writer, {input, moved, movedTo});
}

void noteFrameKey(FlightRun& run, FlightKey key) {
    run.frameKeys |= key;
}

bool endRunFrame(FlightRun& run) {
    const bool written = !run.writer.file || endFlightFrame(run.writer, run.frameKeys);
    run.frameKeys = 0;
    return written;
}

bool finishFlightRun(FlightRun& run, const Camera& camera) {
    const bool recording = run.writer.file != nullptr;
    const bool written = closeFlightWriter(run.writer);
    if (recording || run.replaying) {
        const auto& p = camera.position;
        // The position in full: far out, nine digits would start elsewhere.
        std::printf("Camera at the end: --camera %.17g,%.17g,%.17g,%.9g,%.9g,%.9g\n", p.x, p.y, p.z,
                    double(camera.yaw), double(camera.pitch), double(camera.roll));
        if (!flushStandardOutput()) return false;
    }
    return written;
}

long videoCopiesOfFrame(const FlightRun& run, int fps, bool last) {
    if (!run.replaying || last || run.nextFrame == 0) return 1;
    const std::vector<FlightFrame>& frames = run.flight.frames;
    return videoFramesBetween(frames[0].ticks, frames[run.nextFrame - 1].ticks,
                              frames[run.nextFrame].ticks, fps, run.speed);
}

long videoFrameTotal(const FlightRun& run, int fps, long frames) {
    if (!run.replaying) return frames;
    const std::vector<FlightFrame>& recorded = run.flight.frames;
    const size_t count =
        frames > 0 && size_t(frames) < recorded.size() ? size_t(frames) : recorded.size();
    long total = 1; // the last frame
    for (size_t i = 0; i + 1 < count; i++)
        total += videoFramesBetween(recorded[0].ticks, recorded[i].ticks, recorded[i + 1].ticks,
                                    fps, run.speed);
    return total;
}
