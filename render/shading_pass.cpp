// shading_pass.cpp: the shading program's uniforms, set once at start-up and each frame, and
// the full-screen quad that shades every pixel from the position buffer.
#include "render/renderer.h"
#include "terrain/noise.h"

void findSamplers(Renderer& renderer) {
    glUseProgram(0);
    renderer.positionsTexSampler = glGetUniformLocation(renderer.ShadingProgram, "positionsTex");
    renderer.randomTexSampler = glGetUniformLocation(renderer.ShadingProgram, "randomTex");
}

void setStartUniforms(const Renderer& renderer, float aspectRatio) {
    const GLuint shading = renderer.ShadingProgram;
    glUseProgram(shading);
    glUniform2f(glGetUniformLocation(shading, "resolution"), float(renderer.width),
                float(renderer.height));
    glUniform1f(glGetUniformLocation(shading, "aspectRatio"), aspectRatio);
    glUniform1f(glGetUniformLocation(shading, "multFractal"), multFractal);

    glUseProgram(renderer.TerrainProgram);
    glUniform1f(glGetUniformLocation(renderer.TerrainProgram, "multFractal"), multFractal);
}

void drawShadingPass(const Renderer& renderer, const FrameView& view, uint32_t frameTicks) {
    const GLuint program = renderer.ShadingProgram;
    glUseProgram(program);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glViewport(0, 0, renderer.width, renderer.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The camera in the frame of the positions: grid-local x and z, world height y.
    const Vec3 cameraLocal{-view.cameraFrac.x, float(view.cameraPos.y), -view.cameraFrac.z};
    glUniform3fv(glGetUniformLocation(program, "cameraPos"), 1, &cameraLocal.x);
    glUniform1f(glGetUniformLocation(program, "tanFOV"), -1.0f / view.tanHalfFov);
    glUniformMatrix4fv(glGetUniformLocation(program, "cameraMatrix"), 1, GL_FALSE,
                       view.cameraMatrix.m);
    // Three units a second; the tick count as a signed number, scaled in double. The stage
    // itself reads the clock only through the water's offsets (location -1).
    const float time = float(double(int32_t(frameTicks)) * 0.003);
    glUniform1f(glGetUniformLocation(program, "time"), time);
    const SurfaceOffsets surface = gridSurfaceOffsets(view.cameraInt.x, view.cameraInt.z, time);
    glUniform4fv(glGetUniformLocation(program, "latticeOffsets"), latticeSlots,
                 &view.lattice.slot[0].x);
    glUniform4fv(glGetUniformLocation(program, "surfaceOffsets"), surfaceSlots, &surface.slot[0].x);
    glDisable(GL_DEPTH_TEST);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, renderer.positionsTex);
    glUniform1iARB(renderer.positionsTexSampler, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, renderer.randomTex);
    glUniform1iARB(renderer.randomTexSampler, 1);

    // Texture coordinate (0, 0) to (1, 1) over the whole window: each pixel reads its own texel.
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
}

void endShadingPass() {
    glUseProgram(0);
    glActiveTextureARB(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTextureARB(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
}
