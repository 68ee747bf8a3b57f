// render_targets.cpp: the position buffer (a 32-bit float colour texture plus depth) that
// the terrain pass draws world positions into, the noise lattice as a texture, and the
// daylight sky's table.
#include <cmath>
#include <vector>

#include "platform/platform.h"
#include "render/gl_requirements.h"
#include "render/renderer.h"
#include "terrain/noise.h"

// ES takes only sized depth formats; the desktop's unsized one stays as it always was.
static GLenum depthFormat(GLDialect dialect) {
    return dialect == GLDialect::gles3 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT;
}

bool createPositionBuffer(View& view, int width, int height, GLDialect dialect) {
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
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, depthFormat(dialect), width, height);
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
    if (scene.dialect == GLDialect::gles3) {
        // ES converts no floats into bytes on upload: the same rounding as Mesa's desktop
        // conversion, done here once, gives the same 8-bit lattice.
        const float* lattice = &world.NoiseLattice[0].x;
        std::vector<unsigned char> bytes(size_t(latticeSize) * latticeSize * 4);
        for (size_t i = 0; i < bytes.size(); i++) {
            const float v = std::fmin(std::fmax(lattice[i], 0.0f), 1.0f);
            bytes[i] = static_cast<unsigned char>(std::lrint(v * 255.0f));
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, latticeSize, latticeSize, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, bytes.data());
        return;
    }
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
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, depthFormat(scene.dialect), width, height);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    resizeScaledTarget(view);
    setStartUniforms(scene, view);
    setVariantUniforms(scene, view);
    setDrawScale(scene, view, view.scaled.scale);
    scene.sizedFor = sizeOf(view);
    placeScreenTriangle(scene, view);
    // Only a view whose frames are read back holds a buffer for them.
    if (!view.capture.rgb.empty()) reserveFrameCapture(view, scene.dialect);
}

void releaseScene(Scene& scene) {
    glDeleteTextures(1, &scene.randomTex);
    scene.randomTex = 0;
    if (scene.skyTableTex) glDeleteTextures(1, &scene.skyTableTex);
    scene.skyTableTex = 0;
}
