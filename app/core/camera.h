// camera.h: the free-flying camera. The mouse turns it, W/A/S/D accelerate it along its own
// view axes, Space triples the push; it glides, banks into turns and stays between the ground
// and height 1000. Advanced in fixed 12 ms steps by the frame loop, from inputs it is handed:
// nothing here asks the machine.
#pragma once

#include <cstdint>

#include "math/matrix.h"

struct CursorPoint {
    int32_t x = 0, y = 0;
};

struct Camera {
    Vec3d position;  // double: far out a float's step exceeds a gliding camera's step
    float yaw = 0;   // degrees; grows as the view turns left, never wrapped
    float pitch = 0; // degrees; positive looks up
    float roll = 0;  // degrees; bank about the view axis
    Vec2 mouseSmooth;
    CursorPoint lastCursor; // where the cursor was left, wrapped
    Vec4 velocity;
    float speedFactor = 1;
    // cameraMatrix, rebuilt once a frame: the steps of a frame fly along the previous one's.
    Mat4 rotation;
};

// What one step reads from the machine, in the order it is read: the cursor, the screen size
// (asked each step, like the cursor), then the keys. Of each key pair the second is polled only
// while the first is up, so a tap on it stays pending: moveX and moveZ are -1, 0 or 1.
struct CameraInput {
    CursorPoint cursor;
    int screenWidth = 0, screenHeight = 0;
    float moveX = 0;    // A -1, D 1
    float moveZ = 0;    // W -1, S 1
    bool boost = false; // Space
};

struct CameraStart {
    Vec3d position{-536.3542f, 0.55f, 150.79822f};
    float yaw = 70;
    float pitch = 0;
    float roll = 0;
};

// The farthest a start position may lie from the origin on any axis: the landscape keeps its
// full precision up to there. The flight stops there along x and z too.
constexpr double maxCameraCoordinate = 1.0e9;

// The start state, with the cursor where it rests now.
Camera resetCamera(const CameraStart& start, CursorPoint cursor);

// One 12 ms step; along x and z the camera stops at maxCameraCoordinate. True when the cursor
// reached a screen edge and was wrapped: the caller then moves the real cursor to
// camera.lastCursor.
bool cameraStep(Camera& camera, const CameraInput& input);

// Once a frame, after the steps, in this order.
void clampPitch(Camera& camera);
// cameraMatrix = Rz(roll) Rx(-pitch) Ry(-yaw).
void rebuildCameraMatrix(Camera& camera);
struct World;
// How far above the terrain's height the camera's floor lies.
constexpr float groundClearance = 0.25f;
// Lifts p onto the floor when it lies below it; true when it did. A terrain height that
// is not a number lifts nothing. The designed camera and a keyed path share it.
bool liftAboveGround(Vec3d& p, const World& world);
// The world's terrain height under the camera, plus groundClearance, is its floor; 1000 its
// ceiling.
void clampToGround(Camera& camera, const World& world);
