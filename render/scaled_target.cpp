// scaled_target.cpp: the off-screen picture of a scaled frame and the pass that filters it into
// the window.
#include "render/scaled_target.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/platform.h"
#include "render/renderer.h"

// The limit is the smaller of the texture and renderbuffer maxima because the picture texture and
// the depth-stencil buffer are allocated at the same size. A maxScale other than 1 forces
// off-screen drawing, and when nothing is off-screen no limit applies, so the function returns
// true without querying GL.
bool configureScale(View& view, float maxScale, bool offscreen, int width, int height) {
    ScaledTarget& s = view.scaled;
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

// Sets the part of the targets the passes draw into at the current scale, clamped to the allocated
// size. quadS and quadT are the fraction of the texture that part covers, so drawWidth 960 in a
// 1920-wide target gives 0.5. They are set only when drawing off-screen.
static void sizeDrawnPart(View& view) {
    const ScaledTarget& s = view.scaled;
    if (!s.offscreen) {
        view.drawWidth = view.width;
        view.drawHeight = view.height;
        return;
    }
    view.drawWidth = std::min(scaledSide(view.width, s.scale), s.width);
    view.drawHeight = std::min(scaledSide(view.height, s.scale), s.height);
    view.quadS = float(view.drawWidth) / float(s.width);
    view.quadT = float(view.drawHeight) / float(s.height);
}

void sizeView(View& view, int width, int height) {
    ScaledTarget& s = view.scaled;
    view.width = width;
    view.height = height;
    view.aspectRatio = float(width) / float(height);
    // The targets are sized for maxScale rather than the current scale, so setDrawScale can shrink
    // the drawn part without reallocating.
    s.width = s.offscreen ? scaledSide(width, s.maxScale) : width;
    s.height = s.offscreen ? scaledSide(height, s.maxScale) : height;
    sizeDrawnPart(view);
}

static void allocateImage(const View& view) {
    const ScaledTarget& s = view.scaled;
    glBindTexture(GL_TEXTURE_2D, s.imageTex);
    // Null data reserves storage without uploading anything. The texture and renderbuffer get the
    // same size, since both are attached to one framebuffer.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.width, s.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, s.stencilBuffer);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH24_STENCIL8_EXT, s.width, s.height);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
}

// The filtering programs, once for every view that draws off-screen.
static bool buildFilterPrograms(FilterPrograms& f, GLDialect dialect) {
    if (!buildProgram(&f.bilinear, "bilinear filtering", 103, 105, nullptr, nullptr, dialect) ||
        !buildProgram(&f.clamped, "bilinear filtering", 103, 105, nullptr, "#define CLAMPED\n",
                      dialect) ||
        !buildProgram(&f.area, "area filtering", 103, 105, nullptr, "#define AREA\n", dialect))
        return false;
    // Each sampler named image is pointed at texture unit 0, which is the unit drawFilterPass
    // binds the picture to. The setting stays with each program, so it is made once.
    for (GLuint program : {f.bilinear, f.clamped, f.area}) {
        glUseProgram(program);
        glUniform1iARB(glGetUniformLocation(program, "image"), 0);
    }
    glUseProgram(0);
    return true;
}

bool createScaledTarget(Scene& scene, View& view) {
    ScaledTarget& s = view.scaled;
    if (!s.offscreen) return true;
    // A nonzero bilinear program means an earlier view already built all three programs.
    if (!scene.filter.bilinear && !buildFilterPrograms(scene.filter, scene.dialect)) return false;

    glGenTextures(1, &s.imageTex);
    glBindTexture(GL_TEXTURE_2D, s.imageTex);
    // Clamping keeps bilinear samples at the picture's edges from wrapping to the opposite side.
    // The min and mag filters are set later, in setDrawScale.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffersEXT(1, &s.stencilBuffer);
    allocateImage(view);

    glGenFramebuffersEXT(1, &s.framebuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, s.framebuffer);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                              s.imageTex, 0);
    // The packed depth24-stencil8 renderbuffer serves as both the depth attachment and the stencil
    // attachment.
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 s.stencilBuffer);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 s.stencilBuffer);
    const bool complete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The position buffer's binding is restored whether or not the check passed.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, view.PositionBuffer);
    if (!complete) {
        showErrorBox("The graphics driver cannot render to an 8-bit colour texture with a "
                     "stencil buffer, which --scale and --target-fps need.");
        return false;
    }
    // From here on the shading pass draws into this framebuffer instead of the window.
    view.shadingTarget = s.framebuffer;
    return true;
}

void resizeScaledTarget(View& view) {
    if (view.scaled.offscreen) allocateImage(view);
}

// Source pixels a window pixel touches along one side, for a ratio of source to window pixels:
// an integer ratio lines the boxes up with the pixels, any other one straddles one more.
static int areaTaps(int source, int window) {
    // Worked example: with source 1920 and window 1280, whole is (1920 + 1279) / 1280 = 2, and the
    // remainder 640 adds one tap, giving 3. With source 2560 and window 1280, the result is 2.
    const int whole = (source + window - 1) / window;
    return source % window == 0 ? whole : whole + 1;
}

void setFilterUniforms(const Scene& scene, const View& view) {
    const ScaledTarget& s = view.scaled;
    const FilterPrograms& f = scene.filter;
    // Only the clamped and area programs take size uniforms; the bilinear program needs none. A
    // ratio of 1920 / 1280 = 1.5 means each window pixel covers 1.5 drawn pixels.
    for (GLuint program : {f.clamped, f.area}) {
        glUseProgram(program);
        glUniform2f(glGetUniformLocation(program, "sourceSize"), float(view.drawWidth),
                    float(view.drawHeight));
        glUniform2f(glGetUniformLocation(program, "textureSize"), float(s.width), float(s.height));
        glUniform2f(glGetUniformLocation(program, "ratio"),
                    float(view.drawWidth) / float(view.width),
                    float(view.drawHeight) / float(view.height));
    }
    // One tap count serves both axes, so it is the larger of the two.
    const int taps =
        std::max(areaTaps(view.drawWidth, view.width), areaTaps(view.drawHeight, view.height));
    glUseProgram(f.area);
    glUniform1f(glGetUniformLocation(f.area, "taps"), float(taps));
    // Leaves the terrain program in use, as buildShaderPrograms does.
    glUseProgram(scene.TerrainProgram);
}

void setDrawScale(Scene& scene, View& view, float scale) {
    ScaledTarget& s = view.scaled;
    if (!s.offscreen) return;
    s.scale = scale;
    // The drawn part must be resized first, because every uniform set below reads its new size.
    sizeDrawnPart(view);
    setStartUniforms(scene, view);
    setVariantUniforms(scene, view);

    const bool reduce = view.drawWidth > view.width || view.drawHeight > view.height;
    glBindTexture(GL_TEXTURE_2D, s.imageTex);
    // When reducing, the area program averages the taps itself, so each tap reads exactly one
    // texel. When enlarging or at equal size, the hardware's bilinear filter does the work.
    const GLint filter = reduce ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glBindTexture(GL_TEXTURE_2D, 0);
    setFilterUniforms(scene, view);
    // Records which size the programs' uniforms now hold.
    scene.sizedFor = sizeOf(view);
    placeScreenTriangle(scene, view);
}

void drawFilterPass(const Scene& scene, const View& view) {
    const ScaledTarget& s = view.scaled;
    const FilterPrograms& f = scene.filter;
    const bool reduce = view.drawWidth > view.width || view.drawHeight > view.height;
    // Scissoring is turned off so the pass covers the whole window.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glViewport(0, 0, view.width, view.height);
    const bool whole = view.drawWidth == s.width && view.drawHeight == s.height;
    // The bilinear program has no size uniforms, so it is chosen only when the drawn part fills
    // the whole texture. A smaller enlarged part uses the clamped program, and any reduction uses
    // the area program.
    glUseProgram(reduce ? f.area : whole ? f.bilinear : f.clamped);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s.imageTex);
    if (scene.dialect == GLDialect::gles3) {
        drawScreenTriangle(scene.filterTriangle);
    } else {
        // Without ES, an immediate-mode quad covers clip space from -1 to 1.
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
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}
