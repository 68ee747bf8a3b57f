// app.h: everything the program keeps from one frame to the next, in one place: the renderer's
// objects, the camera and its clock, the input state and where it comes from, the flight's
// readings and the benchmark's timings.
#pragma once

#include "app/core/camera.h"
#include "app/core/frame_input.h"
#include "app/core/timing.h"
#include "app/flight_run.h"
#include "app/io/benchmark.h"
#include "render/renderer.h"
#include "terrain/noise.h"

// Who produces the frame's input state. The machine's own reading is taken every frame
// whatever the source: the window's close button, resizes and Escape in a replay come from it.
enum class InputSource {
    machine,       // keyboard and mouse
    benchmarkPath, // the benchmark's scripted flight stands in for both
    replay,        // a recorded flight's steps and Shift; Escape and F12 from the machine
};

// When timePasses is set, drawFrame waits for the GL at each pass boundary and notes the CPU
// clock there, in seconds: the benchmark's split of a frame.
struct PassTimes {
    double frameStart, terrainStart, terrainEnd, shadingEnd;
    double filterEnd; // the scaled picture filtered into the window; shadingEnd when unscaled
};

struct FrameStats {
    bool timePasses = false;
    PassTimes passes{};
    StartupTimes startup{};
    int patchesDrawn = 0; // by the last frame's terrain pass
};

struct App {
    Renderer renderer;
    Camera camera;
    StepClock clock;
    float aspectRatio = 1; // width / height, in floats, once at start-up and at each resize
    InputSource source = InputSource::machine;
    InputState machine; // the last reading of keyboard, mouse and screen
    FrameInput input;   // what this frame reads
    FrameStats stats;
    FlightRun flight;            // live, recorded or replayed readings
    uint32_t seed = latticeSeed; // the world's
};
