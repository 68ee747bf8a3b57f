// frame_loop.h: the program's spine: start-up in its fixed order, then one frame after
// another until Escape: camera steps, the view, the terrain pass, the shading pass, present.
#pragma once

#include <cstdint>

#include "app/camera.h"
#include "app/flight_run.h"
#include "app/options.h"
#include "app/timing.h"
#include "render/renderer.h"

// When timePasses is set, drawFrame waits for the GL at each pass boundary and notes the CPU
// clock there, in seconds: the benchmark's split of a frame.
struct PassTimes {
    double frameStart, terrainStart, terrainEnd, shadingEnd;
    double filterEnd; // the scaled picture filtered into the window; shadingEnd when unscaled
};

// Where start-up time goes, in milliseconds: the driver's (window, shader compilation, uploads)
// and our own (grid, lattice); firstFrameMs runs from the start of start-up to the first
// presented frame, which includes the driver's code generation for the first draws.
struct StartupTimes {
    double begin; // seconds, steady clock
    float windowMs, shadersMs, gridMs, gridUploadMs, positionBufferMs, latticeMs, latticeUploadMs,
        firstFrameMs;
};

struct FrameStats {
    bool timePasses = false;
    PassTimes passes{};
    StartupTimes startup{};
    int patchesDrawn = 0; // by the last frame's terrain pass
};

// Everything the program keeps from one frame to the next.
struct App {
    Renderer renderer;
    Camera camera;
    StepClock clock;
    float aspectRatio = 1; // width / height, in floats, once at start-up
    FrameStats stats;
    FlightRun flight; // live, recorded or replayed readings
};

// Window, context, programs, grid, buffers, lattice, camera. False after a failure has been
// reported; the caller exits with status 1.
bool startUp(App& app, const Options& options);

// What one camera step reads from the machine: the cursor, the screen size and the keys.
CameraInput readCameraInput();

// One step from a fresh reading of the machine (or of the replayed flight); a wrapped cursor
// is moved where the step put it, unless the flight is a replay.
void runCameraStep(Camera& camera, FlightRun* flight = nullptr);

// The steps due at this tick reading, then the once-a-frame clamps and the new orientation.
void advanceCamera(Camera& camera, StepClock& clock, uint32_t frameTicks,
                   FlightRun* flight = nullptr);

// One frame up to, not including, presenting it.
void drawFrame(App& app);

// F12, polled once a frame: saves the frame about to be presented under a new name in the
// current folder. Polled before presenting, because only then can the frame still be read.
// True when F12 counted as pressed.
bool pollScreenshotKey(Renderer& renderer);

// Frames until Escape, a close request or the requested count; returns the exit status.
int runFrameLoop(App& app, const Options& options);
