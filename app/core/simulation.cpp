// simulation.cpp: a frame's clock, input and camera steps, with no GL and no machine.
#include "app/core/simulation.h"

#include <algorithm>
#include <cmath>

void startSimulation(Simulation& sim, const RunPlan& plan, const Flight* flight, const World& world,
                     uint32_t wallTicks, CursorPoint cursor) {
    sim.flight = plan.input.source == InputSource::replay ? flight : nullptr;
    sim.path = plan.input.source == InputSource::path ? plan.path : nullptr;
    sim.world = &world;
    sim.log.steps.reserve(64);
    const uint32_t ticks = sim.flight ? sim.flight->startTicks
                           : plan.clock.kind == ClockKind::steady
                               ? steadyTicks(plan.clock.startTicks, plan.clock.frameMs, 0)
                               : wallTicks;
    if (sim.flight) cursor = sim.flight->startCursor;
    sim.flightClock = startPacedClock(ticks);
    sim.steps = {ticks, 0};
    sim.camera = resetCamera(plan.camera, cursor);
}

uint32_t simulationStartTicks(const Simulation& sim) {
    return sim.steps.lastTick;
}

// The frame's input state from its producer.
static void produceFrameInput(Simulation& sim, const RunPlan& plan, const InputState& machine,
                              long frame) {
    if (plan.input.source == InputSource::benchmarkPath) {
        // The path carries on from the cursor where the last frame's steps left it.
        InputState scripted = sim.input.state;
        scriptBenchmarkFrame(scripted, frame, machine.screenWidth, machine.screenHeight);
        beginFrameInput(sim.input, scripted);
    } else {
        beginFrameInput(sim.input, machine);
    }
}

// The frame's clock reading. A replay also produces the frame's Shift, as the recording saw it.
static uint32_t readFrameClock(Simulation& sim, const RunPlan& plan, long frame,
                               uint32_t wallTicks) {
    if (sim.flight) {
        const std::vector<FlightFrame>& frames = sim.flight->frames;
        const FlightFrame& recorded =
            frames[sim.nextFrame < frames.size() ? sim.nextFrame++ : frames.size() - 1];
        InputState& state = sim.input.state;
        state.down[uint8_t(Key::Shift)] = recorded.keys & flightShift;
        state.pressed[uint8_t(Key::Shift)] = false;
        return recorded.ticks;
    }
    const uint32_t reading =
        plan.clock.kind == ClockKind::steady
            ? steadyTicks(plan.clock.startTicks, plan.clock.frameMs, uint64_t(frame))
            : wallTicks;
    // A person who took over flies at the usual pace.
    const bool autopilotFlies =
        plan.input.autopilot && (sim.takeOver.flying || !sim.takeOver.touched);
    return pacedTicks(sim.flightClock, reading, autopilotFlies ? plan.input.autopilotSpeed : 1);
}

CameraInput takeAutopilotStep(Simulation& sim, const RunPlan& plan, const CameraInput& machine) {
    const PlanInput& input = plan.input;
    const bool touched = input.personCanTouch && personTouched(machine, sim.camera.lastCursor);
    const uint32_t idleMs = uint32_t(std::lround(input.autopilotIdleS * 1000));
    switch (whoFlies(sim.takeOver, touched, sim.log.ticks, idleMs)) {
    case Pilot::person:
        return machine;
    case Pilot::autopilotResumes:
        sim.pilot = startAutopilot(plan.seed, sim.camera);
        break;
    case Pilot::autopilot:
        break;
    }
    return autopilotStep(sim.pilot, *sim.world, sim.camera, sim.input.state.screenWidth,
                         sim.input.state.screenHeight);
}

bool runCameraStep(Simulation& sim, const RunPlan& plan, SimulatedFrame& out) {
    CameraInput step;
    if (sim.flight && sim.nextStep < sim.flight->steps.size()) {
        // The reader checked every frame's step count against the clock: there is always one.
        step = sim.flight->steps[sim.nextStep++].input;
    } else {
        step = takeStepInput(sim.input);
        if (plan.input.autopilot) {
            // With no person to take over, the machine's resting cursor is no touch.
            const CameraInput machine = plan.input.personCanTouch ? step : CameraInput{};
            step = takeAutopilotStep(sim, plan, machine);
            // The cursor goes where the hand would have put it: a person's move shows against it.
            moveFrameCursor(sim.input, step.cursor);
            if (plan.input.movesCursor) out.moveCursor = true, out.cursor = step.cursor;
        }
    }
    const bool wrapped = cameraStep(sim.camera, step);
    if (wrapped) {
        moveFrameCursor(sim.input, sim.camera.lastCursor);
        if (plan.input.movesCursor) out.moveCursor = true, out.cursor = sim.camera.lastCursor;
    }
    sim.log.steps.push_back({step, wrapped, sim.camera.lastCursor});
    return wrapped;
}

void flyPathFrame(Simulation& sim, const RunPlan& plan, long frame, uint32_t wallTicks,
                  SimulatedFrame& out) {
    const CameraPath& path = *sim.path;
    const double first = path.keys.front().time, last = cameraPathDuration(path);
    double t;
    if (plan.clock.pathFps > 0) {
        t = cameraPathFrameTime(path, plan.clock.pathFps, frame);
        // The water and the clouds run with the path's own time, so that a frame is a function
        // of the command line, whichever range drew it.
        out.ticks = plan.clock.startTicks + uint32_t(std::llround((t - first) * 1000));
    } else {
        const uint32_t elapsed = wallTicks - simulationStartTicks(sim);
        t = std::min(first + elapsed / 1000.0, last);
        out.ticks = wallTicks;
        out.pathEnded = t >= last;
    }
    PathPoint point = cameraPathAt(path, t);
    keepPathAboveGround(point, *sim.world);
    Camera& camera = sim.camera;
    camera.position = point.camera.position;
    camera.yaw = point.camera.yaw;
    camera.pitch = point.camera.pitch;
    camera.roll = point.camera.roll;
    rebuildCameraMatrix(camera);
    out.hasHour = point.hasHour;
    out.hour = point.hour;
}

SimulatedFrame simulateFrame(Simulation& sim, const RunPlan& plan, const InputState& machine,
                             long frame, uint32_t wallTicks, float aspectRatio) {
    SimulatedFrame out;
    produceFrameInput(sim, plan, machine, frame);
    sim.log.steps.clear();
    sim.log.keys = 0;
    Camera& camera = sim.camera;
    if (sim.path) {
        flyPathFrame(sim, plan, frame, wallTicks, out);
        sim.log.ticks = out.ticks;
    } else {
        out.ticks = sim.log.ticks = readFrameClock(sim, plan, frame, wallTicks);
        for (int steps = cameraStepsDue(sim.steps, out.ticks); steps > 0; steps--)
            runCameraStep(sim, plan, out);
        clampPitch(camera);
        rebuildCameraMatrix(camera);
        clampToGround(camera, *sim.world);
    }

    out.view = buildFrameView(camera.position, camera.rotation, aspectRatio);
    out.lines = sim.input.state.held(Key::Shift);
    if (out.lines) sim.log.keys |= flightShift;
    out.screenshotKey = sim.input.state.held(Key::F12);
    out.hudKey = sim.input.state.pressed[uint8_t(Key::F3)];
    if (out.screenshotKey) sim.log.keys |= flightF12;
    // Pressed, not held: one key a press however long the key stays down.
    out.placeKey = sim.input.state.pressed[uint8_t(Key::K)];
    out.dropKey = sim.input.state.pressed[uint8_t(Key::Backspace)];
    return out;
}
