// shading_pass.cpp: the shading program's uniforms, set once at start-up and each frame, and
// the full-screen quad that shades every pixel from the position buffer: with one program for
// all pixels, or routed by class through the stencil buffer, one program a class.
#include "render/renderer.h"
#include "render/sky_model.h"
#include "terrain/lattice_offsets.h"
#include "terrain/noise.h"

void findSamplers(Renderer& renderer) {
    glUseProgram(0);
    renderer.positionsTexSampler = glGetUniformLocation(renderer.ShadingProgram, "positionsTex");
    renderer.randomTexSampler = glGetUniformLocation(renderer.ShadingProgram, "randomTex");
}

static void setSizeUniforms(GLuint shading, const Renderer& renderer, float aspectRatio) {
    glUseProgram(shading);
    glUniform2f(glGetUniformLocation(shading, "resolution"), float(renderer.drawWidth),
                float(renderer.drawHeight));
    glUniform1f(glGetUniformLocation(shading, "aspectRatio"), aspectRatio);
    glUniform1f(glGetUniformLocation(shading, "multFractal"), multFractal);
}

void setStartUniforms(const Renderer& renderer, float aspectRatio) {
    setSizeUniforms(renderer.ShadingProgram, renderer, aspectRatio);
    glUseProgram(renderer.TerrainProgram);
    glUniform1f(glGetUniformLocation(renderer.TerrainProgram, "multFractal"), multFractal);
}

void setVariantUniforms(const Renderer& renderer, float aspectRatio) {
    if (renderer.plainTerrainProgram) {
        glUseProgram(renderer.plainTerrainProgram);
        glUniform1f(glGetUniformLocation(renderer.plainTerrainProgram, "multFractal"), multFractal);
    }
    if (renderer.routedShading)
        for (GLuint program : renderer.classPrograms)
            setSizeUniforms(program, renderer, aspectRatio);
    const QualityPrograms& quality = renderer.quality;
    for (int level = designedQuality + 1; level < qualityLevels; level++) {
        if (!quality.shading[level]) continue;
        setSizeUniforms(quality.shading[level], renderer, aspectRatio);
        if (renderer.routedShading)
            for (GLuint program : quality.classPrograms[level])
                setSizeUniforms(program, renderer, aspectRatio);
    }
    glUseProgram(renderer.TerrainProgram);
}

// The texture unit of the daylight sky's table; units 0 and 1 hold the positions and the lattice.
constexpr int skyTableUnit = 2;

// The daylight variant's uniforms, from the sky model's state for the frame (its table is
// uploaded once for all programs).
static void setDaylightUniforms(GLuint program, const SkyState& sky) {
    auto vec3 = [program](const char* name, const float* v) {
        glUniform3fv(glGetUniformLocation(program, name), 1, v);
    };
    vec3("light", sky.sun);
    vec3("moonDirection", sky.moon);
    glUniform1iARB(glGetUniformLocation(program, "skyTable"), skyTableUnit);
    vec3("sunDisc", sky.sunDisc);
    vec3("moonDisc", sky.moonDisc);
    glUniform1f(glGetUniformLocation(program, "starLevel"), sky.starLevel);
    vec3("sunLight", sky.sunLight);
    vec3("moonLight", sky.moonLight);
    vec3("ambientLight", sky.ambient);
    vec3("skyLightMean", sky.skyLightMean);
    vec3("skyLightX", sky.skyLightAxes[0]);
    vec3("skyLightY", sky.skyLightAxes[1]);
    vec3("skyLightZ", sky.skyLightAxes[2]);
    vec3("cloudColour", sky.cloud);
    glUniform2f(glGetUniformLocation(program, "cloudCover"), sky.cloudCover[0], sky.cloudCover[1]);
    glUniform1f(glGetUniformLocation(program, "fogDensity"), sky.fogDensity);
}

void updateSky(Renderer& renderer, uint32_t frameTicks) {
    const DaylightSettings& light = renderer.daylight;
    if (!light.on) return;
    const bool moving = !light.fixedSun && light.dayLengthMin > 0;
    if (renderer.skyReady && !moving) return;
    renderer.sky =
        skyStateFor(sunAt(light, frameTicks, renderer.dayStartTicks), light.haze, light.clouds);
    glActiveTexture(GL_TEXTURE0 + skyTableUnit);
    glBindTexture(GL_TEXTURE_2D, renderer.skyTableTex);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, skyTableColumns, skyTableRows, GL_RGBA,
                    GL_UNSIGNED_BYTE, renderer.sky.skyTable);
    renderer.skyReady = true;
}

// The per-frame uniforms of a shading program, each looked up by name as it is set; sky only
// for the daylight variant.
static void setFrameUniforms(GLuint program, const FrameView& view, float time,
                             const SurfaceOffsets& surface, const SkyState* sky) {
    if (sky) setDaylightUniforms(program, *sky);
    // The camera in the frame of the positions: grid-local x and z, world height y.
    const Vec3 cameraLocal{-view.cameraFrac.x, float(view.cameraPos.y), -view.cameraFrac.z};
    glUniform3fv(glGetUniformLocation(program, "cameraPos"), 1, &cameraLocal.x);
    glUniform1f(glGetUniformLocation(program, "tanFOV"), -1.0f / view.tanHalfFov);
    glUniformMatrix4fv(glGetUniformLocation(program, "cameraMatrix"), 1, GL_FALSE,
                       view.cameraMatrix.m);
    // The stage itself reads the clock only through the water's offsets (location -1).
    glUniform1f(glGetUniformLocation(program, "time"), time);
    glUniform4fv(glGetUniformLocation(program, "latticeOffsets"), latticeSlots,
                 &view.lattice.slot[0].x);
    glUniform4fv(glGetUniformLocation(program, "surfaceOffsets"), surfaceSlots, &surface.slot[0].x);
}

// Texture coordinate (0, 0) to (1, 1) over the whole window: each pixel reads its own texel.
// Scaled below the largest scale, (s, t) is where the drawn part of the position buffer ends.
static void drawScreenQuad(const Renderer& renderer) {
    const float s = renderer.quadS, t = renderer.quadT;
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glMultiTexCoord2fARB(GL_TEXTURE0, 0, 0);
    glVertex2f(-1, -1);
    glMultiTexCoord2fARB(GL_TEXTURE0, s, 0);
    glVertex2f(1, -1);
    glMultiTexCoord2fARB(GL_TEXTURE0, s, t);
    glVertex2f(1, 1);
    glMultiTexCoord2fARB(GL_TEXTURE0, 0, t);
    glVertex2f(-1, 1);
    glEnd();
}

static void bindTextures(const Renderer& renderer, GLint positionsSampler, GLint randomSampler) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, renderer.positionsTex);
    glUniform1iARB(positionsSampler, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, renderer.randomTex);
    glUniform1iARB(randomSampler, 1);
}

// Each pixel's class into the stencil buffer, then each class's program on its pixels only:
// the stencil test skips whole blocks of other classes before their shading runs.
static void drawRoutedShading(const Renderer& renderer, const FrameView& view, float time,
                              const SurfaceOffsets& surface, const GLuint* classPrograms,
                              const SkyState* sky) {
    glEnable(GL_STENCIL_TEST);

    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // Every pixel to class 0 by a draw without a program, which reads no texture: clearing only
    // the stencil of a packed depth and stencil buffer slows llvmpipe's next pass down more
    // than a draw costs.
    glUseProgram(0);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    drawScreenQuad(renderer);
    // Then the class's two bits, one draw each: the write mask keeps the other bit.
    const GLuint classify = renderer.classifyProgram;
    glUseProgram(classify);
    bindTextures(renderer, glGetUniformLocation(classify, "positionsTex"),
                 glGetUniformLocation(classify, "randomTex"));
    const GLint classBit = glGetUniformLocation(classify, "classBit");
    for (int bit = 1; bit <= 2; bit *= 2) {
        glStencilMask(bit);
        glStencilFunc(GL_ALWAYS, bit, 0xFF);
        glUniform1f(classBit, float(bit));
        drawScreenQuad(renderer);
    }
    glStencilMask(0xFF);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    for (int c = 0; c < pixelClasses; c++) {
        const GLuint program = classPrograms[c];
        glUseProgram(program);
        setFrameUniforms(program, view, time, surface, sky);
        bindTextures(renderer, glGetUniformLocation(program, "positionsTex"),
                     glGetUniformLocation(program, "randomTex"));
        glStencilFunc(GL_EQUAL, c, 0xFF);
        drawScreenQuad(renderer);
    }
    glDisable(GL_STENCIL_TEST);
}

void drawShadingPass(const Renderer& renderer, const FrameView& view, uint32_t frameTicks) {
    const int level = renderer.quality.level;
    const GLuint* classPrograms =
        level == designedQuality ? renderer.classPrograms : renderer.quality.classPrograms[level];
    const GLuint whole =
        level == designedQuality ? renderer.ShadingProgram : renderer.quality.shading[level];
    const GLuint program = renderer.routedShading ? classPrograms[skyClass] : whole;
    glUseProgram(program);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, renderer.shadingTarget);
    glViewport(0, 0, renderer.drawWidth, renderer.drawHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Three units a second; the tick count as a signed number, scaled in double.
    const float time = float(double(int32_t(frameTicks)) * 0.003);
    const SurfaceOffsets surface = gridSurfaceOffsets(view.cameraInt.x, view.cameraInt.z, time);
    const SkyState* sky = nullptr;
    if (renderer.daylight.on) {
        sky = &renderer.sky;
        // On its unit for every program of the pass; the pass's end unbinds it.
        glActiveTexture(GL_TEXTURE0 + skyTableUnit);
        glBindTexture(GL_TEXTURE_2D, renderer.skyTableTex);
    }
    if (renderer.routedShading) {
        glDisable(GL_DEPTH_TEST);
        drawRoutedShading(renderer, view, time, surface, classPrograms, sky);
        return;
    }
    setFrameUniforms(program, view, time, surface, sky);
    glDisable(GL_DEPTH_TEST);
    if (level == designedQuality)
        bindTextures(renderer, renderer.positionsTexSampler, renderer.randomTexSampler);
    else
        bindTextures(renderer, glGetUniformLocation(program, "positionsTex"),
                     glGetUniformLocation(program, "randomTex"));
    drawScreenQuad(renderer);
}

void endShadingPass(const Renderer& renderer) {
    glUseProgram(0);
    if (renderer.skyTableTex) {
        glActiveTextureARB(GL_TEXTURE0 + skyTableUnit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTextureARB(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTextureARB(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
}
