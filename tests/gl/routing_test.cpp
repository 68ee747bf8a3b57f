// routing_test.cpp: the shading routed by pixel class through the stencil buffer: every pixel
// lands in exactly the class its position says, and the routed programs draw the picture the
// one full program draws (the path taken where the window has no stencil buffer).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/gl.h"
#include "platform/platform.h"
#include "tests/gl/gl_test_context.h"

namespace {

constexpr int W = glTestWidth;
constexpr int H = glTestHeight;

struct Shot {
    Vec3d position;
    float yaw, pitch;
    uint32_t ticks;
};

// The start, a lake with its shore seen from above an hour in, a peak, and high over the land.
const Shot views[] = {
    {{-536.3542, 0.55, 150.79822}, 70.0f, 0.0f, 0},
    {{-782.0, 6.0, 134.0}, -45.0f, -35.26f, 3600000},
    {{-440.0, 25.0, 98.0}, -90.0f, -12.0f, 0},
    {{-300.0, 120.0, 100.0}, 30.0f, -30.0f, 0},
};

enum PixelClass { sky, land, shore, deep };

// The class the position buffer gives a pixel, with the same comparisons as the shaders.
PixelClass classOf(const float* p) {
    if (p[3] <= 0.0f) return sky;
    if (p[1] > -0.1f) return land;
    return p[1] > -0.8f ? shore : deep;
}

std::vector<unsigned char> readStencil() {
    std::vector<unsigned char> stencil(size_t(W) * H);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    return stencil;
}

class RoutingTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!glTestApp().scene.routedShading) GTEST_SKIP() << "no stencil buffer here";
    }
    // Draws with or without the variants; the start-up choice comes back afterwards.
    static std::vector<unsigned char> draw(const Shot& v, bool variants) {
        Scene& scene = glTestApp().scene;
        const bool routed = scene.routedShading;
        const GLuint plain = scene.plainTerrainProgram;
        if (!variants) {
            scene.routedShading = false;
            scene.plainTerrainProgram = 0;
        }
        drawFrameFrom(v.position, v.yaw, v.pitch, 0, v.ticks);
        std::vector<unsigned char> colours = readColours();
        scene.routedShading = routed;
        scene.plainTerrainProgram = plain;
        return colours;
    }
};

TEST_F(RoutingTest, EveryPixelIsInExactlyTheClassItsPositionGives) {
    int seen[4] = {};
    for (const Shot& v : views) {
        SCOPED_TRACE(testing::Message() << "view at x " << v.position.x);
        // Whatever the stencil held before, each pixel must end with its own class alone.
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        glClearStencil(0xFF);
        glClear(GL_STENCIL_BUFFER_BIT);
        glClearStencil(0);
        draw(v, true);
        const std::vector<float> positions = readPositions();
        const std::vector<unsigned char> stencil = readStencil();
        int wrong = 0;
        for (int i = 0; i < W * H; i++) {
            const PixelClass c = classOf(&positions[size_t(i) * 4]);
            seen[c]++;
            // One stencil value a pixel, and each value is drawn by one program: a pixel in the
            // right class is shaded once, by the right program.
            if (stencil[size_t(i)] != c && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << i % W << "," << i / W << ": stencil "
                              << int(stencil[size_t(i)]) << ", class " << c;
        }
        EXPECT_EQ(wrong, 0);
    }
    // The views show every class, the shore's narrow band included.
    for (int c = 0; c < 4; c++) EXPECT_GT(seen[c], 100) << "class " << c;
}

TEST_F(RoutingTest, RoutedProgramsDrawThePictureOfTheFullPrograms) {
    // Each view filled, and with Shift held: the mesh as lines, sky between them.
    for (int lines = 0; lines < 2; lines++)
        for (const Shot& v : views) {
            SCOPED_TRACE(testing::Message()
                         << "view at x " << v.position.x << (lines ? ", lines" : ""));
            InputState& input = glTestApp().machine;
            input.down[uint8_t(Key::Shift)] = lines != 0;
            const std::vector<unsigned char> plain = draw(v, false);
            const std::vector<float> positions = readPositions();
            const std::vector<unsigned char> routed = draw(v, true);
            // The programs hold the same arithmetic, only without the branches a class never
            // takes; the compiler may still schedule it differently, so allow what the rounding of
            // a different operation order could give: two steps, rarely.
            long identical = 0, channels = 0;
            int worst = 0, worstShore = 0, shorePixels = 0;
            for (int i = 0; i < W * H; i++) {
                const bool isShore = classOf(&positions[size_t(i) * 4]) == shore;
                shorePixels += isShore;
                for (int ch = 0; ch < 3; ch++) {
                    const size_t at = size_t(i) * 4 + ch;
                    const int d = std::abs(int(plain[at]) - int(routed[at]));
                    worst = std::max(worst, d);
                    if (isShore) worstShore = std::max(worstShore, d);
                    identical += d == 0;
                    channels++;
                }
            }
            EXPECT_LE(worst, 2);
            EXPECT_GE(double(identical) / double(channels), 0.995);
            // Shore pixels take both the land and the water code in their one program.
            EXPECT_LE(worstShore, 2) << shorePixels << " shore pixels";
            input.down[uint8_t(Key::Shift)] = false;
        }
}

} // namespace
