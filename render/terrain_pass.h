// terrain_pass.h: the patch grid on the GPU: static vertex and index buffers uploaded once,
// and the per-frame culled, farthest-first draw.
#pragma once

#include "render/renderer.h"

// Creates every patch's buffers and looks up its attribute locations in TerrainProgram.
void uploadPatchGrid(Renderer& renderer);

// Draws every patch that passes the frustum test and is not wholly in the full fog, as
// triangle strips or, with lines set, as line strips. Returns the number of patches drawn.
int drawPatchGrid(const Renderer& renderer, const FrameView& view, bool lines);
