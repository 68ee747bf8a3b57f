// draw_frame.cpp: a frame's passes in their order, for a view the simulation built.
#include <chrono>

#include "render/renderer.h"

double passClock() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void waitForGL() {
    glFinish();
}

// With times given, waits for the GL to finish and reads the CPU clock.
static void markPass(const PassTimes* times, double* at) {
    if (!times) return;
    glFinish();
    *at = passClock();
}

int drawFrame(Renderer& renderer, const FrameView& view, uint32_t ticks, bool lines,
              PassTimes* times) {
    PassTimes ignored;
    PassTimes& t = times ? *times : ignored;
    beginFrame(renderer);
    markPass(times, &t.terrainStart);
    const int patches = drawTerrainPass(renderer, view, lines);
    markPass(times, &t.terrainEnd);
    updateSky(renderer, ticks);
    drawShadingPass(renderer, view, ticks);
    markPass(times, &t.shadingEnd);
    endShadingPass(renderer);
    t.filterEnd = t.shadingEnd;
    if (renderer.scaled.offscreen) {
        drawFilterPass(renderer);
        markPass(times, &t.filterEnd);
    }
    return patches;
}

void drawBlack() {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}
