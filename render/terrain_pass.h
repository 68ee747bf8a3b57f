// terrain_pass.h: the patch grid on the GPU: static vertex and index buffers uploaded once,
// and the per-frame culled, farthest-first draw.
#pragma once

#include "render/renderer.h"

// Creates every patch's buffers in the world's patchGrid order, looks up its attribute
// locations in TerrainProgram and keeps what the draw reads of it.
void uploadPatchGrid(Scene& scene, const World& world);

// Draws every patch that passes the frustum test and is not wholly in the full fog, as
// triangle strips or, with lines set, as line strips. Returns the number of patches drawn.
int drawPatchGrid(const Scene& scene, const FrameView& frame, bool lines);
