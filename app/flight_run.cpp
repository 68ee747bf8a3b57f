// flight_run.cpp: the live, recorded and replayed sources of the frame loop's readings.
#include "app/flight_run.h"

#include <cmath>
#include <cstdio>

#include "app/frame_loop.h"
#include "app/video.h"
#include "platform/platform.h"
#include "terrain/noise.h"

int prepareFlightRun(FlightRun& run, const Options& options) {
    if (!options.replay.empty()) {
        std::string error;
        if (!readFlightFile(options.replay, &run.flight, &error)) {
            std::fprintf(stderr, "cragfield: %s\n", error.c_str());
            return 2;
        }
        run.replaying = true;
        // Every key answers from the flight, except those that still end or capture a replay
        // in a window; the camera's keys and cursor are taken from the flight directly.
        scriptedInput = {};
        scriptedInput.active = true;
        scriptedInput.fromMachine[uint8_t(Key::Escape)] = true;
        scriptedInput.fromMachine[uint8_t(Key::F12)] = true;
    }
    run.autopilot = options.autopilot && !run.replaying;
    run.personCanTouch = !options.headless;
    run.autopilotIdleMs = uint32_t(std::lround(options.autopilotIdleS * 1000));
    if (!options.recordFlight.empty() && !openFlightWriter(run.writer, options.recordFlight))
        return 1;
    return -1;
}

RunStart readRunStart(FlightRun& run, const CameraStart& camera, uint32_t seed) {
    run.seed = seed;
    if (run.replaying) return {run.flight.startTicks, run.flight.startCursor, run.flight.camera};
    RunStart start{tickCount(), {}, camera};
    cursorPosition(&start.cursor.x, &start.cursor.y);
    if (run.writer.file)
        writeFlightHeader(run.writer, seed, displayWidth(), displayHeight(), camera, start.ticks,
                          start.cursor);
    return start;
}

uint32_t readFrameTicks(FlightRun& run) {
    if (run.replaying && run.nextFrame < run.flight.frames.size()) {
        const FlightFrame& frame = run.flight.frames[run.nextFrame++];
        scriptedInput.keyDown[uint8_t(Key::Shift)] = frame.keys & flightShift;
        return run.frameTicks = frame.ticks;
    }
    const uint32_t ticks = run.frameTicks = tickCount();
    if (run.writer.file) writeFlightFrame(run.writer, ticks);
    return ticks;
}

CameraInput readStepInput(FlightRun& run, const Camera& camera) {
    // The reader checked every frame's step count against the clock: there is always one.
    if (run.replaying && run.nextStep < run.flight.steps.size())
        return run.flight.steps[run.nextStep++].input;
    if (!run.autopilot) return readCameraInput();
    // Off-screen there is no person: the machine's resting cursor is no touch.
    const CameraInput machine = run.personCanTouch ? readCameraInput() : CameraInput{};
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
    const CameraInput input =
        autopilotStep(run.pilot, terrainHeightAt, camera, displayWidth(), displayHeight());
    // The real cursor goes where the hand would have put it: a person's move shows against it.
    if (run.personCanTouch) setCursorPosition(input.cursor.x, input.cursor.y);
    return input;
}

void noteCameraStep(FlightRun& run, const CameraInput& input, bool moved, CursorPoint movedTo) {
    if (run.writer.file) writeFlightStep(run.writer, {input, moved, movedTo});
}

void noteShiftBeforeDrawing(FlightRun& run) {
    if (run.writer.file && keyPressed(Key::Shift)) run.frameKeys |= flightShift;
}

void noteFrameKey(FlightRun& run, FlightKey key) {
    run.frameKeys |= key;
}

void endRunFrame(FlightRun& run) {
    if (run.writer.file) endFlightFrame(run.writer, run.frameKeys);
    run.frameKeys = 0;
}

bool replayAtLastFrame(const FlightRun& run) {
    return run.replaying && run.nextFrame >= run.flight.frames.size();
}

bool finishFlightRun(FlightRun& run, const Camera& camera) {
    const bool recording = run.writer.file != nullptr;
    const bool written = closeFlightWriter(run.writer);
    if (recording || run.replaying) {
        const auto& p = camera.position;
        // The position in full: far out, nine digits would start elsewhere.
        std::printf("Camera at the end: --camera %.17g,%.17g,%.17g,%.9g,%.9g,%.9g\n", p.x, p.y, p.z,
                    double(camera.yaw), double(camera.pitch), double(camera.roll));
        std::fflush(stdout);
    }
    return written;
}

long videoCopiesOfFrame(const FlightRun& run, int fps, bool last) {
    if (!run.replaying || last || run.nextFrame == 0) return 1;
    const std::vector<FlightFrame>& frames = run.flight.frames;
    return videoFramesBetween(frames[0].ticks, frames[run.nextFrame - 1].ticks,
                              frames[run.nextFrame].ticks, fps);
}

long videoFrameTotal(const FlightRun& run, int fps, long frames) {
    if (!run.replaying) return frames;
    const std::vector<FlightFrame>& recorded = run.flight.frames;
    const size_t count =
        frames > 0 && size_t(frames) < recorded.size() ? size_t(frames) : recorded.size();
    long total = 1; // the last frame
    for (size_t i = 0; i + 1 < count; i++)
        total +=
            videoFramesBetween(recorded[0].ticks, recorded[i].ticks, recorded[i + 1].ticks, fps);
    return total;
}
