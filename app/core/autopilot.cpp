// autopilot.cpp: the look ahead, the random walk of turn and height, and the hand's cursor.
#include "app/core/autopilot.h"

#include <algorithm>
#include <cmath>

using namespace autopilot;

namespace {

constexpr float stepSeconds = 0.012f;
constexpr float degreesPerPixel = 0.05f; // a pixel a step turns this much once smoothed
constexpr float cruiseSpeed = 30;        // units a second with W and Space held
constexpr float turnEase = 3;            // degrees a second, each second: no jerks
constexpr float clearanceEase = 0.5f;    // units a second
constexpr float radians = 0.017453292f;
constexpr float imminentDistance = 30; // units: a second's flight
constexpr float imminentClearance = 5; // a little over the height the flight starts out wanting

// splitmix64: a small generator whose sequence is the same everywhere.
uint64_t nextRandom(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

float uniform(uint64_t& state, float low, float high) {
    return low + (high - low) * float(nextRandom(state) >> 40) * (1.0f / 16777216.0f);
}

long stepsIn(float seconds) {
    return long(seconds / stepSeconds);
}

float towards(float value, float target, float most) {
    return value + std::clamp(target - value, -most, most);
}

float groundAlong(GroundHeight ground, const Camera& camera, float yaw, float distance) {
    const double x = camera.position.x - double(std::sin(yaw * radians) * distance);
    const double z = camera.position.z - double(std::cos(yaw * radians) * distance);
    return ground(x, z);
}

// Moves the cursor by the whole pixels of *pending, stopping at the screen's edge: the camera
// wraps the cursor there, and what did not fit stays pending for the next step.
int32_t moveCursor(int32_t from, float* pending, int size) {
    const int32_t last = std::max(size - 1, 0);
    int32_t pixels = int32_t(*pending);
    // Left resting on an edge the camera would wrap it again, to the other side, and the turn
    // would stall there and then jump: step off it, the pending fraction makes up for it.
    if (pixels == 0 && last > 1 && (from == 0 || from == last)) pixels = from == 0 ? -1 : 1;
    const int32_t to = std::clamp(from - pixels, 0, last);
    *pending -= float(from - to);
    return to;
}

} // namespace

AutopilotState startAutopilot(uint32_t seed, const Camera& camera) {
    AutopilotState state;
    state.random = 0x5eed0000ull ^ (uint64_t(seed) << 20) ^ uint64_t(seed);
    state.heading = camera.yaw;
    return state;
}

float autopilotViewCeiling(GroundHeight ground, const Camera& camera) {
    // The row's angle below the view's centre, and the least depression that meets the ground
    // at some distance ahead, along the arc the camera turns on.
    const float rowBelow =
        std::atan(std::tan(halfViewDegrees * radians) * (1 - 2 * groundShare)) / radians;
    const float yawRate = camera.mouseSmooth.x / stepSeconds;
    float least = 90;
    for (int i = 1; float(i) * lookAheadStep <= groundVisible; i++) {
        const float distance = lookAheadStep * float(i);
        const float yaw = camera.yaw + yawRate * distance / cruiseSpeed;
        const float below = float(camera.position.y) - groundAlong(ground, camera, yaw, distance);
        least = std::min(least, std::atan2(below, distance) / radians);
    }
    return rowBelow - least - groundSpareDegrees;
}

float autopilotWantedPitch(const AutopilotState& state, GroundHeight ground, const Camera& camera) {
    // The steepest climb any place ahead asks for, along the arc the camera turns on now; a
    // place farther off asks less, so ridges are met early and valleys entered gently.
    const float yawRate = camera.mouseSmooth.x / stepSeconds;
    float near = -90, far = -90; // what ground within imminentDistance asks, and ground beyond
    for (int i = 1; i <= lookAheadSamples; i++) {
        const float distance = lookAheadStep * float(i);
        const float yaw = camera.yaw + yawRate * distance / cruiseSpeed;
        const float side = std::atan2(lookAheadSide, distance) / radians;
        const float highest = std::max({groundAlong(ground, camera, yaw, distance),
                                        groundAlong(ground, camera, yaw + side, distance),
                                        groundAlong(ground, camera, yaw - side, distance)});
        // Ground about to be met is climbed over at no more than imminentClearance: the
        // greater heights the random walk wants are reached over ground farther off, where the
        // picture allows.
        const bool imminent = distance <= imminentDistance;
        const float clearance =
            imminent ? std::min(state.clearance, imminentClearance) : state.clearance;
        const float need = highest + clearance - float(camera.position.y);
        float& wanted = imminent ? near : far;
        wanted = std::max(wanted, std::atan2(need, distance + 8) / radians);
    }
    // Ground ahead is climbed for a little later rather than the picture lose its ground; only
    // ground about to be met is climbed for at once, whatever the picture shows.
    const float wanted = std::max(near, std::min(far, autopilotViewCeiling(ground, camera)));
    return std::clamp(wanted, minPitch, maxPitch);
}

CameraInput autopilotStep(AutopilotState& state, GroundHeight ground, const Camera& camera,
                          int screenWidth, int screenHeight) {
    AutopilotState& s = state;
    // A new turn and a new height now and then: the random walk that shows new ground.
    if (s.step >= s.nextTurnChange) {
        s.turnTarget = uniform(s.random, -maxTurnRate, maxTurnRate);
        s.nextTurnChange = s.step + stepsIn(uniform(s.random, 3, 9));
    }
    if (s.step >= s.nextClearanceChange) {
        s.clearanceTarget = uniform(s.random, minClearance, maxClearance);
        s.nextClearanceChange = s.step + stepsIn(uniform(s.random, 10, 25));
    }
    // Within maxHeadingOffset of the heading: the flight always gains ground that way.
    const float offset = camera.yaw - s.heading;
    float target = s.turnTarget;
    if (offset > maxHeadingOffset / 2 && target > 0) target = -target;
    if (offset < -maxHeadingOffset / 2 && target < 0) target = -target;
    if (std::fabs(offset) > maxHeadingOffset) target = offset > 0 ? -maxTurnRate : maxTurnRate;

    const float wanted = autopilotWantedPitch(s, ground, camera);
    // Rising ground ahead: lean towards the lower side, along the valley.
    if (wanted > 5 && std::fabs(offset) < maxHeadingOffset) {
        const float left = groundAlong(ground, camera, camera.yaw + 30, 100);
        const float right = groundAlong(ground, camera, camera.yaw - 30, 100);
        target = std::clamp(target + (right - left) * 0.5f, -maxTurnRate, maxTurnRate);
    }
    s.turnRate = towards(s.turnRate, target, turnEase * stepSeconds);
    s.clearance = towards(s.clearance, s.clearanceTarget, clearanceEase * stepSeconds);

    const float pitchRate = std::clamp((wanted - camera.pitch) * 3.0f, -maxPitchRate, maxPitchRate);
    // Left and up raise yaw and pitch: the cursor moves against them.
    s.pendingX += s.turnRate * stepSeconds / degreesPerPixel;
    s.pendingY += pitchRate * stepSeconds / degreesPerPixel;

    CameraInput input;
    input.cursor.x = moveCursor(camera.lastCursor.x, &s.pendingX, screenWidth);
    input.cursor.y = moveCursor(camera.lastCursor.y, &s.pendingY, screenHeight);
    input.screenWidth = screenWidth;
    input.screenHeight = screenHeight;
    input.moveZ = -1;   // W: a steady speed
    input.boost = true; // Space
    s.step++;
    return input;
}

Pilot whoFlies(TakeOver& t, bool touched, uint32_t ticks, uint32_t idleMs) {
    if (touched) {
        t.flying = false;
        t.touched = true;
        t.lastTouch = ticks;
        return Pilot::person;
    }
    if (t.flying) return Pilot::autopilot;
    // Wrapping arithmetic: the tick count may pass 2^32 while the person rests.
    if (!t.touched || ticks - t.lastTouch >= idleMs) {
        t.flying = true;
        return Pilot::autopilotResumes;
    }
    return Pilot::person;
}

bool personTouched(const CameraInput& machine, CursorPoint cameraCursor) {
    return machine.cursor.x != cameraCursor.x || machine.cursor.y != cameraCursor.y ||
           machine.moveX != 0 || machine.moveZ != 0 || machine.boost;
}
