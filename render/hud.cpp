// hud.cpp: the on-screen display: text as quads from stb_easy_font, drawn with the fixed
// pipeline over the window's picture.
#include "render/hud.h"

#define STB_EASY_FONT_IMPLEMENTATION
#include <stb/stb_easy_font.h>

void drawHud(HudOverlay& hud, const View& view, const char* text) {
    // The font is 7 pixels high on a 12-pixel line: doubled from 720 lines up, to stay legible.
    const float zoom = view.height >= 720 ? 2.0f : 1.0f;
    unsigned char white[4] = {255, 255, 255, 255};
    const int quads = stb_easy_font_print(6, 6, const_cast<char*>(text), white, hud.vertices,
                                          sizeof hud.vertices);
    const float width = float(stb_easy_font_width(const_cast<char*>(text))) + 12;
    const float height = float(stb_easy_font_height(const_cast<char*>(text))) + 10;

    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glViewport(0, 0, view.width, view.height);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, view.width, view.height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(zoom, zoom, 1);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 0, 0, 0.55f);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(width, 0);
    glVertex2f(width, height);
    glVertex2f(0, height);
    glEnd();
    glDisable(GL_BLEND);

    // The terrain pass leaves its last patch's buffer bound: the arrays here are the CPU's.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 16, hud.vertices);
    glColorPointer(4, GL_UNSIGNED_BYTE, 16, reinterpret_cast<unsigned char*>(hud.vertices) + 12);
    glDrawArrays(GL_QUADS, 0, quads * 4);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);

    glColor4f(1, 1, 1, 1);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}
