// gl_test_context.cpp: main() of the GL tests: starts the program headless once, at a small
// size, on a stopped virtual clock, then runs every test against that one context.
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "platform/gl.h"
#include "platform/platform.h"
#include "tests/gl/gl_test_context.h"

static PlatformConfig testConfig;
static App app;

App& glTestApp() {
    return app;
}

FrameView drawFrameFrom(Vec3d position, float yaw, float pitch, float roll, uint32_t ticks) {
    return drawStillFrame(app, {position, yaw, pitch, roll}, ticks);
}

std::vector<float> readPositions() {
    std::vector<float> texels(size_t(glTestWidth) * glTestHeight * 4);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, app.views[0].PositionBuffer);
    glReadPixels(0, 0, glTestWidth, glTestHeight, GL_RGBA, GL_FLOAT, texels.data());
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    return texels;
}

std::vector<unsigned char> readColours() {
    std::vector<unsigned char> pixels(size_t(glTestWidth) * glTestHeight * 4);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, glTestWidth, glTestHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

bool glTestsOnGLES() {
    // The same tests, registered a second time with this set: the ES dialect on an ES context.
    const char* dialect = std::getenv("CRAGFIELD_GL_TESTS_DIALECT");
    return dialect && std::string(dialect) == "gles";
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testConfig.headless = true;
    testConfig.gles = glTestsOnGLES();
    testConfig.width = glTestWidth;
    testConfig.height = glTestHeight;
    testConfig.errorBoxes = false;
    configurePlatform(testConfig);
    RunPlan plan;
    plan.surface = Surface::headless;
    plan.gles = testConfig.gles;
    if (!startUp(app, plan)) {
        std::fprintf(stderr, "gl_tests: headless start-up failed\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
