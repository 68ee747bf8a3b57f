// run.h: a run, started from its plan, stepped one frame at a time, finished for its status.
// Each step is simulate (the clock, the input, the camera; no GL), draw (the passes, in
// render/), present, then the outputs: the sinks chosen once from the plan. The native program
// is a short loop over the step; a host that owns the loop (a page's animation-frame callback)
// calls the step itself and may take over the wait for a replay's pace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/app.h"
#include "app/core/run_plan.h"
#include "app/flight_run.h"

struct Sink;

struct Run {
    Run();
    ~Run(); // where a Sink is whole
    App* app = nullptr;
    const RunPlan* plan = nullptr;
    std::vector<std::unique_ptr<Sink>> sinks; // chosen and opened once, before the first frame
    bool timesPasses = false;                 // some sink reads each frame's pass times
    PassTimes passes{};
    ReplayPacer pacer{};
    CursorPoint rest; // where the cursor rested when the run started: a stir is measured there
    long frame = 0;   // the last frame stepped, from 1
    int status = 0;   // what the run exits with
    bool ended = false;
    bool early = false; // ended before its last frame
    // The command line that draws a frame again, written once for the frame that asks for it.
    char redrawText[512] = {};
    long redrawFrame = 0;
};

// Window and context, then the renderer, the first input state, the simulation's start and
// the recording's header. False after a failure has been reported; the caller exits with
// status 1.
bool startUp(App& app, const RunPlan& plan);

// startUp, then the plan's sinks opened. False when nothing can be drawn (the caller exits with
// status 1); a sink that cannot open sets run.status and ends the run before its first frame.
bool startRun(Run& run, App& app, const RunPlan& plan);

// How a host drives the step.
enum class Pace {
    waits,     // the step waits until a replayed frame is due (the native loop)
    hostPaces, // the host calls when it will; a replay's frames come as fast as it calls
};

// One frame: simulated, drawn into every view and presented, then its outputs. False once the
// run has ended (its last frame, Escape, a stir, the close button, a signal or a failed
// output); finishRun then gives its status.
bool stepRun(Run& run, Pace pace = Pace::waits);

// The sinks' ends (files closed, reports printed), the renderer released; the exit status.
int finishRun(Run& run);

// The redraw text of the frame just stepped (a PNG text chunk), written on first request.
const char* frameRedrawText(Run& run, const SimulatedFrame& frame);

// One frame from a camera put there, on a clock that stands at ticks: no camera step runs;
// Shift in app.machine draws the mesh.
// The way tests and benchmarks draw a chosen view. Returns the view it was drawn from.
FrameView drawStillFrame(App& app, const CameraStart& camera, uint32_t ticks);
