// hud.h: the on-screen display drawn over a finished frame: lines of text in stb's small
// built-in font, as quads, on a dark panel in the window's top-left corner. The frame under
// it is otherwise untouched.
#pragma once

#include "render/renderer.h"

struct HudOverlay {
    // stb_easy_font's vertices: x, y, z and a colour, 16 bytes each; about 270 characters' worth,
    // allocated once.
    float vertices[16384];
    // ES, which has neither matrices nor quads: a program of its own and the quads' triangles,
    // made at the first draw.
    GLuint esProgram = 0;
    unsigned short quadIndices[16384 / 16 / 4 * 6];
};

// Over the window's picture, not yet presented; leaves no program, no texture, no blending.
void drawHud(HudOverlay& hud, const View& view, const char* text,
             GLDialect dialect = GLDialect::desktop);
