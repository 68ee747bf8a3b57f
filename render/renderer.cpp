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

bool createRenderer(Renderer& renderer, const World& world, int width, int height,
                    const RendererSetup& setup, RendererStartTimes* times) {
    if (!checkGLRequirements()) return false;
    LapClock clock;
    // Each step leaves the GL state the next one expects: the programs are built before the
    // patch buffers look up their attributes, the samplers found with no program current.
    renderer.daylight = setup.light;
    if (!buildShaderPrograms(renderer)) return false;
    times->shadersMs = clock.lap();
    uploadPatchGrid(renderer, world);
    times->gridUploadMs = clock.lap();

    if (!configureScale(renderer, setup.scale, setup.scaleFollows, width, height)) return false;
    if (!createPositionBuffer(renderer, width, height)) return false;
    if (!createScaledTarget(renderer)) return false;
    times->positionBufferMs = clock.lap();
    createLatticeTexture(renderer, world);
    if (renderer.daylight.on) createSkyTable(renderer);
    times->latticeUploadMs = clock.lap();
    findSamplers(renderer);

    const float aspectRatio = float(width) / float(height);
    setStartUniforms(renderer, aspectRatio);
    buildVariantPrograms(renderer);
    // A held frame rate may walk down to the lowest level: every program it needs, now.
    const int lowest = setup.scaleFollows ? lowestQuality : setup.quality;
    if (lowest != designedQuality && !buildQualityPrograms(renderer, setup.quality, lowest))
        return false;
    setVariantUniforms(renderer, aspectRatio);
    setDrawScale(renderer, renderer.scaled.scale, aspectRatio);
    reserveFrameCapture(renderer);
    return true;
}
