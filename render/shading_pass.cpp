// shading_pass.cpp: the shading program's uniforms, set once at start-up and each frame, and
// the full-screen quad that shades every pixel from the position buffer: with one program for
// all pixels, or routed by class through the stencil buffer, one program a class.
#include "render/core/sky_model.h"
#include "render/renderer.h"
#include "terrain/lattice_offsets.h"
#include "terrain/noise.h"

const ShadingPrograms& shadingFor(const Scene& scene, int level) {
    return scene.shading[level];
}

ViewSize sizeOf(const View& view) {
    return {view.width,        view.height,        view.drawWidth,  view.drawHeight,
            view.scaled.width, view.scaled.height, view.aspectRatio};
}

void findSamplers(Scene& scene) {
    glUseProgram(0);
    ShadingPrograms& designed = scene.shading[designedQuality];
    designed.positionsSampler = glGetUniformLocation(designed.whole, "positionsTex");
    designed.randomSampler = glGetUniformLocation(designed.whole, "randomTex");
}

static void setSizeUniforms(GLuint shading, const View& view) {
    glUseProgram(shading);
    glUniform2f(glGetUniformLocation(shading, "resolution"), float(view.drawWidth),
                float(view.drawHeight));
    glUniform1f(glGetUniformLocation(shading, "aspectRatio"), view.aspectRatio);
    glUniform1f(glGetUniformLocation(shading, "multFractal"), multFractal);
}

void setStartUniforms(const Scene& scene, const View& view) {
    setSizeUniforms(shadingFor(scene, designedQuality).whole, view);
    glUseProgram(scene.TerrainProgram);
    glUniform1f(glGetUniformLocation(scene.TerrainProgram, "multFractal"), multFractal);
}

void setVariantUniforms(const Scene& scene, const View& view) {
    if (scene.plainTerrainProgram) {
        glUseProgram(scene.plainTerrainProgram);
        glUniform1f(glGetUniformLocation(scene.plainTerrainProgram, "multFractal"), multFractal);
    }
    // The designed whole program is setStartUniforms's.
    for (int level = designedQuality; level < qualityLevels; level++) {
        const ShadingPrograms& programs = shadingFor(scene, level);
        if (level != designedQuality) {
            if (!programs.whole) continue;
            setSizeUniforms(programs.whole, view);
        }
        if (scene.routedShading)
            for (GLuint program : programs.byClass) setSizeUniforms(program, view);
    }
    glUseProgram(scene.TerrainProgram);
}

void sizeProgramsFor(Scene& scene, const View& view) {
    const ViewSize size = sizeOf(view);
    if (size == scene.sizedFor) return;
    for (const ShadingPrograms& programs : scene.shading) {
        if (programs.whole) setSizeUniforms(programs.whole, view);
        for (GLuint program : programs.byClass)
            if (program) setSizeUniforms(program, view);
    }
    if (view.scaled.offscreen) setFilterUniforms(scene, view);
    glUseProgram(scene.TerrainProgram);
    scene.sizedFor = size;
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

void updateSky(Scene& scene, uint32_t frameTicks) {
    const DaylightSettings& light = scene.daylight;
    if (!light.on) return;
    const bool moving = !light.fixedSun && light.dayLengthMin > 0;
    // Every view of a frame draws at the frame's ticks: the first one computes its sky.
    if (scene.skyReady && (!moving || frameTicks == scene.skyTicks)) return;
    scene.sky =
        skyStateFor(sunAt(light, frameTicks, scene.dayStartTicks), light.haze, light.clouds);
    glActiveTexture(GL_TEXTURE0 + skyTableUnit);
    glBindTexture(GL_TEXTURE_2D, scene.skyTableTex);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, skyTableColumns, skyTableRows, GL_RGBA,
                    GL_UNSIGNED_BYTE, scene.sky.skyTable);
    scene.skyReady = true;
    scene.skyTicks = frameTicks;
}

// The per-frame uniforms of a shading program, each looked up by name as it is set; sky only
// for the daylight variant.
static void setFrameUniforms(GLuint program, const FrameView& frame, float time,
                             const SurfaceOffsets& surface, const SkyState* sky) {
    if (sky) setDaylightUniforms(program, *sky);
    // The camera in the frame of the positions: grid-local x and z, world height y.
    const Vec3 cameraLocal{-frame.cameraFrac.x, float(frame.cameraPos.y), -frame.cameraFrac.z};
    glUniform3fv(glGetUniformLocation(program, "cameraPos"), 1, &cameraLocal.x);
    glUniform1f(glGetUniformLocation(program, "tanFOV"), -1.0f / frame.tanHalfFov);
    glUniformMatrix4fv(glGetUniformLocation(program, "cameraMatrix"), 1, GL_FALSE,
                       frame.cameraMatrix.m);
    // The stage itself reads the clock only through the water's offsets (location -1).
    glUniform1f(glGetUniformLocation(program, "time"), time);
    glUniform4fv(glGetUniformLocation(program, "latticeOffsets"), latticeSlots,
                 &frame.lattice.slot[0].x);
    glUniform4fv(glGetUniformLocation(program, "surfaceOffsets"), surfaceSlots, &surface.slot[0].x);
}

void drawScreenTriangle(GLuint buffer) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(esVertexLocation);
    glEnableVertexAttribArray(esTexCoordLocation);
    glVertexAttribPointer(esVertexLocation, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glVertexAttribPointer(esTexCoordLocation, 2, GL_FLOAT, GL_FALSE, 16,
                          reinterpret_cast<const void*>(8));
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisableVertexAttribArray(esTexCoordLocation);
    glDisableVertexAttribArray(esVertexLocation);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// One triangle whose part inside the viewport is the quad (-1, -1) to (1, 1) with texture
// coordinates (0, 0) to (s, t): twice as far out, twice the coordinates.
static void writeTriangle(GLuint buffer, float s, float t) {
    const float corners[12] = {-1, -1, 0, 0, 3, -1, 2 * s, 0, -1, 3, 0, 2 * t};
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void placeScreenTriangle(Scene& scene, View& view) {
    if (scene.dialect != GLDialect::gles3) return;
    if (!scene.filterTriangle) {
        glGenBuffers(1, &scene.filterTriangle);
        writeTriangle(scene.filterTriangle, 1, 1);
    }
    if (!view.screenTriangle) glGenBuffers(1, &view.screenTriangle);
    writeTriangle(view.screenTriangle, view.quadS, view.quadT);
}

// Texture coordinate (0, 0) to (1, 1) over the whole window: each pixel reads its own texel.
// Scaled below the largest scale, (s, t) is where the drawn part of the position buffer ends.
static void drawScreenQuad(const Scene& scene, const View& view) {
    if (scene.dialect == GLDialect::gles3) {
        drawScreenTriangle(view.screenTriangle);
        return;
    }
    const float s = view.quadS, t = view.quadT;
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

static void bindTextures(const Scene& scene, const View& view, GLint positionsSampler,
                         GLint randomSampler) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, view.positionsTex);
    glUniform1iARB(positionsSampler, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, scene.randomTex);
    glUniform1iARB(randomSampler, 1);
}

// Each pixel's class into the stencil buffer, then each class's program on its pixels only:
// the stencil test skips whole blocks of other classes before their shading runs.
static void drawRoutedShading(const Scene& scene, const View& view, const FrameView& frame,
                              float time, const SurfaceOffsets& surface,
                              const GLuint* classPrograms, const SkyState* sky) {
    glEnable(GL_STENCIL_TEST);

    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // Every pixel to class 0 by a draw without a program, which reads no texture: clearing only
    // the stencil of a packed depth and stencil buffer slows llvmpipe's next pass down more
    // than a draw costs.
    const bool es = scene.dialect == GLDialect::gles3;
    if (!es) glUseProgram(0);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    if (es) {
        // ES draws nothing without a program: a clear it is.
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
    } else {
        drawScreenQuad(scene, view);
    }
    // Then the class's two bits, one draw each: the write mask keeps the other bit.
    const GLuint classify = scene.classifyProgram;
    glUseProgram(classify);
    bindTextures(scene, view, glGetUniformLocation(classify, "positionsTex"),
                 glGetUniformLocation(classify, "randomTex"));
    const GLint classBit = glGetUniformLocation(classify, "classBit");
    for (int bit = 1; bit <= 2; bit *= 2) {
        glStencilMask(bit);
        glStencilFunc(GL_ALWAYS, bit, 0xFF);
        glUniform1f(classBit, float(bit));
        drawScreenQuad(scene, view);
    }
    glStencilMask(0xFF);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    for (int c = 0; c < pixelClasses; c++) {
        const GLuint program = classPrograms[c];
        glUseProgram(program);
        setFrameUniforms(program, frame, time, surface, sky);
        bindTextures(scene, view, glGetUniformLocation(program, "positionsTex"),
                     glGetUniformLocation(program, "randomTex"));
        glStencilFunc(GL_EQUAL, c, 0xFF);
        drawScreenQuad(scene, view);
    }
    glDisable(GL_STENCIL_TEST);
}

void drawShadingPass(const Scene& scene, const View& view, const FrameView& frame,
                     uint32_t frameTicks) {
    const ShadingPrograms& programs = shadingFor(scene, scene.level);
    const GLuint program = scene.routedShading ? programs.byClass[skyClass] : programs.whole;
    glUseProgram(program);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, view.shadingTarget);
    glViewport(0, 0, view.drawWidth, view.drawHeight);
    // ES has no fixed-function matrices: its triangle's corners are clip coordinates already.
    if (scene.dialect == GLDialect::desktop) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // Three units a second; the tick count as a signed number, scaled in double.
    const float time = float(double(int32_t(frameTicks)) * 0.003);
    const SurfaceOffsets surface = gridSurfaceOffsets(frame.cameraInt.x, frame.cameraInt.z, time);
    const SkyState* sky = nullptr;
    if (scene.daylight.on) {
        sky = &scene.sky;
        // On its unit for every program of the pass; the pass's end unbinds it.
        glActiveTexture(GL_TEXTURE0 + skyTableUnit);
        glBindTexture(GL_TEXTURE_2D, scene.skyTableTex);
    }
    if (scene.routedShading) {
        glDisable(GL_DEPTH_TEST);
        drawRoutedShading(scene, view, frame, time, surface, programs.byClass, sky);
        return;
    }
    setFrameUniforms(program, frame, time, surface, sky);
    glDisable(GL_DEPTH_TEST);
    bindTextures(scene, view, programs.positionsSampler, programs.randomSampler);
    drawScreenQuad(scene, view);
}

void endShadingPass(const Scene& scene) {
    glUseProgram(0);
    if (scene.skyTableTex) {
        glActiveTextureARB(GL_TEXTURE0 + skyTableUnit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTextureARB(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTextureARB(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
}
