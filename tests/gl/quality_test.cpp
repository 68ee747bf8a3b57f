// quality_test.cpp: the quality levels below the designed picture, drawn on the headless
// context and compared pixel by pixel with the exact CPU evaluation of each level's formulas,
// near the start and far out; and the designed picture unchanged by them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/run.h"
#include "render/core/quality.h"
#include "terrain/world.h"
#include "tests/gl/gl_test_context.h"
#include "tests/reference/shading_reference.h"

namespace {

constexpr int W = glTestWidth;
constexpr int H = glTestHeight;
using reference::V3;

// Per level, in 1/255 steps per channel, against the exact evaluation of the level's own
// formulas. The designed level keeps the picture tests' bound (3.5: float rounding, and normals
// from float heights 0.001 units apart). The lower levels round the same way, and their first-
// order neighbours come from float slopes and curvatures where the exact form takes double
// differences; measured worst 1.1 for each, near the start and a billion units out, against
// 1.6 for the designed level here: 2.5 leaves room for another driver's rounding, while a
// level drawn with the designed formulas misses by 36 to 96.
constexpr float levelTolerance[qualityLevels] = {3.5f, 2.5f, 2.5f, 2.5f};
constexpr float skyTolerance = 2.0f; // the picture tests' bound for the sky

struct Frame {
    std::vector<float> positions;
    std::vector<unsigned char> colours;
    reference::V2 gridOrigin;
    V3 camera;
    Mat4 rotation;
    float time;

    const float* position(int x, int y) const { return &positions[(size_t(y) * W + x) * 4]; }
    const unsigned char* colour(int x, int y) const { return &colours[(size_t(y) * W + x) * 4]; }
    bool covered(int x, int y) const { return position(x, y)[3] > 0.0f; }
    V3 world(int x, int y) const {
        const float* p = position(x, y);
        return {gridOrigin.x + p[0], p[1], gridOrigin.y + p[2]};
    }
};

Frame renderAt(int level, Vec3d position, float yaw, float pitch, uint32_t ticks = 0) {
    setQuality(glTestApp().scene, level);
    const FrameView drawn = drawFrameFrom(position, yaw, pitch, 0, ticks);
    setQuality(glTestApp().scene, designedQuality);
    Frame f;
    f.positions = readPositions();
    f.colours = readColours();
    f.gridOrigin = {drawn.cameraInt.x, drawn.cameraInt.z};
    f.camera = {drawn.cameraPos.x, drawn.cameraPos.y, drawn.cameraPos.z};
    f.rotation = drawn.cameraMatrix;
    f.time = float(double(int32_t(ticks)) * 0.003);
    return f;
}

struct Compared {
    int terrain = 0, sky = 0, land = 0;
};

// Every pixel of the frame against the level's exact colour. Pixels whose reference normal
// lies within 0.005 of a material's step in nor.y (0.4, 0.6, 0.8) are skipped, as in the
// picture tests: there a rounding decides between two materials.
Compared expectLevelMatches(const Frame& f, int level) {
    Compared n;
    int failures = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            float e;
            if (f.covered(x, y)) {
                const V3 pos = f.world(x, y);
                if (pos.y > -0.8f) {
                    const V3 nor = referenceTerrainNormal(pos, f.camera, W, level);
                    const double nearest =
                        std::min({std::fabs(nor.y - 0.4f), std::fabs(nor.y - 0.6f),
                                  std::fabs(nor.y - 0.8f)});
                    if (nearest < 0.005f) continue;
                    n.land++;
                }
                n.terrain++;
                e = referenceColourError(f.colour(x, y),
                                         referenceTerrainColour(pos, f.camera, f.time, W, level));
                if (e > levelTolerance[level] && ++failures <= 5)
                    ADD_FAILURE() << qualityName(level) << ": pixel (" << x << ", " << y << ") at ("
                                  << pos.x << ", " << pos.y << ", " << pos.z << ") off by " << e
                                  << "/255";
            } else {
                const V3 r = referenceViewRay(x + 0.5, y + 0.5, W, H, f.rotation);
                if (std::fabs(r.y - 0.05f) < 1e-4f) continue; // the clouds' step
                n.sky++;
                e = referenceColourError(f.colour(x, y), referenceSkyColour(r, f.camera, level));
                if (e > skyTolerance && ++failures <= 5)
                    ADD_FAILURE() << qualityName(level) << ": sky pixel (" << x << ", " << y
                                  << ") off by " << e << "/255";
            }
        }
    }
    EXPECT_EQ(failures, 0);
    return n;
}

class QualityTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        App& app = glTestApp();
        reference::quantiseLattice(app.world);
        ASSERT_TRUE(buildQualityPrograms(app.scene, designedQuality + 1, lowestQuality));
        setQuality(app.scene, designedQuality);
        setVariantUniforms(app.scene, app.views[0]);
    }
};

struct Shot {
    Vec3d position;
    float yaw, pitch;
    uint32_t ticks;
};

} // namespace

// Each level draws what its formulas say (the designed one too, for comparison), at the start, over
// a peak, over a lake with its glint an hour in, and a billion units out, where every lookup must
// still be exact.
TEST_F(QualityTest, EachLevelMatchesItsExactEvaluation) {
    const CameraStart start;
    std::vector<Shot> views = {
        {start.position, start.yaw, start.pitch, 0},
        {{-440.0, 25.0, 98.0}, -90.0f, -12.0f, 0},
        {{-782.0, 6.0, 134.0}, -45.0f, -35.26f, 3600000},
        {{start.position.x, 3.0, start.position.z}, 0.0f, -89.0f, 0}, // the finest octaves
    };
    const double far = 1e9;
    const double x = start.position.x + 0.8 * far, z = start.position.z + 0.6 * far;
    const double ground = std::max(double(terrainHeightAt(glTestApp().world, x, z)), 0.0);
    views.push_back({{x, ground + 25.0, z}, 70.0f, -20.0f, 0});
    views.push_back({{x, ground + 3.0, z}, 0.0f, -89.0f, 0});
    for (int level = designedQuality; level <= lowestQuality; level++) {
        for (const Shot& v : views) {
            SCOPED_TRACE(testing::Message()
                         << qualityName(level) << ", camera at (" << std::fixed << v.position.x
                         << ", " << v.position.y << ", " << v.position.z << ")");
            const Compared n =
                expectLevelMatches(renderAt(level, v.position, v.yaw, v.pitch, v.ticks), level);
            EXPECT_GT(n.terrain + n.sky, W * H * 9 / 10);
            EXPECT_GT(n.land, W * H / 20);
        }
    }
}

// The levels are other programs, not other state: a designed frame drawn after every level has
// been used is the same to the byte as one drawn before, and each level's frame differs from
// it (a level that changed nothing would pass the comparison above for the wrong reason).
TEST_F(QualityTest, TheDesignedPictureIsUntouchedByTheLevels) {
    const CameraStart start;
    const Frame before = renderAt(designedQuality, start.position, start.yaw, start.pitch);
    for (int level = designedQuality + 1; level <= lowestQuality; level++) {
        const Frame f = renderAt(level, start.position, start.yaw, start.pitch);
        int differing = 0;
        for (size_t i = 0; i < f.colours.size(); i++)
            differing += f.colours[i] != before.colours[i];
        EXPECT_GT(differing, 0) << qualityName(level);
        EXPECT_EQ(f.positions, before.positions) << qualityName(level); // the same geometry
    }
    const Frame after = renderAt(designedQuality, start.position, start.yaw, start.pitch);
    EXPECT_EQ(after.colours, before.colours);
}
