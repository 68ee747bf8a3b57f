// terrain_draw.h: the patch grid on the GPU: static vertex and index buffers uploaded once,
// and the per-frame culled, farthest-first draw.
#pragma once

#include "terrain/patch_grid.h"

// Creates every patch's buffers and looks up its attribute locations in TerrainProgram.
void uploadPatchGrid();

void drawPatch(const TerrainPatch* patch);
void drawPatchLines(const TerrainPatch* patch);

// Draws every patch that passes the frustum test; Shift, polled per visible patch, draws lines.
// Returns the number of patches drawn.
int drawPatchGrid();
