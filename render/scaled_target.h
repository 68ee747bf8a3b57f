// scaled_target.h: drawing at another size than the window's (--scale, --target-fps). Both
// passes then draw into off-screen targets sized for the largest scale, into their lower left
// part at the current scale, and a filtering pass draws the result into the window. At scale 1
// without --target-fps none of this exists and the passes draw as they always have.
#pragma once

#include "platform/gl.h"

struct Scene;
struct View;

struct ScaledTarget {
    bool offscreen = false;    // the passes draw into the targets below, not into the window
    float scale = 1;           // the current scale
    float maxScale = 1;        // the targets are sized for this one
    int width = 0, height = 0; // the targets' allocated size
    GLuint imageTex = 0;       // RGBA8: the shading pass's picture
    GLuint stencilBuffer = 0;  // depth and stencil: the shading's routing needs the stencil
    GLuint framebuffer = 0;
};

// Before createPositionBuffer: the largest scale, and whether to draw off-screen at all (at
// scale 1 only when the scale is going to move). False, after an error box, when the driver
// cannot draw that many pixels for a window of width x height.
bool configureScale(View& view, float maxScale, bool offscreen, int width, int height);

// The window's size, and from it the shape, the targets' and the drawn part's: no GL call.
void sizeView(View& view, int width, int height);

// The picture's target when drawing off-screen, and the scene's filtering programs unless an
// earlier view built them. False after an error box.
bool createScaledTarget(Scene& scene, View& view);

// A new window size: the picture's target follows (the position buffer is resized beside it).
void resizeScaledTarget(View& view);

// A new current scale: the drawn part's size and every uniform that depends on it. Never
// allocates; only when the scale changes, never per frame.
void setDrawScale(Scene& scene, View& view, float scale);

// The filtering programs' size uniforms for view.
void setFilterUniforms(const Scene& scene, const View& view);

// The drawn part filtered into the window; leaves no program or texture bound.
void drawFilterPass(const Scene& scene, const View& view);
