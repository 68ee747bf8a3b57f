// autopilot.h: a camera operator in code. Each 12 ms step it gives the input a person would:
// the cursor moved a little from where the camera left it, W and Space held. It looks ahead
// along its curving path with the ground height to climb over ridges in time and sink over
// valleys and lakes, and a seeded random walk of its turn and its height keeps the flight
// showing new ground. Pure: no GL, no machine; the take-over rule beside it is pure too.
#pragma once

#include <cstdint>

#include "app/core/camera.h"
#include "terrain/world.h"

// The ground height at world (x, z): a world's terrain in the program, any landscape in tests.
// Converts implicitly from either, so a World or a function passes wherever a ground is asked.
struct GroundHeight {
    const World* world = nullptr;
    float (*landscape)(double x, double z) = nullptr; // read when there is no world

    GroundHeight(const World& w) : world(&w) {}
    GroundHeight(float (*f)(double x, double z)) : landscape(f) {}
    float operator()(double x, double z) const {
        return world ? terrainHeightAt(*world, x, z) : landscape(x, z);
    }
};

struct AutopilotState {
    uint64_t random = 0;
    long step = 0;        // steps flown since it took the camera
    float heading = 0;    // yaw the flight keeps to on the whole, so that it never circles
    float turnRate = 0;   // degrees of yaw a second, positive to the left
    float turnTarget = 0; // what turnRate eases towards
    long nextTurnChange = 0;
    float clearance = 4; // wanted height above the ground ahead
    float clearanceTarget = 4;
    long nextClearanceChange = 0;
    float pendingX = 0, pendingY = 0; // fractions of a pixel not yet moved
};

// The flight's constants, for the tests' bounds too.
namespace autopilot {
inline constexpr float maxTurnRate = 10;      // degrees a second
inline constexpr float maxHeadingOffset = 60; // degrees either side of the heading
inline constexpr float minPitch = -18, maxPitch = 22;
inline constexpr float maxPitchRate = 25; // degrees a second
inline constexpr float minClearance = 2.5f, maxClearance = 16;
inline constexpr float lookAheadStep = 6; // units between samples of the ground ahead
inline constexpr int lookAheadSamples = 40;
inline constexpr float lookAheadSide = 4; // and either side of the path: narrow peaks too
} // namespace autopilot

// Takes the camera from where it is: the flight goes on the way it points.
AutopilotState startAutopilot(uint32_t seed, const Camera& camera);

// The pitch the look ahead asks for now, degrees.
float autopilotWantedPitch(const AutopilotState& state, GroundHeight ground, const Camera& camera);

// One step's input: the cursor moved from camera.lastCursor (stopping at a screen edge, where
// the camera wraps it), W and Space held.
CameraInput autopilotStep(AutopilotState& state, GroundHeight ground, const Camera& camera,
                          int screenWidth, int screenHeight);

// Who flies: a touch (the mouse moved, a camera key held) hands the camera to the person at
// once; idleMs after the last touch the autopilot flies on from where the camera is.
struct TakeOver {
    bool flying = false;  // the autopilot has the camera
    bool touched = false; // a person ever touched a control
    uint32_t lastTouch = 0;
};
enum class Pilot { person, autopilotResumes, autopilot };
Pilot whoFlies(TakeOver& takeOver, bool touched, uint32_t ticks, uint32_t idleMs);

// Whether a machine reading is a person's touch: the cursor is not where the camera left it,
// or a camera key is held.
bool personTouched(const CameraInput& machine, CursorPoint cameraCursor);
