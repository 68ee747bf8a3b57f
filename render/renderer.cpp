// renderer.cpp: the renderer's start-up, every GL object in its fixed order on the current
// context.
#include <chrono>

#include "platform/platform.h"
#include "render/gl_requirements.h"
#include "render/renderer.h"
#include "render/terrain_pass.h"

// Milliseconds since the previous lap.
namespace {
struct LapClock {
    std::chrono::steady_clock::time_point mark = std::chrono::steady_clock::now();
    float lap() {
        const auto previous = mark;
        mark = std::chrono::steady_clock::now();
        return std::chrono::duration<float, std::milli>(mark - previous).count();
    }
};
} // namespace

// The view's own targets: the position buffer, and the scaled picture's when it draws off-screen.
static bool createTargets(Scene& scene, View& view, int width, int height,
                          const RendererSetup& setup) {
    return configureScale(view, setup.scale, setup.scaleFollows, width, height) &&
           createPositionBuffer(view, width, height, scene.dialect) &&
           createScaledTarget(scene, view);
}

bool createScene(Scene& scene, View& first, const World& world, int width, int height,
                 const RendererSetup& setup, SceneStartTimes* times) {
    scene.dialect = setup.dialect;
    if (!checkGLRequirements(scene.dialect)) return false;
    LapClock clock;
    // Each step leaves the GL state the next one expects: the programs are built before the
    // patch buffers look up their attributes, the samplers found with no program current.
    scene.daylight = setup.light;
    if (!buildShaderPrograms(scene)) return false;
    times->shadersMs = clock.lap();
    uploadPatchGrid(scene, world);
    times->gridUploadMs = clock.lap();

    if (!createTargets(scene, first, width, height, setup)) return false;
    times->positionBufferMs = clock.lap();
    createLatticeTexture(scene, world);
    if (scene.daylight.on) createSkyTable(scene);
    times->latticeUploadMs = clock.lap();
    findSamplers(scene);

    setStartUniforms(scene, first);
    buildVariantPrograms(scene, first);
    // A held frame rate may walk down to the lowest level: every program it needs, now.
    const int lowest = setup.scaleFollows ? lowestQuality : setup.quality;
    if (lowest != designedQuality && !buildQualityPrograms(scene, setup.quality, lowest))
        return false;
    setVariantUniforms(scene, first);
    setDrawScale(scene, first, first.scaled.scale);
    scene.sizedFor = sizeOf(first);
    placeScreenTriangle(scene, first);
    reserveFrameCapture(first, scene.dialect);
    return true;
}

bool createView(Scene& scene, View& view, int width, int height, const RendererSetup& setup) {
    if (!createTargets(scene, view, width, height, setup)) return false;
    // Its scaled picture's filtering; the programs' sizes follow when it is first drawn.
    setDrawScale(scene, view, view.scaled.scale);
    placeScreenTriangle(scene, view);
    return true;
}
