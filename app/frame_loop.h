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

// Window, context, programs, grid, buffers, lattice, camera. False after a failure has been
// reported; the caller exits with status 1.
bool startUp(const Options& options);

// One frame up to, not including, presenting it.
void drawFrame();

// Frames until Escape, a close request or the requested count; returns the exit status.
int runFrameLoop(const Options& options);
