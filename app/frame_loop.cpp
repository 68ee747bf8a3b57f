// frame_loop.cpp: start-up in its fixed order, then the frame: fixed camera steps, matrices,
// the terrain pass into the position buffer, the shading pass into the window, present.
#include <cstdio>

#include "app/camera.h"
#include "app/frame_loop.h"
#include "app/timing.h"
#include "math/frustum.h"
#include "platform/platform.h"
#include "render/render_targets.h"
#include "render/screenshot.h"
#include "render/shader_programs.h"
#include "render/terrain_draw.h"
#include "terrain/noise.h"

int screenWidth, screenHeight;
float aspectRatio;
float gridSize;
Vec3 cameraInt, cameraFrac;
uint32_t frameTicks;
int patchesDrawn;

static GLint positionsTexSampler;
static GLint randomTexSampler;

bool startUp(const Options& options) {
    screenWidth = displayWidth();
    screenHeight = displayHeight();
    if (!createGLWindow(screenWidth, screenHeight)) return false;
    disableVSync();

    if (!buildShaderPrograms()) return false;
    if (!buildPatchGrid()) {
        showErrorBox("Not enough memory for the terrain patches.");
        return false;
    }
    uploadPatchGrid();
    gridSize = 2.0f;

    if (!createPositionBuffer(screenWidth, screenHeight)) return false;
    if (!buildNoiseLattice()) {
        showErrorBox("Not enough memory for the noise lattice.");
        return false;
    }
    createLatticeTexture();

    glUseProgram(0);
    positionsTexSampler = glGetUniformLocation(ShadingProgram, "positionsTex");
    randomTexSampler = glGetUniformLocation(ShadingProgram, "randomTex");

    lastTick = tickCount();
    resetCamera(options.hasCamera ? options.camera : CameraStart{});

    projectionMatrix = mat4Diagonal(1.0);
    extractFrustumPlanes();

    glUseProgram(ShadingProgram);
    glUniform2f(glGetUniformLocation(ShadingProgram, "resolution"), float(screenWidth),
                float(screenHeight));
    aspectRatio = float(screenWidth) / float(screenHeight);
    glUniform1f(glGetUniformLocation(ShadingProgram, "aspectRatio"), aspectRatio);
    glUniform1f(glGetUniformLocation(ShadingProgram, "multFractal"), multFractal);

    glUseProgram(TerrainProgram);
    glUniform1f(glGetUniformLocation(TerrainProgram, "multFractal"), multFractal);
    return true;
}

void drawFrame() {
    frameTicks = tickCount();
    for (int steps = cameraStepsDue(frameTicks); steps > 0; steps--) cameraStep();
    clampPitch();
    rebuildCameraMatrix();
    clampToGround();

    glClearColor(0.695f, 0.7f, 0.7f, 0.0f); // alpha 0 marks pixels no patch covers
    float t = setPerspective(aspectRatio);
    glViewport(0, 0, screenWidth, screenHeight);
    projectionMatrix = projectionTimesCamera();
    snapCameraToGrid(cameraPos, gridSize, &cameraInt, &cameraFrac);
    projectionMatrix = translateProjection(cameraFrac);
    extractFrustumPlanes();

    // Terrain pass: world positions into the position buffer.
    glUseProgram(TerrainProgram);
    glUniformMatrix4fv(glGetUniformLocation(TerrainProgram, "projectionMatrix"), 1, GL_FALSE,
                       projectionMatrix.m);
    glUniform3fv(glGetUniformLocation(TerrainProgram, "cameraInt"), 1, &cameraInt.x);
    glUniform3fv(glGetUniformLocation(TerrainProgram, "cameraFrac"), 1, &cameraFrac.x);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, PositionBuffer);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, randomTex);
    patchesDrawn = drawPatchGrid();

    // Shading pass: one quad over the window, every pixel shaded from its world position.
    glUseProgram(ShadingProgram);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glViewport(0, 0, screenWidth, screenHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glUniform3fv(glGetUniformLocation(ShadingProgram, "cameraPos"), 1, &cameraPos.x);
    glUniform1f(glGetUniformLocation(ShadingProgram, "tanFOV"), -1.0f / t);
    glUniformMatrix4fv(glGetUniformLocation(ShadingProgram, "cameraMatrix"), 1, GL_FALSE,
                       cameraMatrix.m);
    glUniform1f(glGetUniformLocation(ShadingProgram, "time"),
                float(double(int32_t(frameTicks)) * 0.003));
    glDisable(GL_DEPTH_TEST);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, positionsTex);
    glUniform1iARB(positionsTexSampler, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, randomTex);
    glUniform1iARB(randomTexSampler, 1);

    glColor4f(1, 1, 1, 1);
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

    glUseProgram(0);
    glActiveTextureARB(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTextureARB(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
}

int runFrameLoop(const Options& options) {
    int status = 0;
    for (long frame = 1;; frame++) {
        drawFrame();
        bool last = options.frames > 0 && frame >= options.frames;
        if (last && !options.screenshot.empty() &&
            !writeScreenshot(options.screenshot.c_str(), screenWidth, screenHeight))
            status = 1;
        presentFrame();
        pumpEvents();
        // Escape is polled after presenting: the frame in progress is always shown.
        if (keyPressed(Key::Escape) || closeRequested() || last) break;
    }
    glDeleteTextures(1, &randomTex);
    return status;
}
