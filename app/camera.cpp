// camera.cpp: the camera's state, its fixed 12 ms step (mouse look, cursor wrap, keys, glide,
// bank) and the once-per-frame pitch, orientation and ground clamps.
#include "app/camera.h"

#include <cmath>

#include "platform/platform.h"
#include "terrain/noise.h"

Vec3 cameraPos;
float yaw = 0;
float pitch = 0;
float roll = 0;
Vec2 mouseSmooth;
CursorPoint lastCursor;
Vec4 velocity;
float speedFactor = 1;

void resetCamera(const CameraStart& start) {
    cameraPos = start.position;
    yaw = start.yaw;
    pitch = start.pitch;
    roll = start.roll;
    mouseSmooth = {};
    velocity = {};
    speedFactor = 1;
    cursorPosition(&lastCursor.x, &lastCursor.y);
}

void cameraStep() {
    const CursorPoint previous = lastCursor;
    const float prevYaw = yaw;
    cursorPosition(&lastCursor.x, &lastCursor.y);
    // Whole pixels; moving the mouse right or down gives a negative delta.
    const float dx = float(previous.x - lastCursor.x);
    const float dy = float(previous.y - lastCursor.y);

    // A pixel turns 0.05 degrees in all, a quarter of it now and the rest spread over the
    // following steps.
    mouseSmooth.x = dx * 0.05f * 0.25f + mouseSmooth.x * 0.75f;
    mouseSmooth.y = dy * 0.05f * 0.25f + mouseSmooth.y * 0.75f;
    yaw += mouseSmooth.x;
    pitch += mouseSmooth.y;

    // The screen size is asked for each step, like the cursor itself.
    const int width = displayWidth();
    const int height = displayHeight();
    bool wrapped = false;
    if (lastCursor.x == width - 1) {
        lastCursor.x = 0;
        wrapped = true;
    } else if (lastCursor.x == 0) {
        lastCursor.x = width - 1;
        wrapped = true;
    }
    if (lastCursor.y == height - 1) {
        lastCursor.y = 0;
        wrapped = true;
    } else if (lastCursor.y == 0) {
        lastCursor.y = height - 1;
        wrapped = true;
    }
    // lastCursor keeps the wrapped position, so the jump itself turns nothing next step.
    if (wrapped) setCursorPosition(lastCursor.x, lastCursor.y);

    // The second key of a pair is polled only when the first is up: a tap on it stays pending.
    float mx = 0, mz = 0;
    if (keyPressed(Key::A))
        mx = -1;
    else if (keyPressed(Key::D))
        mx = 1;
    if (keyPressed(Key::W))
        mz = -1;
    else if (keyPressed(Key::S))
        mz = 1;
    // The + 1 is deliberate: one key gives length 1/sqrt(2), a diagonal sqrt(2/3), none zero.
    const float s = 1.0f / std::sqrt(mx * mx + mz * mz + 1.0f);
    speedFactor = keyPressed(Key::Space) ? 3.0f : 1.0f;

    // The previous frame's rotation: steps within one frame share it.
    const Vec4 dir = cameraToWorld(Vec4{mx * s, 0, mz * s, 0});
    const float push = 0.006f * speedFactor;
    velocity.x = dir.x * push + velocity.x * 0.95f;
    velocity.y = dir.y * push + velocity.y * 0.95f;
    velocity.z = dir.z * push + velocity.z * 0.95f;
    velocity.w = dir.w * push + velocity.w * 0.95f;

    // A right turn lowers yaw and banks positive; a steady turn of r per step settles at -9.8 r.
    roll = (roll + (prevYaw - yaw) * 0.2f) * 0.98f;

    cameraPos.x += velocity.x;
    cameraPos.y += velocity.y;
    cameraPos.z += velocity.z;
}

void clampPitch() {
    if (pitch > 89)
        pitch = 89;
    else if (pitch < -89)
        pitch = -89;
}

void clampToGround() {
    // Lattice units are world units times 0.04; the products are rounded once, from double.
    const float h =
        terrainHeight(float(double(cameraPos.x) * 0.04), float(double(cameraPos.z) * 0.04));
    // A NaN height fails this test, so only the cap below can apply then. The velocity is kept:
    // a diving camera meets the ground again next frame while its speed decays.
    if (h > cameraPos.y - 0.25f)
        cameraPos.y = h + 0.25f;
    else if (cameraPos.y > 1000)
        cameraPos.y = 1000;
}

void rebuildCameraMatrix() {
    cameraMatrix = mat4Diagonal(1.0);
    cameraMatrix = rotateCamera(roll, Vec3{0, 0, 1});
    cameraMatrix = rotateCamera(-pitch, Vec3{1, 0, 0});
    cameraMatrix = rotateCamera(-yaw, Vec3{0, 1, 0});
}

void snapCameraToGrid(Vec3 pos, float gridSize, Vec3* cameraInt, Vec3* cameraFrac) {
    // fmod keeps the dividend's sign and is exact, so cameraInt - cameraFrac gives pos back.
    *cameraFrac = {std::fmod(-pos.x, gridSize), -pos.y, std::fmod(-pos.z, gridSize)};
    const float inv = 1.0f / gridSize;
    *cameraInt = {gridSize * float(int32_t(pos.x * inv)), 0,
                  gridSize * float(int32_t(pos.z * inv))};
}
