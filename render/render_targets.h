// render_targets.h: the off-screen position buffer the terrain pass writes world positions
// into, and the noise lattice as a texture.
#pragma once

#include "render/gl.h"

extern GLuint positionsTex;   // RGBA32F world positions, alpha 1 where terrain was drawn
extern GLuint PositionBuffer; // framebuffer: positionsTex + a depth renderbuffer
extern GLuint randomTex;      // the noise lattice, 256 x 256, nearest, repeat

// False (after an error box) when the driver cannot render to a 32-bit float texture.
bool createPositionBuffer(int width, int height);
void createLatticeTexture();
