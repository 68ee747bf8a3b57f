// draw_frame.cpp: a frame's passes in their order into one view, for a frame view the
// simulation built.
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

int drawFrame(Scene& scene, View& view, const FrameView& frame, uint32_t ticks, bool lines,
              PassTimes* times) {
    if (view.black) {
        drawBlack();
        return 0;
    }
    PassTimes ignored;
    PassTimes& t = times ? *times : ignored;
    // The programs are the scene's, shared: a view of another size than the last one drawn
    // sets their size uniforms again.
    sizeProgramsFor(scene, view);
    beginFrame(view);
    markPass(times, &t.terrainStart);
    const int patches = drawTerrainPass(scene, view, frame, lines);
    markPass(times, &t.terrainEnd);
    updateSky(scene, ticks);
    drawShadingPass(scene, view, frame, ticks);
    markPass(times, &t.shadingEnd);
    endShadingPass(scene);
    t.filterEnd = t.shadingEnd;
    if (view.scaled.offscreen) {
        drawFilterPass(scene, view);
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
