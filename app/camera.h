// camera.h: the free-flying camera. The mouse turns it, W/A/S/D accelerate it along its own
// view axes, Space triples the push; it glides, banks into turns and stays between the ground
// and height 1000. Advanced in fixed 12 ms steps by the frame loop.
#pragma once

#include <cstdint>

#include "math/matrix.h"

struct CursorPoint {
    int32_t x = 0, y = 0;
};

extern Vec3 cameraPos;
extern float yaw;   // degrees; grows as the view turns left, never wrapped
extern float pitch; // degrees; positive looks up
extern float roll;  // degrees; bank about the view axis
extern Vec2 mouseSmooth;
extern CursorPoint lastCursor;
extern Vec4 velocity;
extern float speedFactor;

struct CameraStart {
    Vec3 position{-536.3542f, 0.55f, 150.79822f};
    float yaw = 70;
    float pitch = 0;
    float roll = 0;
};

// The farthest a start position may lie from the origin on any axis: the landscape keeps its
// full precision up to there.
constexpr double maxCameraCoordinate = 1.0e9;

// Sets the start state; lastCursor is read from the cursor.
void resetCamera(const CameraStart& start);

void cameraStep();
void clampPitch();
void clampToGround();

// cameraMatrix = Rz(roll) Rx(-pitch) Ry(-yaw).
void rebuildCameraMatrix();

// Splits a position into the grid origin, snapped toward zero to whole steps of gridSize on x
// and z (y is 0), and the translation that remains: cameraInt - cameraFrac == pos.
void snapCameraToGrid(Vec3 pos, float gridSize, Vec3* cameraInt, Vec3* cameraFrac);
