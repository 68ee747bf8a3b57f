// frame_loop.h: the program's spine: start-up in its fixed order, then one frame after
// another until Escape: camera steps, matrices, the terrain pass, the shading pass, present.
#pragma once

#include <cstdint>

#include "app/options.h"
#include "math/matrix.h"

extern int screenWidth, screenHeight;
extern float aspectRatio;
extern float gridSize;
extern Vec3 cameraInt, cameraFrac;
extern uint32_t frameTicks;
extern int patchesDrawn; // by the last frame's terrain pass

// When timePasses is set, drawFrame waits for the GL at each pass boundary and notes the CPU
// clock there, in seconds: the benchmark's split of a frame.
struct PassTimes {
    double frameStart, terrainStart, terrainEnd, shadingEnd;
};
extern bool timePasses;
extern PassTimes passTimes;

// Where start-up time goes, in milliseconds: the driver's (window, shader compilation, uploads)
// and our own (grid, lattice); firstFrameMs runs from the start of start-up to the first
// presented frame, which includes the driver's code generation for the first draws.
struct StartupTimes {
    double begin; // seconds, steady clock
    float windowMs, shadersMs, gridMs, gridUploadMs, positionBufferMs, latticeMs, latticeUploadMs,
        firstFrameMs;
};
extern StartupTimes startupTimes;

// Window, context, programs, grid, buffers, lattice, camera. False after a failure has been
// reported; the caller exits with status 1.
bool startUp(const Options& options);

// One frame up to, not including, presenting it.
void drawFrame();

// F12, polled once a frame: saves the frame about to be presented under a new name in the
// current folder. Polled before presenting, because only then can the frame still be read.
void pollScreenshotKey();

// Frames until Escape, a close request or the requested count; returns the exit status.
int runFrameLoop(const Options& options);
