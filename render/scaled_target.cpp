// scaled_target.cpp: the off-screen picture of a scaled frame and the pass that filters it into
// the window.
#include "render/scaled_target.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/platform.h"
#include "render/renderer.h"

bool configureScale(Renderer& renderer, float maxScale, bool offscreen, int width, int height) {
    ScaledTarget& s = renderer.scaled;
    s.maxScale = maxScale;
    s.scale = maxScale;
    s.offscreen = offscreen || maxScale != 1.0f;
    if (!s.offscreen) return true;
    GLint maxTexture = 0, maxRenderbuffer = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &maxRenderbuffer);
    const int limit = std::min(maxTexture, maxRenderbuffer);
    const int w = scaledSide(width, maxScale), h = scaledSide(height, maxScale);
    if (w > limit || h > limit) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "At scale %g the frame would be %dx%d pixels; the graphics driver draws "
                      "at most %d on a side.",
                      double(maxScale), w, h, limit);
        showErrorBox(text);
        return false;
    }
    return true;
}

static void sizeDrawnPart(Renderer& renderer) {
    const ScaledTarget& s = renderer.scaled;
    if (!s.offscreen) {
        renderer.drawWidth = renderer.width;
        renderer.drawHeight = renderer.height;
        return;
    }
    renderer.drawWidth = std::min(scaledSide(renderer.width, s.scale), s.width);
    renderer.drawHeight = std::min(scaledSide(renderer.height, s.scale), s.height);
    renderer.quadS = float(renderer.drawWidth) / float(s.width);
    renderer.quadT = float(renderer.drawHeight) / float(s.height);
}

void sizeRenderer(Renderer& renderer, int width, int height) {
    ScaledTarget& s = renderer.scaled;
    renderer.width = width;
    renderer.height = height;
    s.width = s.offscreen ? scaledSide(width, s.maxScale) : width;
    s.height = s.offscreen ? scaledSide(height, s.maxScale) : height;
    sizeDrawnPart(renderer);
}

static void allocateImage(const Renderer& renderer) {
    const ScaledTarget& s = renderer.scaled;
    glBindTexture(GL_TEXTURE_2D, s.imageTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.width, s.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, s.stencilBuffer);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH24_STENCIL8_EXT, s.width, s.height);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
}

bool createScaledTarget(Renderer& renderer) {
    ScaledTarget& s = renderer.scaled;
    if (!s.offscreen) return true;
    if (!buildProgram(&s.bilinearProgram, "bilinear filtering", 103, 105) ||
        !buildProgram(&s.clampedProgram, "bilinear filtering", 103, 105, nullptr,
                      "#define CLAMPED\n") ||
        !buildProgram(&s.areaProgram, "area filtering", 103, 105, nullptr, "#define AREA\n"))
        return false;
    for (GLuint program : {s.bilinearProgram, s.clampedProgram, s.areaProgram}) {
        glUseProgram(program);
        glUniform1iARB(glGetUniformLocation(program, "image"), 0);
    }
    glUseProgram(0);

    glGenTextures(1, &s.imageTex);
    glBindTexture(GL_TEXTURE_2D, s.imageTex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffersEXT(1, &s.stencilBuffer);
    allocateImage(renderer);

    glGenFramebuffersEXT(1, &s.framebuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, s.framebuffer);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                              s.imageTex, 0);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 s.stencilBuffer);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 s.stencilBuffer);
    const bool complete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, renderer.PositionBuffer);
    if (!complete) {
        showErrorBox("The graphics driver cannot render to an 8-bit colour texture with a "
                     "stencil buffer, which --scale and --target-fps need.");
        return false;
    }
    renderer.shadingTarget = s.framebuffer;
    return true;
}

void resizeScaledTarget(Renderer& renderer) {
    if (renderer.scaled.offscreen) allocateImage(renderer);
}

// Source pixels a window pixel touches along one side, for a ratio of source to window pixels:
// an integer ratio lines the boxes up with the pixels, any other one straddles one more.
static int areaTaps(int source, int window) {
    const int whole = (source + window - 1) / window;
    return source % window == 0 ? whole : whole + 1;
}

void setDrawScale(Renderer& renderer, float scale, float aspectRatio) {
    ScaledTarget& s = renderer.scaled;
    if (!s.offscreen) return;
    s.scale = scale;
    sizeDrawnPart(renderer);
    setStartUniforms(renderer, aspectRatio);
    setVariantUniforms(renderer, aspectRatio);

    const bool reduce =
        renderer.drawWidth > renderer.width || renderer.drawHeight > renderer.height;
    glBindTexture(GL_TEXTURE_2D, s.imageTex);
    const GLint filter = reduce ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glBindTexture(GL_TEXTURE_2D, 0);
    for (GLuint program : {s.clampedProgram, s.areaProgram}) {
        glUseProgram(program);
        glUniform2f(glGetUniformLocation(program, "sourceSize"), float(renderer.drawWidth),
                    float(renderer.drawHeight));
        glUniform2f(glGetUniformLocation(program, "textureSize"), float(s.width), float(s.height));
        glUniform2f(glGetUniformLocation(program, "ratio"),
                    float(renderer.drawWidth) / float(renderer.width),
                    float(renderer.drawHeight) / float(renderer.height));
    }
    const int taps = std::max(areaTaps(renderer.drawWidth, renderer.width),
                              areaTaps(renderer.drawHeight, renderer.height));
    glUseProgram(s.areaProgram);
    glUniform1f(glGetUniformLocation(s.areaProgram, "taps"), float(taps));
    glUseProgram(renderer.TerrainProgram);
}

void drawFilterPass(const Renderer& renderer) {
    const ScaledTarget& s = renderer.scaled;
    const bool reduce =
        renderer.drawWidth > renderer.width || renderer.drawHeight > renderer.height;
    glDisable(GL_SCISSOR_TEST);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glViewport(0, 0, renderer.width, renderer.height);
    const bool whole = renderer.drawWidth == s.width && renderer.drawHeight == s.height;
    glUseProgram(reduce ? s.areaProgram : whole ? s.bilinearProgram : s.clampedProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s.imageTex);
    glBegin(GL_QUADS);
    glMultiTexCoord2fARB(GL_TEXTURE0, 0, 0);
    glVertex2f(-1, -1);
    glMultiTexCoord2fARB(GL_TEXTURE0, 1, 0);
    glVertex2f(1, -1);
    glMultiTexCoord2fARB(GL_TEXTURE0, 1, 1);
    glVertex2f(1, 1);
    glMultiTexCoord2fARB(GL_TEXTURE0, 0, 1);
    glVertex2f(-1, 1);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}
