// render_targets.cpp: the position buffer (a 32-bit float colour texture plus depth) that
// the terrain pass draws world positions into, the noise lattice as a texture, and the
// daylight sky's table.
#include "platform/platform.h"
#include "render/gl_requirements.h"
#include "render/renderer.h"
#include "terrain/noise.h"

bool createPositionBuffer(Renderer& renderer, int width, int height) {
    sizeRenderer(renderer, width, height);
    // The targets' size: the window's unless scaled.
    width = renderer.scaled.width;
    height = renderer.scaled.height;
    GLuint& positionsTex = renderer.positionsTex;
    GLuint& PositionBuffer = renderer.PositionBuffer;
    glGenTextures(1, &positionsTex);
    glBindTexture(GL_TEXTURE_2D, positionsTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F_ARB, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);

    GLuint& depth = renderer.depthBuffer;
    glGenRenderbuffersEXT(1, &depth);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depth);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, width, height);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);

    glGenFramebuffersEXT(1, &PositionBuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, PositionBuffer);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                              positionsTex, 0);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 depth);

    // Quitting silently here would look like success to the user: say why instead.
    if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // A size beyond the driver's limits or its memory leaves it incomplete too: say which,
        // not that float textures are missing. Asked only now, so that a start that succeeds
        // makes the same GL calls as ever; the error flag still holds the allocations' error.
        const bool outOfMemory = glGetError() == GL_OUT_OF_MEMORY;
        RenderTargetLimits limits;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limits.maxTexture);
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &limits.maxRenderbuffer);
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, limits.maxViewport);
        const std::string trouble = renderTargetSizeTrouble(width, height, limits, outOfMemory);
        if (!trouble.empty()) {
            showErrorBox(trouble.c_str());
            return false;
        }
        showErrorBox("The graphics driver cannot render to a 32-bit float texture.");
        return false;
    }
    return true;
}

// The bound 2D texture's wrap along s and t, then its minifying and magnifying filter.
static void setSampling(GLint wrap, GLint filter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

void createLatticeTexture(Renderer& renderer, const World& world) {
    glGenTextures(1, &renderer.randomTex);
    glBindTexture(GL_TEXTURE_2D, renderer.randomTex);
    // Repeat: the lattice tiles without end. Nearest: one fetch is one cell's four corners.
    setSampling(GL_REPEAT, GL_NEAREST);
    // Unsized GL_RGBA: the driver picks the precision (Mesa: 8 bits a channel).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, latticeSize, latticeSize, 0, GL_RGBA, GL_FLOAT,
                 world.NoiseLattice);
}

void createSkyTable(Renderer& renderer) {
    glGenTextures(1, &renderer.skyTableTex);
    glBindTexture(GL_TEXTURE_2D, renderer.skyTableTex);
    // Linear between entries; the coordinates stay within the first and last entries' centres.
    setSampling(GL_CLAMP_TO_EDGE, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, skyTableColumns, skyTableRows, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void resizeRenderer(Renderer& renderer, int width, int height, float aspectRatio) {
    sizeRenderer(renderer, width, height);
    width = renderer.scaled.width;
    height = renderer.scaled.height;
    glBindTexture(GL_TEXTURE_2D, renderer.positionsTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F_ARB, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, renderer.depthBuffer);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, width, height);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    resizeScaledTarget(renderer);
    setStartUniforms(renderer, aspectRatio);
    setVariantUniforms(renderer, aspectRatio);
    setDrawScale(renderer, renderer.scaled.scale, aspectRatio);
    reserveFrameCapture(renderer);
}

void releaseRenderer(Renderer& renderer) {
    glDeleteTextures(1, &renderer.randomTex);
    renderer.randomTex = 0;
    if (renderer.skyTableTex) glDeleteTextures(1, &renderer.skyTableTex);
    renderer.skyTableTex = 0;
}
