// autopilot_test.cpp: the autopilot as a pure function of ground, state and clock: what it does
// in a table of situations, that it flies the same flight twice, that its cursor survives the
// wrap, and the take-over rule, alone and as the frame loop's step input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/core/autopilot.h"
#include "app/run.h"
#include "platform/platform.h"
#include "terrain/world.h"

namespace {

constexpr int kWidth = 320, kHeight = 180;

// Landscapes ahead of a camera at the origin looking along -z (yaw 0).
float flatGround(double, double) {
    return 0;
}
float lake(double, double) {
    return -0.1f;
}
// Rises 0.4 a unit from 20 units ahead on.
float slopeAhead(double, double z) {
    return z < -20 ? float(-20 - z) * 0.4f : 0;
}
// A ridge 40 high across the way, 200 units ahead, 120 wide at its foot.
float ridgeAhead(double, double z) {
    const double d = std::fabs(z + 200);
    return d < 60 ? float(40 * (1 - d / 60)) : 0;
}
// A crest under the camera, 60 high and 20 deep, a valley floor at 0 beyond it, and a wall
// 150 high from 230 units on: within the look ahead, beyond where fog leaves ground visible.
float crestValleyWall(double, double z) {
    return z > -20 ? 60.0f : z > -230 ? 0.0f : 150.0f;
}
// A wide valley 80 below, the way the autopilot finds itself after cresting a high ridge.
float deepValley(double, double z) {
    return z > -10 ? 40.0f : -40.0f;
}

Camera cameraAt(double y, float pitch = 0) {
    Camera c = resetCamera(CameraStart{{0, y, 0}, 0, pitch, 0}, {kWidth / 2, kHeight / 2});
    rebuildCameraMatrix(c);
    return c;
}

struct Flown {
    std::vector<Camera> frames; // every 40 ms
    float lowest = 1e9f;        // above the ground, after the first second
};

// The frame loop's order: the steps due, then the once-a-frame clamps.
Flown fly(GroundHeight ground, Camera camera, float seconds, uint32_t seed = 1, int width = kWidth,
          int height = kHeight) {
    Flown flown;
    camera.lastCursor = {width / 2, height / 2}; // on this screen
    AutopilotState pilot = startAutopilot(seed, camera);
    StepClock clock{0, 0};
    const int frames = int(seconds * 25);
    for (int frame = 1; frame <= frames; frame++) {
        for (int steps = cameraStepsDue(clock, uint32_t(frame * 40)); steps > 0; steps--)
            cameraStep(camera, autopilotStep(pilot, ground, camera, width, height));
        clampPitch(camera);
        rebuildCameraMatrix(camera);
        // clampToGround's rule over this landscape.
        const float g = ground(camera.position.x, camera.position.z);
        if (g > camera.position.y - 0.25) camera.position.y = g + 0.25f;
        flown.frames.push_back(camera);
        const float above = float(camera.position.y) - ground(camera.position.x, camera.position.z);
        if (frame > 25) flown.lowest = std::min(flown.lowest, above);
    }
    return flown;
}

class AutopilotTest : public testing::Test {
  protected:
    static World& designedWorld() {
        static World world;
        return world;
    }
    static void SetUpTestSuite() { ASSERT_TRUE(buildWorld(designedWorld(), latticeSeed)); }
};

TEST_F(AutopilotTest, EachSituationGetsItsAnswer) {
    // Each case: the ground, the camera's height, and the way its pitch must go in the first
    // half second (1: climb, -1: sink, 0: hold), with W and Space always held.
    const struct {
        const char* what;
        GroundHeight ground;
        double height;
        int pitchWay;
    } cases[] = {
        {"a slope ahead: climb", slopeAhead, 4, 1},
        {"a ridge taller than the camera: climb early", ridgeAhead, 5, 1},
        {"high over a lake: sink towards it", lake, 40, -1},
        {"flat ground at cruising height: hold", flatGround, 4, 0},
    };
    for (const auto& c : cases) {
        Camera camera = cameraAt(c.height);
        AutopilotState pilot = startAutopilot(7, camera);
        pilot.clearance = pilot.clearanceTarget = 4;
        pilot.nextClearanceChange = 1000000;
        for (int step = 0; step < 40; step++) {
            const CameraInput input = autopilotStep(pilot, c.ground, camera, kWidth, kHeight);
            EXPECT_EQ(input.moveZ, -1.0f) << c.what;
            EXPECT_EQ(input.moveX, 0.0f) << c.what;
            EXPECT_TRUE(input.boost) << c.what;
            cameraStep(camera, input);
        }
        if (c.pitchWay == 0) {
            EXPECT_LE(std::fabs(camera.pitch), 0.5f) << c.what;
        } else {
            EXPECT_GT(camera.pitch * float(c.pitchWay), 3.0f) << c.what << ": " << camera.pitch;
        }
    }
}

// Low over flat ground with the random walk asking for the greatest height: the climb is
// taken where the picture keeps its ground, never at once at the steepest pitch.
TEST_F(AutopilotTest, AGreaterHeightIsClimbedToWithinThePicturesCeiling) {
    Camera camera = cameraAt(3);
    AutopilotState pilot = startAutopilot(7, camera);
    pilot.clearance = pilot.clearanceTarget = autopilot::maxClearance;
    pilot.nextClearanceChange = 1000000;
    float highest = -90;
    for (int step = 0; step < 150; step++) {
        const float ceiling = autopilotViewCeiling(flatGround, camera);
        cameraStep(camera, autopilotStep(pilot, flatGround, camera, kWidth, kHeight));
        EXPECT_LE(camera.pitch, ceiling + 0.5f) << "step " << step;
        highest = std::max(highest, camera.pitch);
    }
    EXPECT_GT(highest, 3.0f) << "it did not climb";
}

// Where the ray through the row a fifth up from the bottom of the picture, at the centre,
// meets the ground: the distance along it, or a large number when it meets none in 400 units.
float groundAlongLowRow(const Camera& c, GroundHeight ground) {
    const float radians = 0.017453292f;
    const float angle = c.pitch - std::atan(std::tan(30 * radians) * 0.6f) / radians;
    const double up = std::sin(angle * radians), along = std::cos(angle * radians);
    for (double t = 0.5; t < 400; t += 0.5) {
        const double x = c.position.x - std::sin(c.yaw * radians) * along * t;
        const double z = c.position.z - std::cos(c.yaw * radians) * along * t;
        if (c.position.y + up * t <= ground(x, z)) return float(t);
    }
    return 1e9f;
}

TEST_F(AutopilotTest, KeepsTheGroundOnTheLowerPartOfEveryFrame) {
    // Pitched up 8 degrees 38 over a crest, with a wall ahead that the look ahead wants to climb
    // for, and pitched up high over a valley: the lowest fifth of the picture soon
    // shows ground near enough for the fog to leave it visible (200 units, where the fog takes
    // nine tenths of it), and keeps showing it: from a second and a half on, the pitch turning
    // at most 25 degrees a second.
    const struct {
        const char* what;
        GroundHeight ground;
        double height;
        float pitch;
    } cases[] = {
        {"over a crest, a wall beyond the fog", crestValleyWall, 98, 8},
        {"high over a deep valley", deepValley, 60, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Flown flown = fly(c.ground, cameraAt(c.height, c.pitch), 4);
        for (size_t frame = 37; frame < flown.frames.size(); frame++) {
            const Camera& camera = flown.frames[frame];
            EXPECT_LE(groundAlongLowRow(camera, c.ground), 200.0f)
                << "frame " << frame + 1 << ": pitch " << camera.pitch << " at height "
                << camera.position.y;
        }
        EXPECT_GE(flown.lowest, 1.0f);
    }
}

TEST_F(AutopilotTest, ClimbsOverARidgeInTimeAndSettlesLowOverALake) {
    // 60 high, the camera at 5: it must start up long before the ridge and pass over it.
    Flown ridge = fly(ridgeAhead, cameraAt(5), 20);
    EXPECT_GE(ridge.lowest, 1.0f) << "it met the ridge";
    float overRidge = 1e9f;
    for (const Camera& c : ridge.frames)
        if (std::fabs(c.position.z + 200) < 5) overRidge = float(c.position.y);
    EXPECT_GT(overRidge, 41.0f) << "it did not clear the crest";
    EXPECT_LT(ridge.frames.back().position.z, -300) << "it did not get past the ridge";

    // From 40 over water it comes down to the height it wants and stays there.
    Flown water = fly(lake, cameraAt(40), 40);
    for (size_t i = water.frames.size() - 250; i < water.frames.size(); i++) {
        const double above = water.frames[i].position.y + 0.1;
        EXPECT_GE(above, autopilot::minClearance - 1.5) << i;
        EXPECT_LE(above, autopilot::maxClearance + 1.5) << i;
    }
}

TEST_F(AutopilotTest, TurnsGentlyAndKeepsToItsHeadingAcrossCursorWraps) {
    // A 12-pixel screen: the cursor wraps every few steps of a turn. The yaw must change no
    // faster than the turn allows at any step, or a wrap leaked into the turn.
    for (int width : {12, kWidth}) {
        Flown f = fly(flatGround, cameraAt(4), 120, 3, width, 12);
        float fastest = 0, widest = 0;
        for (size_t i = 5; i < f.frames.size(); i++) {
            fastest = std::max(fastest, std::fabs(f.frames[i].yaw - f.frames[i - 5].yaw) / 0.2f);
            widest = std::max(widest, std::fabs(f.frames[i].yaw - f.frames[0].yaw));
        }
        EXPECT_LE(fastest, autopilot::maxTurnRate * 1.2f) << width;
        EXPECT_GT(fastest, 1.0f) << width << ": it never turned";
        EXPECT_LE(widest, autopilot::maxHeadingOffset + 10) << width;
        // It keeps going the heading's way: two minutes at a steady speed get far.
        const Vec3d& end = f.frames.back().position;
        EXPECT_LT(end.z, -1500) << width;
        for (const Camera& c : f.frames) {
            EXPECT_GE(c.lastCursor.x, 0);
            EXPECT_LT(c.lastCursor.x, width);
        }
    }
}

TEST_F(AutopilotTest, SameSeedSameFlightAnotherSeedAnother) {
    const Camera start = resetCamera(CameraStart{}, {kWidth / 2, kHeight / 2});
    Flown a = fly(designedWorld(), start, 60, 2323);
    Flown b = fly(designedWorld(), start, 60, 2323);
    Flown c = fly(designedWorld(), start, 60, 99);
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (size_t i = 0; i < a.frames.size(); i++) {
        EXPECT_EQ(a.frames[i].position.x, b.frames[i].position.x) << i;
        EXPECT_EQ(a.frames[i].position.y, b.frames[i].position.y) << i;
        EXPECT_EQ(a.frames[i].position.z, b.frames[i].position.z) << i;
        EXPECT_EQ(a.frames[i].yaw, b.frames[i].yaw) << i;
        EXPECT_EQ(a.frames[i].pitch, b.frames[i].pitch) << i;
    }
    EXPECT_NE(a.frames.back().position.x, c.frames.back().position.x);
    // Over the designed world: never into the ground after the start, never stalling.
    EXPECT_GE(a.lowest, 1.0f);
    for (size_t i = 25; i < a.frames.size(); i++) {
        const Vec3d &p = a.frames[i].position, &q = a.frames[i - 25].position;
        EXPECT_GT(std::hypot(p.x - q.x, p.z - q.z), 10) << i;
        EXPECT_GE(a.frames[i].pitch, autopilot::minPitch - 2) << i;
        EXPECT_LE(a.frames[i].pitch, autopilot::maxPitch + 2) << i;
    }
}

TEST(TakeOver, ATouchTakesOverAtOnceAndIdleHandsBack) {
    // Each row: the tick reading, whether a control was touched, who flies.
    const struct {
        uint32_t ticks;
        bool touched;
        Pilot pilot;
    } rows[] = {
        {0, false, Pilot::autopilotResumes}, // no touch yet: it starts flying
        {12, false, Pilot::autopilot},
        {24, true, Pilot::person}, // a touch: at once
        {36, false, Pilot::person},
        {5000, true, Pilot::person},             // touching again restarts the wait
        {14999, false, Pilot::person},           // 9.999 s idle
        {15000, false, Pilot::autopilotResumes}, // 10 s idle: it flies on from there
        {15012, false, Pilot::autopilot},
        {15024, true, Pilot::person},
        // The tick count wraps past 2^32 while the person rests.
        {4294967290u, true, Pilot::person},
        {4294967295u, false, Pilot::person},
        {9993, false, Pilot::person},
        {9994, false, Pilot::autopilotResumes}, // 6 + 9994 ms later
    };
    TakeOver takeOver;
    for (const auto& r : rows)
        EXPECT_EQ(whoFlies(takeOver, r.touched, r.ticks, 10000), r.pilot) << r.ticks;

    // What counts as a touch: the cursor off where the camera left it, or a camera key.
    const CursorPoint left{100, 50};
    CameraInput still;
    still.cursor = left;
    EXPECT_FALSE(personTouched(still, left));
    CameraInput moved = still;
    moved.cursor.y = 51;
    EXPECT_TRUE(personTouched(moved, left));
    for (int key = 0; key < 3; key++) {
        CameraInput held = still;
        if (key == 0) held.moveX = 1;
        if (key == 1) held.moveZ = -1;
        if (key == 2) held.boost = true;
        EXPECT_TRUE(personTouched(held, left)) << key;
    }
}

TEST_F(AutopilotTest, StepInputHandsOverToThePersonAndBack) {
    // A step's input with --autopilot in a window, the way the frame loop takes it from the
    // frame's input state: the autopilot holds W and moves the cursor; the person presses D;
    // after the idle time it flies on from the camera the person left.
    FrameInput frame;
    frame.state.cursorX = kWidth / 2;
    frame.state.cursorY = kHeight / 2;
    frame.state.screenWidth = kWidth;
    frame.state.screenHeight = kHeight;
    RunPlan plan;
    plan.input.autopilot = true;
    plan.input.personCanTouch = true;
    plan.input.autopilotIdleS = 1;
    Simulation sim;
    sim.world = &designedWorld();
    sim.input = frame;
    Camera& camera = sim.camera;
    camera = resetCamera(CameraStart{}, {kWidth / 2, kHeight / 2});
    std::vector<bool> autopilotSteps;
    for (uint32_t ticks = 12; ticks <= 3000; ticks += 12) {
        sim.log.ticks = ticks;
        frame.state.down[uint8_t(Key::D)] = ticks >= 600 && ticks < 900;
        sim.input.state = frame.state;
        const CameraInput machine = takeStepInput(frame);
        const CameraInput input = takeAutopilotStep(sim, plan, machine);
        moveFrameCursor(frame, input.cursor);
        // The autopilot's input holds W and Space; the person's here holds only D.
        autopilotSteps.push_back(input.moveZ == -1 && input.boost);
        if (ticks >= 600 && ticks < 900) {
            EXPECT_EQ(input.moveX, 1.0f) << ticks;
        }
        if (cameraStep(camera, input)) moveFrameCursor(frame, camera.lastCursor);
        // The cursor is where the autopilot's hand left it: no touch is seen.
        EXPECT_EQ(frame.state.cursorX, camera.lastCursor.x) << ticks;
    }
    auto flying = [&](uint32_t ticks) { return bool(autopilotSteps[ticks / 12 - 1]); };
    EXPECT_TRUE(flying(12));
    EXPECT_TRUE(flying(588));
    EXPECT_FALSE(flying(600)) << "a key takes over at once";
    EXPECT_FALSE(flying(1800)) << "still within a second of the last touch";
    EXPECT_TRUE(flying(1908)) << "a second after the last touch it flies on";
    EXPECT_TRUE(flying(3000));
}

} // namespace
