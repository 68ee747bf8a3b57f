// render_targets.cpp: the position buffer (a 32-bit float colour texture plus depth) that
// the terrain pass draws world positions into, the noise lattice as a texture, and the
// daylight sky's table.
#include "platform/platform.h"
#include "render/gl_requirements.h"
#include "render/renderer.h"
#include "terrain/noise.h"

bool createPositionBuffer(View& view, int width, int height) {
    sizeView(view, width, height);
    // The targets' size: the window's unless scaled.
    width = view.scaled.width;
    height = view.scaled.height;
    GLuint& positionsTex = view.positionsTex;
    GLuint& PositionBuffer = view.PositionBuffer;
    glGenTextures(1, &positionsTex);
    glBindTexture(GL_TEXTURE_2D, positionsTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F_ARB, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);

    GLuint& depth = view.depthBuffer;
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

void createLatticeTexture(Scene& scene, const World& world) {
    glGenTextures(1, &scene.randomTex);
    glBindTexture(GL_TEXTURE_2D, scene.randomTex);
    // Repeat: the lattice tiles without end. Nearest: one fetch is one cell's four corners.
    setSampling(GL_REPEAT, GL_NEAREST);
    // Unsized GL_RGBA: the driver picks the precision (Mesa: 8 bits a channel).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, latticeSize, latticeSize, 0, GL_RGBA, GL_FLOAT,
                 world.NoiseLattice);
}

void createSkyTable(Scene& scene) {
    glGenTextures(1, &scene.skyTableTex);
    glBindTexture(GL_TEXTURE_2D, scene.skyTableTex);
    // Linear between entries; the coordinates stay within the first and last entries' centres.
    setSampling(GL_CLAMP_TO_EDGE, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, skyTableColumns, skyTableRows, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void resizeView(Scene& scene, View& view, int width, int height) {
    sizeView(view, width, height);
    width = view.scaled.width;
    height = view.scaled.height;
    glBindTexture(GL_TEXTURE_2D, view.positionsTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F_ARB, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, view.depthBuffer);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, width, height);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    resizeScaledTarget(view);
    setStartUniforms(scene, view);
    setVariantUniforms(scene, view);
    setDrawScale(scene, view, view.scaled.scale);
    scene.sizedFor = sizeOf(view);
    reserveFrameCapture(view);
}

void releaseScene(Scene& scene) {
    glDeleteTextures(1, &scene.randomTex);
    scene.randomTex = 0;
    if (scene.skyTableTex) glDeleteTextures(1, &scene.skyTableTex);
    scene.skyTableTex = 0;
}
