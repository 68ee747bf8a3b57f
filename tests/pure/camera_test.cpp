// camera_test.cpp: the camera step driven by an input state's keys and cursor, the per-frame
// clamps, the
// rebuilt orientation and the grid snap, checked against closed forms worked out in double.
#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/camera.h"
#include "app/core/simulation.h"
#include "terrain/world.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// The camera under test, stepped the way the frame loop steps it: each step reads the frame's
// input state (cursor, screen size, keys), and a wrap moves the state's cursor.
Simulation sim;
Camera& cam = sim.camera;
FrameInput& input = sim.input;
const RunPlan byHand; // the machine's input, no autopilot
int cursorMoves;      // wraps seen since the last restart
int screenWidth = kWidth, screenHeight = kHeight;

void configureScreen(int width, int height) {
    screenWidth = input.state.screenWidth = width;
    screenHeight = input.state.screenHeight = height;
}

void cameraStep() {
    SimulatedFrame frame;
    sim.log.steps.clear();
    cursorMoves += runCameraStep(sim, byHand, frame);
}

// Fresh camera at the start state with the cursor resting at (x, y), no keys held, the
// identity orientation and no key presses left over from an earlier test.
void restart(CameraStart start = {}, int x = kWidth / 2, int y = kHeight / 2) {
    input = {};
    configureScreen(screenWidth, screenHeight);
    input.state.cursorX = x;
    input.state.cursorY = y;
    cursorMoves = 0;
    cam = resetCamera(start, {x, y});
}

void hold(std::initializer_list<Key> keys) {
    for (Key key : keys) input.state.down[int(key)] = true;
}

void release(std::initializer_list<Key> keys) {
    for (Key key : keys) input.state.down[int(key)] = false;
}

// A press already over at the next reading: the new frame's state has it pressed, not down.
void tap(Key key) {
    InputState next = input.state;
    next.pressed[int(key)] = true;
    beginFrameInput(input, next);
}

double length3(const Vec4& v) {
    return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
}

// Yaw change after n steps of a constant cursor delta d (pixels per step, sign as the camera
// sees it): the smoothed turn is 0.05 d (1 - 0.75^k) in step k, summed in closed form.
double turnAfter(double d, int n) {
    return 0.05 * d * (n - 3.0 * (1.0 - std::pow(0.75, n)));
}

class CameraTest : public ::testing::Test {
  protected:
    void SetUp() override {
        configureScreen(kWidth, kHeight);
        restart();
    }
};

TEST_F(CameraTest, ResetTakesTheStartStateAndTheCursor) {
    restart(CameraStart{}, 123, 456);
    // The start values are the ones the landscape's first view was chosen for.
    EXPECT_EQ(cam.position.x, -536.3542f);
    EXPECT_EQ(cam.position.y, 0.55f);
    EXPECT_EQ(cam.position.z, 150.79822f);
    EXPECT_EQ(cam.yaw, 70.0f);
    EXPECT_EQ(cam.pitch, 0.0f);
    EXPECT_EQ(cam.roll, 0.0f);
    EXPECT_EQ(cam.lastCursor.x, 123);
    EXPECT_EQ(cam.lastCursor.y, 456);
    EXPECT_EQ(cam.mouseSmooth.x, 0.0f);
    EXPECT_EQ(cam.velocity.x, 0.0f);
    EXPECT_EQ(cam.velocity.z, 0.0f);

    // A second reset clears what a flight left behind.
    hold({Key::W});
    input.state.cursorX += 40;
    for (int i = 0; i < 5; ++i) cameraStep();
    restart(CameraStart{.position = {1, 2, 3}, .yaw = -10, .pitch = 5, .roll = 2});
    EXPECT_EQ(cam.position.y, 2.0f);
    EXPECT_EQ(cam.yaw, -10.0f);
    EXPECT_EQ(cam.pitch, 5.0f);
    EXPECT_EQ(cam.roll, 2.0f);
    EXPECT_EQ(cam.mouseSmooth.x, 0.0f);
    EXPECT_EQ(cam.velocity.z, 0.0f);
}

TEST_F(CameraTest, WithoutKeysTheCameraGlidesToAStop) {
    restart(CameraStart{.position = {0, 0, 0}, .roll = 10});
    const double v0[3] = {0.2, -0.1, 0.05};
    cam.velocity = {float(v0[0]), float(v0[1]), float(v0[2]), 0};
    double travelled[3] = {0, 0, 0};
    for (int k = 1; k <= 60; ++k) {
        cameraStep();
        const double decay = std::pow(0.95, k);
        const double v[3] = {v0[0] * decay, v0[1] * decay, v0[2] * decay};
        for (int i = 0; i < 3; ++i) travelled[i] += v[i];
        SCOPED_TRACE(k);
        // At most one float rounding per step and quantity: 60 of 7e-9 on velocities below
        // 0.2, of 2.4e-7 on positions below 4 and on roll below 10.
        EXPECT_NEAR(cam.velocity.x, v[0], 5e-7);
        EXPECT_NEAR(cam.velocity.y, v[1], 5e-7);
        EXPECT_NEAR(cam.velocity.z, v[2], 5e-7);
        EXPECT_NEAR(cam.position.x, travelled[0], 3e-5);
        EXPECT_NEAR(cam.position.y, travelled[1], 3e-5);
        EXPECT_NEAR(cam.position.z, travelled[2], 3e-5);
        // No turn: the bank fades by 2 % per step.
        EXPECT_NEAR(cam.roll, 10.0 * std::pow(0.98, k), 3e-5);
    }
    EXPECT_EQ(cam.yaw, 70.0f);

    // The glide ends after v0 * 0.95 / 0.05 = 19 v0; 0.95^400 leaves under 1e-9 of it, and
    // the roundings of 400 additions stay below 3e-4.
    for (int k = 61; k <= 400; ++k) cameraStep();
    EXPECT_NEAR(cam.position.x, 19 * v0[0], 3e-4);
    EXPECT_NEAR(cam.position.y, 19 * v0[1], 3e-4);
    EXPECT_NEAR(cam.position.z, 19 * v0[2], 3e-4);
    EXPECT_LT(length3(cam.velocity), 1e-9);
}

// View-space push of one step from rest, with the identity orientation.
TEST_F(CameraTest, KeysPushAlongTheViewAxesWithTheirOwnLength) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        int sx, sz; // expected sign along x and z
        double speed;
    };
    const Case cases[] = {
        {"none", {}, 0, 0, 1},
        {"W", {Key::W}, 0, -1, 1},
        {"S", {Key::S}, 0, 1, 1},
        {"A", {Key::A}, -1, 0, 1},
        {"D", {Key::D}, 1, 0, 1},
        {"A wins over D", {Key::A, Key::D}, -1, 0, 1},
        {"W wins over S", {Key::W, Key::S}, 0, -1, 1},
        {"W+D", {Key::W, Key::D}, 1, -1, 1},
        {"S+A", {Key::S, Key::A}, -1, 1, 1},
        {"all four", {Key::W, Key::A, Key::S, Key::D}, -1, -1, 1},
        {"W+Space", {Key::W, Key::Space}, 0, -1, 3},
        {"D+S+Space", {Key::D, Key::S, Key::Space}, 1, 1, 3},
        {"Space alone", {Key::Space}, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        for (Key key : c.keys) input.state.down[int(key)] = true;
        cameraStep();
        // One key gives a direction of length 1/sqrt(2), a diagonal sqrt(2/3), none zero.
        const int axes = std::abs(c.sx) + std::abs(c.sz);
        const double length = axes == 0 ? 0 : axes == 1 ? 1 / std::sqrt(2.0) : std::sqrt(2 / 3.0);
        const double per = axes == 0 ? 0 : length / std::sqrt(double(axes));
        const double push = 0.006 * c.speed;
        // A handful of float roundings (6e-8 relative each) on values below 0.011.
        EXPECT_NEAR(cam.velocity.x, push * per * c.sx, 1e-8);
        EXPECT_EQ(cam.velocity.y, 0.0f);
        EXPECT_NEAR(cam.velocity.z, push * per * c.sz, 1e-8);
        EXPECT_EQ(cam.velocity.w, 0.0f);
        EXPECT_NEAR(length3(cam.velocity), push * length, 1e-8);
        EXPECT_EQ(cam.speedFactor, float(c.speed));
    }
}

TEST_F(CameraTest, ATapCountsOnceAndTheLosingKeyIsNotPolled) {
    // A press that is over before the step still pushes once, and only once.
    tap(Key::W);
    cameraStep();
    const float afterTap = cam.velocity.z;
    EXPECT_LT(afterTap, 0.0f);
    cameraStep();
    EXPECT_NEAR(cam.velocity.z, afterTap * 0.95, 1e-9);

    // With A held, D is never asked for, so its tap is still pending once A is up.
    restart();
    hold({Key::A});
    tap(Key::D);
    cameraStep();
    EXPECT_LT(cam.velocity.x, 0.0f);
    release({Key::A});
    cam.velocity = {};
    cameraStep();
    EXPECT_GT(cam.velocity.x, 0.0f);
}

TEST_F(CameraTest, HeldKeysSettleAtTwelveHundredthsTimesTheDirectionLength) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        double expected; // 0.12 x speedFactor x |m| units per step
    };
    const Case cases[] = {
        {"W", {Key::W}, 0.12 / std::sqrt(2.0)},
        {"W+Space", {Key::W, Key::Space}, 0.36 / std::sqrt(2.0)},
        {"W+D", {Key::W, Key::D}, 0.12 * std::sqrt(2 / 3.0)},
        {"A+S+Space", {Key::A, Key::S, Key::Space}, 0.36 * std::sqrt(2 / 3.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart(CameraStart{.position = {0, 0, 0}});
        for (Key key : c.keys) input.state.down[int(key)] = true;
        // 0.95^600 is below 1e-13: the transient is gone.
        for (int i = 0; i < 600; ++i) cameraStep();
        const Vec3d before = cam.position;
        cameraStep();
        const double dx = cam.position.x - before.x;
        const double dz = cam.position.z - before.z;
        // The float fixed point of v = a + 0.95 v sits within ~20 roundings of the true one.
        EXPECT_NEAR(length3(cam.velocity), c.expected, 2e-5 * c.expected);
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), c.expected, 1e-4);
    }
}

TEST_F(CameraTest, MouseTurnsWithSmoothing) {
    struct Case {
        const char* name;
        int pixelsX, pixelsY; // cursor motion per step; right and down are positive
        int steps;
    };
    const Case cases[] = {
        {"right", 8, 0, 40},         {"left", -5, 0, 25},        {"down", 0, 6, 30},
        {"up and left", -3, -4, 50}, {"one step only", 7, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart(CameraStart{.yaw = 0});
        for (int i = 0; i < c.steps; ++i) {
            input.state.cursorX += c.pixelsX;
            input.state.cursorY += c.pixelsY;
            cameraStep();
        }
        // Moving right or down lowers yaw or pitch. Angles below 16 degrees round by at most
        // 1e-6 per step, 50 steps.
        EXPECT_NEAR(cam.yaw, turnAfter(-c.pixelsX, c.steps), 1e-4);
        EXPECT_NEAR(cam.pitch, turnAfter(-c.pixelsY, c.steps), 1e-4);
        EXPECT_EQ(cursorMoves, 0);
    }
}

TEST_F(CameraTest, OnePixelTurnsFiveHundredthsOfADegreeInAll) {
    restart(CameraStart{.yaw = 0});
    input.state.cursorX -= 10;
    input.state.cursorY += 4;
    cameraStep();
    EXPECT_NEAR(cam.yaw, 10 * 0.05 * 0.25, 1e-7);
    for (int i = 0; i < 100; ++i) cameraStep();
    // 0.75^100 of the turn is still owed: nothing measurable. Angles below 0.5 degrees
    // round by 3e-8 per step.
    EXPECT_NEAR(cam.yaw, 10 * 0.05, 1e-5);
    EXPECT_NEAR(cam.pitch, -4 * 0.05, 1e-5);
}

TEST_F(CameraTest, YawIsNeverWrapped) {
    restart(CameraStart{.yaw = 355});
    for (int i = 0; i < 60; ++i) {
        input.state.cursorX -= 10;
        cameraStep();
    }
    // Float sums near 380 degrees round by up to 1.5e-5 per step, 60 steps.
    EXPECT_NEAR(cam.yaw, 355 + turnAfter(10, 60), 1e-3);
    EXPECT_GT(cam.yaw, 360.0f);
}

TEST_F(CameraTest, TurningBanks) {
    // A steady right turn needs room: a screen wide enough that the cursor never wraps.
    configureScreen(100000, kHeight);
    restart(CameraStart{.yaw = 0}, 1000, kHeight / 2);
    input.state.cursorX += 4;
    cameraStep();
    // Right turn: yaw falls by 4 x 0.0125, roll rises by a fifth of that, less 2 %.
    EXPECT_NEAR(cam.roll, 0.98 * 0.2 * 4 * 0.0125, 1e-8);
    EXPECT_GT(cam.roll, 0.0f);

    for (int i = 1; i < 600; ++i) {
        input.state.cursorX += 4;
        cameraStep();
    }
    // Yaw now falls 0.2 degrees per step; roll settles at -9.8 x (-0.2). 0.98^600 is 6e-6;
    // yaw below 120 rounds by 4e-6 per step, of which roll keeps 0.2 / 0.02 times at most.
    EXPECT_NEAR(cam.roll, 1.96, 1e-4);

    // The mirror turn banks the other way.
    restart(CameraStart{.yaw = 0}, 50000, kHeight / 2);
    for (int i = 0; i < 600; ++i) {
        input.state.cursorX -= 4;
        cameraStep();
    }
    EXPECT_NEAR(cam.roll, -1.96, 1e-4);
}

TEST_F(CameraTest, CursorWrapsAtTheScreenEdgesWithOneMove) {
    struct Case {
        const char* name;
        int x, y;   // cursor position read in the step
        int wx, wy; // where it is put
        int moves;  // setCursorPosition calls
    };
    const Case cases[] = {
        {"left edge", 0, 540, kWidth - 1, 540, 1},
        {"right edge", kWidth - 1, 300, 0, 300, 1},
        {"top edge", 700, 0, 700, kHeight - 1, 1},
        {"bottom edge", 700, kHeight - 1, 700, 0, 1},
        {"top left corner", 0, 0, kWidth - 1, kHeight - 1, 1},
        {"bottom right corner", kWidth - 1, kHeight - 1, 0, 0, 1},
        {"bottom left corner", 0, kHeight - 1, kWidth - 1, 0, 1},
        {"one pixel inside", 1, kHeight - 2, 1, kHeight - 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resting on the edge: the read itself gives no delta.
        restart(CameraStart{}, c.x, c.y);
        cameraStep();
        EXPECT_EQ(cam.lastCursor.x, c.wx);
        EXPECT_EQ(cam.lastCursor.y, c.wy);
        EXPECT_EQ(cursorMoves, c.moves);
        if (c.moves > 0) {
            EXPECT_EQ(input.state.cursorX, c.wx);
            EXPECT_EQ(input.state.cursorY, c.wy);
        }

        // The cursor now rests where it was put: the jump turns nothing. That spot is the
        // opposite edge, so a cursor left there is sent back again, still without a turn.
        input.state.cursorX = c.wx;
        input.state.cursorY = c.wy;
        cameraStep();
        EXPECT_EQ(cam.yaw, 70.0f);
        EXPECT_EQ(cam.pitch, 0.0f);
        EXPECT_EQ(cam.mouseSmooth.x, 0.0f);
        EXPECT_EQ(cam.mouseSmooth.y, 0.0f);
        EXPECT_EQ(cam.lastCursor.x, c.x);
        EXPECT_EQ(cam.lastCursor.y, c.y);
        EXPECT_EQ(cursorMoves, 2 * c.moves);
    }
}

TEST_F(CameraTest, ReachingTheEdgeTurnsButTheJumpDoesNot) {
    restart(CameraStart{.yaw = 0}, 6, 500);
    input.state.cursorX = 0; // six pixels left
    cameraStep();
    EXPECT_EQ(cam.lastCursor.x, kWidth - 1);
    EXPECT_NEAR(cam.yaw, 6 * 0.0125, 1e-7);
    cameraStep(); // cursor still where the wrap put it
    // Only the smoothing's remainder of the six pixels: 0.75 of the first step's turn. A
    // jump of 1919 pixels would have turned by 24 degrees.
    EXPECT_NEAR(cam.yaw, 6 * 0.0125 * 1.75, 1e-7);
}

TEST_F(CameraTest, ScreenSizeIsReadEveryStep) {
    restart(CameraStart{}, 1023, 767);
    configureScreen(1024, 768);
    cameraStep();
    EXPECT_EQ(cam.lastCursor.x, 0);
    EXPECT_EQ(cam.lastCursor.y, 0);
    EXPECT_EQ(cursorMoves, 1);
}

TEST_F(CameraTest, FirstFrameFliesAlongWorldMinusZThenTheRotationApplies) {
    hold({Key::W});
    const Vec3d start = cam.position;
    const double push = 0.006 / std::sqrt(2.0);
    double z = start.z;
    for (int k = 1; k <= 5; ++k) {
        cameraStep();
        z -= push * (1 - std::pow(0.95, k)) / 0.05;
    }
    // Identity orientation despite yaw 70: x and y never move.
    EXPECT_EQ(cam.position.x, start.x);
    EXPECT_EQ(cam.position.y, start.y);
    EXPECT_EQ(cam.velocity.x, 0.0f);
    // The float velocity's roundings, five steps of them.
    EXPECT_NEAR(cam.position.z, z, 5e-6);

    // Next frame: the view has turned 70 degrees toward world -x.
    rebuildCameraMatrix(cam);
    const Vec4 before = cam.velocity;
    cameraStep();
    const double forward[3] = {-std::sin(70 * kDegree), 0, -std::cos(70 * kDegree)};
    // Matrix entries carry float rounding (~1e-7 relative) on pushes of 0.004.
    EXPECT_NEAR(cam.velocity.x, 0.95 * before.x + push * forward[0], 1e-8);
    EXPECT_NEAR(cam.velocity.y, 0.95 * before.y + push * forward[1], 1e-8);
    EXPECT_NEAR(cam.velocity.z, 0.95 * before.z + push * forward[2], 1e-8);
}

// Rows of a double rotation by the right-hand rule, degrees about x, y or z.
struct Rot {
    double m[3][3];
};

Rot rotation(int axis, double degrees) {
    const double c = std::cos(degrees * kDegree), s = std::sin(degrees * kDegree);
    Rot r{};
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    r.m[axis][axis] = 1;
    r.m[a][a] = c;
    r.m[a][b] = -s;
    r.m[b][a] = s;
    r.m[b][b] = c;
    return r;
}

Rot product(const Rot& p, const Rot& q) {
    Rot out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) out.m[i][j] += p.m[i][k] * q.m[k][j];
    return out;
}

TEST_F(CameraTest, OrientationIsRollTimesPitchTimesYaw) {
    struct Case {
        float yaw, pitch, roll;
    };
    const Case cases[] = {{0, 0, 0},  {70, 0, 0},      {30, 45, 0},
                          {0, 0, 30}, {-120, -60, 25}, {400, 89, -10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yaw << " " << c.pitch << " " << c.roll);
        cam.yaw = c.yaw;
        cam.pitch = c.pitch;
        cam.roll = c.roll;
        cam.rotation = mat4Diagonal(2.0); // whatever was there before must not matter
        rebuildCameraMatrix(cam);
        const Rot expected =
            product(product(rotation(2, c.roll), rotation(0, -c.pitch)), rotation(1, -c.yaw));
        // Three products of float rotations, entries at most 1: 2e-6 covers the roundings
        // and the float degree factor at 400 degrees.
        for (int col = 0; col < 4; ++col) {
            for (int row = 0; row < 4; ++row) {
                const double want = row < 3 && col < 3 ? expected.m[row][col] : row == col;
                EXPECT_NEAR(cam.rotation[4 * col + row], want, 2e-6) << row << "," << col;
            }
        }
    }

    // The meaning of the angles: yaw 90 looks along world -x, pitch 30 looks up, a positive
    // roll dips the camera's right side.
    cam.yaw = 90;
    cam.pitch = 0;
    cam.roll = 0;
    rebuildCameraMatrix(cam);
    Vec4 forward = cameraToWorld(cam.rotation, {0, 0, -1, 0});
    EXPECT_NEAR(forward.x, -1, 1e-6);
    EXPECT_NEAR(forward.z, 0, 1e-6);
    cam.yaw = 0;
    cam.pitch = 30;
    rebuildCameraMatrix(cam);
    forward = cameraToWorld(cam.rotation, {0, 0, -1, 0});
    EXPECT_NEAR(forward.y, 0.5, 1e-6);
    cam.pitch = 0;
    cam.roll = 30;
    rebuildCameraMatrix(cam);
    const Vec4 right = cameraToWorld(cam.rotation, {1, 0, 0, 0});
    EXPECT_NEAR(right.y, -0.5, 1e-6);
}

TEST_F(CameraTest, PitchIsClampedOnlyBeyondEightyNine) {
    const struct {
        float in, out;
    } cases[] = {
        {89, 89},      {-89, -89},      {89.5f, 89},        {-89.5f, -89},
        {89.001f, 89}, {-89.001f, -89}, {88.99f, 88.99f},   {0, 0},
        {1000, 89},    {-360, -89},     {-88.99f, -88.99f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        cam.pitch = c.in;
        clampPitch(cam);
        EXPECT_EQ(cam.pitch, c.out);
    }

    // Within a frame's steps the pitch may pass the limit; only the frame end clamps it.
    restart(CameraStart{.pitch = 88.9f});
    input.state.cursorY -= 100;
    cameraStep();
    EXPECT_NEAR(cam.pitch, 88.9 + 100 * 0.0125, 1e-4);
    clampPitch(cam);
    EXPECT_EQ(cam.pitch, 89.0f);
}

// The designed world, built once for the file.
const World& designedWorld() {
    static World world;
    static const bool built = buildWorld(world, latticeSeed);
    EXPECT_TRUE(built);
    return world;
}

// A world of one lattice value everywhere: the same height formula over a made-up table.
void levelLattice(World& world, float value) {
    ASSERT_TRUE(buildWorld(world, latticeSeed));
    for (int cell = 0; cell < latticeSize * latticeSize; cell++)
        world.NoiseLattice[cell] = {value, value, value, value};
}

float groundBelowCamera(const World& world) {
    return terrainHeightAt(world, cam.position.x, cam.position.z);
}

TEST_F(CameraTest, GroundClampLiftsAndCapsButKeepsTheVelocity) {
    const World& world = designedWorld();
    const float h = groundBelowCamera(world);
    // Ground well below 999.75 here, so the cap is reachable.
    ASSERT_LT(h, 100.0f);
    const struct {
        const char* name;
        float y, expected;
    } cases[] = {
        {"deep below", h - 3, h + 0.25f},      {"less than 0.25 above", h + 0.1f, h + 0.25f},
        {"comfortably above", h + 1, h + 1},   {"at the cap", 1000, 1000},
        {"just above the cap", 1000.5f, 1000}, {"far above", 5000, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec3d start = cam.position;
        cam.position.y = c.y;
        cam.velocity = {0.01f, -0.3f, 0.02f, 0};
        clampToGround(cam, world);
        EXPECT_EQ(cam.position.y, c.expected);
        EXPECT_EQ(cam.position.x, start.x);
        EXPECT_EQ(cam.position.z, start.z);
        // The downward speed survives: next frame the camera meets the ground again.
        EXPECT_EQ(cam.velocity.y, -0.3f);
        EXPECT_EQ(cam.velocity.x, 0.01f);
        cam.position = start;
    }
}

TEST_F(CameraTest, GroundAboveTheCapWinsOverTheCap) {
    // A lattice of tens puts the ground near 15,900: the ground rule applies above 1000.
    World high;
    levelLattice(high, 10.0f);
    const float h = groundBelowCamera(high);
    ASSERT_GT(h, 1000.0f);
    for (float y : {1200.0f, h + 0.1f, h - 50}) {
        SCOPED_TRACE(y);
        cam.position.y = y;
        clampToGround(cam, high);
        EXPECT_EQ(cam.position.y, h + 0.25f);
    }
}

TEST_F(CameraTest, HeightThatIsNotANumberLiftsNothing) {
    World broken;
    levelLattice(broken, std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(std::isnan(groundBelowCamera(broken)));
    cam.position.y = -40;
    clampToGround(cam, broken);
    EXPECT_EQ(cam.position.y, -40.0f);
    cam.position.y = 1300;
    clampToGround(cam, broken);
    EXPECT_EQ(cam.position.y, 1000.0f);
}

TEST(CameraSnap, GridOriginAndRemainderGiveThePositionBack) {
    const Vec3d cases[] = {
        {3.0, 7.0, -1.0},  // odd whole numbers: a remainder of one full unit
        {4.0, -2.5, -6.0}, // on the grid: no remainder
        {0.75, 0, -0.75},  // inside the first cell on either side of zero
        {1999.9, 300, -1234.5},
        // Far out, where a float would hold neither the origin nor the remainder.
        {1.0e7 + 0.37, 12, -1.0e7 - 1.29},
        {maxCameraCoordinate - 0.3, 999, -maxCameraCoordinate + 1.7},
        {maxCameraCoordinate, 0.5, -maxCameraCoordinate},
    };
    for (const Vec3d& pos : cases) {
        SCOPED_TRACE(testing::Message() << std::fixed << pos.x << " " << pos.y << " " << pos.z);
        Vec3d whole;
        Vec3 frac;
        snapCameraToGrid(pos, 2.0, &whole, &frac);
        // Truncation toward zero to even numbers, and the rest as a double difference, which
        // is exact for values this close (Sterbenz), rounded once to float.
        const double ix = 2 * std::trunc(pos.x / 2.0), iz = 2 * std::trunc(pos.z / 2.0);
        EXPECT_EQ(whole.x, ix);
        EXPECT_EQ(whole.y, 0.0);
        EXPECT_EQ(whole.z, iz);
        EXPECT_EQ(frac.x, float(ix - pos.x));
        EXPECT_EQ(frac.y, float(-pos.y));
        EXPECT_EQ(frac.z, float(iz - pos.z));
    }

    // The start position, with the values worked out by hand.
    Vec3d whole;
    Vec3 frac;
    snapCameraToGrid({-536.3542f, 0.55f, 150.79822f}, 2.0, &whole, &frac);
    EXPECT_EQ(whole.x, -536.0f);
    EXPECT_EQ(whole.y, 0.0f);
    EXPECT_EQ(whole.z, 150.0f);
    EXPECT_EQ(frac.x, float(-536.0 + double(536.3542f)));
    EXPECT_EQ(frac.y, -0.55f);
    EXPECT_EQ(frac.z, float(150.0 - double(150.79822f)));
}

TEST_F(CameraTest, FarOutTheCameraMovesByTheSameStepsAsNearTheStart) {
    // Ten million units out a float's step is 1; in double the same flight (keys, turn and
    // glide) moves the camera by the same amounts, step for step, as at the start.
    const Vec3d nearStart{-536.3542, 0.55, 150.79822};
    const Vec3d farStart{1.0e7 + 0.3, 0.55, -1.0e7 - 0.7};
    std::vector<Vec3d> nearSteps, farSteps;
    for (int run = 0; run < 2; ++run) {
        restart(CameraStart{.position = run == 0 ? nearStart : farStart});
        hold({Key::W, Key::D});
        std::vector<Vec3d>& steps = run == 0 ? nearSteps : farSteps;
        for (int k = 0; k < 2000; ++k) {
            if (k == 1000) release({Key::W, Key::D}); // the glide to a stop
            input.state.cursorX += k < 300 ? 2 : 0;   // a turn while flying
            const Vec3d before = cam.position;
            cameraStep();
            if (k % 50 == 49) rebuildCameraMatrix(cam); // a frame now and then
            steps.push_back(
                {cam.position.x - before.x, cam.position.y - before.y, cam.position.z - before.z});
        }
    }
    ASSERT_EQ(nearSteps.size(), farSteps.size());
    double travelled = 0;
    for (size_t k = 0; k < nearSteps.size(); ++k) {
        SCOPED_TRACE(k);
        // Each step rounds the position once: 1e7 carries 2e-9 of it, twice over.
        ASSERT_NEAR(farSteps[k].x, nearSteps[k].x, 4e-9);
        ASSERT_NEAR(farSteps[k].y, nearSteps[k].y, 4e-9);
        ASSERT_NEAR(farSteps[k].z, nearSteps[k].z, 4e-9);
        travelled += std::hypot(nearSteps[k].x, nearSteps[k].z);
    }
    // The flight went somewhere, and its last steps were far below a float's step out there.
    EXPECT_GT(travelled, 50.0);
    const Vec3d last = nearSteps[nearSteps.size() - 1];
    EXPECT_LT(std::hypot(last.x, last.z), 0.01);
}

TEST_F(CameraTest, TheFlightStopsAtTheBoundary) {
    // Heading along +x and -z towards the corner of the supported square: the camera stops
    // exactly on both edges, keeps its velocity, and flies back inwards at once.
    restart(CameraStart{.position = {maxCameraCoordinate - 1.0, 5, -maxCameraCoordinate + 1.0},
                        .yaw = 0});
    cam.velocity = {0.3f, 0.0f, -0.3f, 0};
    for (int k = 0; k < 20; ++k) cameraStep();
    EXPECT_EQ(cam.position.x, maxCameraCoordinate);
    EXPECT_EQ(cam.position.z, -maxCameraCoordinate);
    EXPECT_GT(cam.velocity.x, 0.0f);
    cam.velocity = {-0.3f, 0.0f, 0.3f, 0};
    cameraStep();
    EXPECT_LT(cam.position.x, maxCameraCoordinate);
    EXPECT_GT(cam.position.z, -maxCameraCoordinate);
}

} // namespace
