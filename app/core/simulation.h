// simulation.h: the first of a frame's three steps (simulate, draw, output). It reads the
// frame's clock, takes the frame's input from its producer (the machine's reading, the
// benchmark's path, a replayed flight, the autopilot), runs the camera's 12 ms steps and says
// what the machine must be told and what a flight file gets. Pure: no GL, no machine, so a run
// can be simulated without drawing and reach the same camera a drawn run reaches.
#pragma once

#include <cstdint>
#include <vector>

#include "app/core/autopilot.h"
#include "app/core/camera.h"
#include "app/core/frame_input.h"
#include "app/core/run_plan.h"
#include "app/core/timing.h"
#include "app/io/flight.h"
#include "render/core/frame_view.h"

// What one frame read, as a flight file records it.
struct FrameLog {
    uint32_t ticks = 0;
    std::vector<FlightStep> steps; // reserved once; cleared, not freed, each frame
    uint8_t keys = 0;              // FlightKey bits
};

struct Simulation {
    Camera camera;
    StepClock steps;
    FrameInput input;
    const Flight* flight = nullptr;   // replayed
    const CameraPath* path = nullptr; // flown: it puts the camera, no step runs
    size_t nextFrame = 0, nextStep = 0;
    PacedClock flightClock; // the autopilot's speed over the frames' clock
    AutopilotState pilot;
    TakeOver takeOver;
    const World* world = nullptr; // the ground the camera keeps above and the autopilot reads
    FrameLog log;
};

// Where the run starts: the start reading of its clock (the wall clock's is wallTicks) and the
// cursor of the machine's first reading, or the flight's. The world must outlive the run.
void startSimulation(Simulation& sim, const RunPlan& plan, const Flight* flight, const World& world,
                     uint32_t wallTicks, CursorPoint cursor);

// The start's clock reading: the flight's in a replay.
uint32_t simulationStartTicks(const Simulation& sim);

struct SimulatedFrame {
    uint32_t ticks = 0;         // drives the water and the clouds
    bool lines = false;         // Shift: the mesh view
    bool screenshotKey = false; // F12: the frame is saved
    bool hudKey = false;        // F3 went down: the display of figures is shown or hidden
    FrameView view;
    bool moveCursor = false; // the machine's cursor goes to cursor
    CursorPoint cursor;
    // A path's keys with hours: the light stands at this hour in this frame.
    bool hasHour = false;
    double hour = 0;
    bool pathEnded = false; // a path on the wall clock reached its last key: the run ends
    bool placeKey = false;  // K: the view becomes a key of --record-path's path
    bool dropKey = false;   // Backspace: the last key placed is taken back
};

// One camera step from the replayed flight or from the frame's input state; a wrapped cursor
// is put where the step left it, in the frame's state and, where the cursor is the user's, in
// out. True when it wrapped.
bool runCameraStep(Simulation& sim, const RunPlan& plan, SimulatedFrame& out);

// The autopilot's input for a step, given what the machine's step reads, until a person
// touches a control; then the person's, until they leave it alone for the idle time. The
// frame's clock reading is sim.log.ticks.
CameraInput takeAutopilotStep(Simulation& sim, const RunPlan& plan, const CameraInput& machine);

// Frame n of a path (from 1): the camera where the path has it at the frame's time, over the
// ground, with the hour there; neither the camera's steps nor its ceiling touch it.
void flyPathFrame(Simulation& sim, const RunPlan& plan, long frame, uint32_t wallTicks,
                  SimulatedFrame& out);

// Frame n (from 1). machine: the machine's last reading; wallTicks: its clock now, read only
// on the wall clock.
SimulatedFrame simulateFrame(Simulation& sim, const RunPlan& plan, const InputState& machine,
                             long frame, uint32_t wallTicks, float aspectRatio);
