// views_test.cpp: one scene drawn into views of other sizes on the headless context, the way a
// screensaver draws its monitors: each view shows the picture of its own size and shape,
// checked against the CPU evaluation whichever view was drawn before it; and the table of
// shading programs holds a program of its own in every entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <set>
#include <vector>

#include "app/run.h"
#include "platform/gl.h"
#include "render/core/quality.h"
#include "tests/gl/gl_test_context.h"
#include "tests/reference/shading_reference.h"

namespace {

using reference::V3;

// Per level, in 1/255 steps per channel: the quality test's bounds, since these are the same
// programs at other sizes. A view drawn with another view's resolution and aspect ratio misses
// the sky by tens of steps: its rays point elsewhere.
constexpr float terrainTolerance[qualityLevels] = {3.5f, 2.5f, 2.5f, 2.5f};
constexpr float skyTolerance = 2.0f;

struct Picture {
    int width = 0, height = 0;
    std::vector<float> positions;
    std::vector<unsigned char> colours;
    FrameView frame;

    const float* position(int x, int y) const {
        return &positions[(size_t(y) * size_t(width) + size_t(x)) * 4];
    }
    const unsigned char* colour(int x, int y) const {
        return &colours[(size_t(y) * size_t(width) + size_t(x)) * 4];
    }
};

// The view's picture as its shading pass left it: in the window's lower left when it draws at
// the window's size, in its scaled target otherwise (before the filter, which the reference
// does not model).
Picture readView(const View& view, const FrameView& frame) {
    Picture p;
    p.width = view.drawWidth;
    p.height = view.drawHeight;
    p.frame = frame;
    p.positions.resize(size_t(p.width) * size_t(p.height) * 4);
    p.colours.resize(p.positions.size());
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, view.PositionBuffer);
    glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_FLOAT, p.positions.data());
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, view.shadingTarget);
    if (!view.shadingTarget) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, p.colours.data());
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    return p;
}

// The frame of the camera where the last still frame left it, at the view's shape, drawn into
// the view as presentOtherMonitors draws a monitor.
Picture drawView(View& view) {
    App& app = glTestApp();
    const Camera& c = app.sim.camera;
    const FrameView frame = buildFrameView(c.position, c.rotation, view.aspectRatio);
    drawFrame(app.scene, view, frame, 0, false, nullptr);
    return readView(view, frame);
}

// Pixels off the level's exact colour; a pixel whose normal lies within 0.005 of a material's
// step, or whose ray grazes the clouds' start, is left out as in the picture tests.
int offPixels(const Picture& p, int level) {
    const V3 camera{p.frame.cameraPos.x, p.frame.cameraPos.y, p.frame.cameraPos.z};
    int off = 0, compared = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const float* at = p.position(x, y);
            float e;
            if (at[3] > 0.0f) {
                const V3 pos{p.frame.cameraInt.x + at[0], at[1], p.frame.cameraInt.z + at[2]};
                if (pos.y > -0.8f) {
                    const V3 nor = referenceTerrainNormal(pos, camera, p.width, level);
                    const double nearest =
                        std::min({std::fabs(nor.y - 0.4f), std::fabs(nor.y - 0.6f),
                                  std::fabs(nor.y - 0.8f)});
                    if (nearest < 0.005f) continue;
                }
                e = referenceColourError(p.colour(x, y),
                                         referenceTerrainColour(pos, camera, 0, p.width, level));
                if (e > terrainTolerance[level] && ++off <= 3)
                    ADD_FAILURE() << "terrain pixel (" << x << ", " << y << ") off by " << e;
            } else {
                const V3 r =
                    referenceViewRay(x + 0.5, y + 0.5, p.width, p.height, p.frame.cameraMatrix);
                if (std::fabs(r.y - 0.05f) < 1e-4f) continue;
                e = referenceColourError(p.colour(x, y), referenceSkyColour(r, camera, level));
                if (e > skyTolerance && ++off <= 3)
                    ADD_FAILURE() << "sky pixel (" << x << ", " << y << ") off by " << e;
            }
            compared++;
        }
    EXPECT_GT(compared, p.width * p.height * 9 / 10);
    return off;
}

class Views : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        App& app = glTestApp();
        reference::quantiseLattice(app.world);
        Scene& scene = app.scene;
        if (!shadingFor(scene, lowestQuality).whole) {
            ASSERT_TRUE(buildQualityPrograms(scene, designedQuality + 1, lowestQuality));
        }
        setQuality(scene, designedQuality);
        // Squarer and narrower than the main view (320x180), and one drawn off-screen at half
        // its size, which the main view never is.
        RendererSetup setup;
        setup.dialect = scene.dialect;
        ASSERT_TRUE(createView(scene, squarer, 200, 150, setup));
        setup.scale = 0.5f;
        ASSERT_TRUE(createView(scene, scaled, 240, 160, setup));
        ASSERT_EQ(scaled.drawWidth, 120);
    }
    static View squarer, scaled;
};
View Views::squarer, Views::scaled;

} // namespace

// Views drawn in turn, each after one of another size, at the designed level and the lowest,
// through the routed programs and the whole ones: each picture is its own size's, and the
// same to the byte each time it is drawn again.
TEST_F(Views, EachViewOfOneSceneShowsThePictureOfItsOwnSize) {
    App& app = glTestApp();
    Scene& scene = app.scene;
    View* views[] = {&app.views[0], &squarer, &scaled};
    const bool routed = scene.routedShading;
    CameraStart peak;
    peak.position = {-440.0, 25.0, 98.0};
    peak.yaw = -90;
    peak.pitch = -12;
    for (const int level : {designedQuality, lowestQuality})
        for (const bool route : {routed, false}) {
            scene.routedShading = route;
            setQuality(scene, level);
            drawStillFrame(app, level == designedQuality ? CameraStart{} : peak, 0);
            std::vector<Picture> first(std::size(views));
            // Each view once after every other one.
            for (const size_t index : {0u, 1u, 2u, 0u, 2u, 1u, 0u}) {
                SCOPED_TRACE(testing::Message() << qualityName(level) << (route ? ", routed" : "")
                                                << ", view " << index);
                Picture p = drawView(*views[index]);
                if (first[index].colours.empty()) {
                    EXPECT_EQ(offPixels(p, level), 0);
                    first[index] = std::move(p);
                } else {
                    EXPECT_EQ(p.colours, first[index].colours);
                }
            }
        }
    scene.routedShading = routed;
    setQuality(scene, designedQuality);
}

// One program an entry: no level or class shares another's, each is linked, and the whole
// program's samplers, looked up once when it was built, are its own.
TEST_F(Views, TheTableOfShadingProgramsHoldsAProgramOfItsOwnInEveryEntry) {
    const Scene& scene = glTestApp().scene;
    std::set<GLuint> seen;
    int entries = 0;
    for (int level = designedQuality; level <= lowestQuality; level++) {
        SCOPED_TRACE(qualityName(level));
        const ShadingPrograms& programs = shadingFor(scene, level);
        std::vector<GLuint> all = {programs.whole};
        if (scene.routedShading)
            all.insert(all.end(), programs.byClass, std::end(programs.byClass));
        for (GLuint program : all) {
            GLint linked = 0;
            glGetProgramiv(program, GL_LINK_STATUS, &linked);
            EXPECT_EQ(linked, GL_TRUE) << program;
            seen.insert(program);
            entries++;
        }
        EXPECT_EQ(programs.positionsSampler, glGetUniformLocation(programs.whole, "positionsTex"));
        EXPECT_EQ(programs.randomSampler, glGetUniformLocation(programs.whole, "randomTex"));
        EXPECT_GE(programs.positionsSampler, 0);
    }
    EXPECT_EQ(int(seen.size()), entries);
    EXPECT_FALSE(seen.count(scene.TerrainProgram));
}

// Only the main view's frames are saved: another monitor's view holds no read-back buffer, not
// even once resized, while the main view's follows its size.
TEST_F(Views, OnlyTheMainViewHoldsAReadBackBuffer) {
    Scene& scene = glTestApp().scene;
    View& main = glTestApp().views[0];
    resizeView(scene, squarer, squarer.width, squarer.height);
    EXPECT_TRUE(squarer.capture.rgb.empty());
    EXPECT_TRUE(scaled.capture.rgb.empty());
    const int width = main.width, height = main.height;
    resizeView(scene, main, width / 2, height / 2);
    EXPECT_EQ(main.capture.rgb.size(), size_t(width / 2) * size_t(height / 2) * 3);
    resizeView(scene, main, width, height);
    EXPECT_EQ(main.capture.rgb.size(), size_t(width) * size_t(height) * 3);
}
