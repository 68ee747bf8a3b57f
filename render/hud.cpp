// hud.cpp: the on-screen display: text as quads from stb_easy_font, drawn with the fixed
// pipeline over the window's picture.
#include "render/hud.h"

#include <string>

#define STB_EASY_FONT_IMPLEMENTATION
#include <stb/stb_easy_font.h>

// The ES program: pixels from the top left, zoomed, to clip coordinates; the colour as given.
static const char* const hudVertexText = "#version 120\n"
                                         "attribute vec2 position;\n"
                                         "attribute vec4 colour;\n"
                                         "uniform vec2 viewSize;\n"
                                         "uniform float zoom;\n"
                                         "varying vec4 shade;\n"
                                         "void main() {\n"
                                         "    vec2 p = position * zoom / viewSize;\n"
                                         "    gl_Position = vec4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, "
                                         "0.0, 1.0);\n"
                                         "    shade = colour;\n"
                                         "}\n";
static const char* const hudFragmentText = "#version 120\n"
                                           "varying vec4 shade;\n"
                                           "void main() {\n"
                                           "    gl_FragColor = shade;\n"
                                           "}\n";

// Runs the desktop GLSL 1.20 text through shaderSourceFor for the gles3 dialect, so one text
// serves ES as well; the shader object is returned for attaching.
static GLuint compileHudStage(GLenum stage, const char* text) {
    const std::string source =
        shaderSourceFor(text, nullptr, GLDialect::gles3,
                        stage == GL_VERTEX_SHADER ? ShaderStage::vertex : ShaderStage::fragment);
    const char* lines = source.c_str();
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &lines, nullptr);
    glCompileShader(shader);
    return shader;
}

static void prepareEsHud(HudOverlay& hud) {
    hud.esProgram = glCreateProgram();
    glAttachShader(hud.esProgram, compileHudStage(GL_VERTEX_SHADER, hudVertexText));
    glAttachShader(hud.esProgram, compileHudStage(GL_FRAGMENT_SHADER, hudFragmentText));
    // The locations are bound before linking, because a binding takes effect only at the next
    // link; drawEsHud enables and points attributes 0 and 1 on that assumption.
    glBindAttribLocation(hud.esProgram, 0, "position");
    glBindAttribLocation(hud.esProgram, 1, "colour");
    glLinkProgram(hud.esProgram);
    // 16384 / 16 / 4 * 6 is 1536 indices, so 256 quads; their highest corner, 255 * 4 + 3 = 1023,
    // fits in an unsigned short.
    const int quads = int(sizeof hud.quadIndices / sizeof *hud.quadIndices / 6);
    for (int q = 0; q < quads; q++) {
        const unsigned short corner = static_cast<unsigned short>(q * 4);
        // Two triangles per quad in GL_QUADS corner order: quad 1 gives 4, 5, 6 and 4, 6, 7.
        const unsigned short triangles[6] = {corner,
                                             static_cast<unsigned short>(corner + 1),
                                             static_cast<unsigned short>(corner + 2),
                                             corner,
                                             static_cast<unsigned short>(corner + 2),
                                             static_cast<unsigned short>(corner + 3)};
        for (int i = 0; i < 6; i++) hud.quadIndices[q * 6 + i] = triangles[i];
    }
}

// The panel and the text as triangles from the CPU's arrays, through the ES program.
static void drawEsHud(HudOverlay& hud, const View& view, float zoom, int quads, float width,
                      float height) {
    // A zero esProgram means the first draw, so the program and index table are made only then.
    if (!hud.esProgram) prepareEsHud(hud);
    glUseProgram(hud.esProgram);
    glUniform2f(glGetUniformLocation(hud.esProgram, "viewSize"), float(view.width),
                float(view.height));
    glUniform1f(glGetUniformLocation(hud.esProgram, "zoom"), zoom);
    // With no array buffer bound, the attribute pointers below are CPU addresses rather than
    // offsets into the buffer the terrain pass leaves bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // The panel in the font's own layout: x, y, z, then four colour bytes (0.55 alpha).
    struct PanelCorner {
        float x, y, z;
        unsigned char rgba[4];
    };
    // The corners share the font's 16-byte vertex layout, so the same stride and colour offset 12
    // serve both; alpha 140 of 255 is about the desktop path's 0.55.
    const PanelCorner panel[4] = {{0, 0, 0, {0, 0, 0, 140}},
                                  {width, 0, 0, {0, 0, 0, 140}},
                                  {width, height, 0, {0, 0, 0, 140}},
                                  {0, height, 0, {0, 0, 0, 140}}};
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, panel);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 16, panel[0].rgba);
    // The first six indices are quad 0, which here is the panel's four corners.
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, hud.quadIndices);
    glDisable(GL_BLEND);
    // Only x and y are read from each stb vertex; z is skipped by the 2-component attribute, and
    // the colour bytes sit at offset 12.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, hud.vertices);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 16,
                          reinterpret_cast<unsigned char*>(hud.vertices) + 12);
    glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, hud.quadIndices);
    glDisableVertexAttribArray(1);
    glDisableVertexAttribArray(0);
    glUseProgram(0);
}

void drawHud(HudOverlay& hud, const View& view, const char* text, GLDialect dialect) {
    // The font is 7 pixels high on a 12-pixel line: doubled from 720 lines up, to stay legible.
    const float zoom = view.height >= 720 ? 2.0f : 1.0f;
    unsigned char white[4] = {255, 255, 255, 255};
    // The text starts 6 pixels in from the corner, in white; the buffer size is passed in bytes,
    // and the return value is the number of quads written.
    const int quads = stb_easy_font_print(6, 6, const_cast<char*>(text), white, hud.vertices,
                                          sizeof hud.vertices);
    // The panel is 6 pixels wider than the text on each side and 10 pixels taller in all. For
    // example, text 50 wide gives a 62-wide panel, in font pixels before the zoom.
    const float width = float(stb_easy_font_width(const_cast<char*>(text))) + 12;
    const float height = float(stb_easy_font_height(const_cast<char*>(text))) + 10;

    // The default framebuffer and the window's full viewport, not the position buffer or the
    // scaled size, so the overlay lands on the picture the window shows.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glViewport(0, 0, view.width, view.height);
    glUseProgram(0);
    // With the depth test off, the panel and text lie over the frame whatever depth it left.
    glDisable(GL_DEPTH_TEST);
    if (dialect == GLDialect::gles3) {
        drawEsHud(hud, view, zoom, quads, width, height);
        return;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Top 0 and bottom height make y grow downward, matching the font's top-left origin as the ES
    // shader's 1 - 2y does.
    glOrtho(0, view.width, view.height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The zoom goes in the modelview matrix, so the panel and text coordinates stay in font
    // pixels.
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

    // Restores white and identity matrices, so later fixed-pipeline drawing starts from the
    // default state.
    glColor4f(1, 1, 1, 1);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}
