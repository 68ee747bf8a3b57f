// frame_loop.h: the program's spine: start-up in its fixed order, then one frame after
// another, each in three steps: simulate (the clock, the input, the camera; no GL), draw (the
// passes, in render/), output (one read-back for every sink of pixels, present, then the sinks
// of figures), until the plan's end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/app.h"
#include "app/core/run_plan.h"

// Window and context, then the renderer, the first input state, the simulation's start and
// the recording's header. False after a failure has been reported; the caller exits with
// status 1.
bool startUp(App& app, const RunPlan& plan);

// One frame from a camera put there, on a clock that stands at ticks: no camera step runs;
// Shift in app.machine draws the mesh.
// The way tests and benchmarks draw a chosen view. Returns the view it was drawn from.
FrameView drawStillFrame(App& app, const CameraStart& camera, uint32_t ticks);

// Frames until the plan's end, Escape, a close request or a signal; returns the exit status.
int runFrameLoop(App& app, const RunPlan& plan);
