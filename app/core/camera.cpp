// camera.cpp: the camera's fixed 12 ms step (mouse look, cursor wrap, keys, glide, bank) and
// the once-per-frame pitch, orientation and ground clamps.
#include "app/core/camera.h"

#include <algorithm>
#include <cmath>

#include "terrain/world.h"

Camera resetCamera(const CameraStart& start, CursorPoint cursor) {
    Camera camera;
    camera.position = start.position;
    camera.yaw = start.yaw;
    camera.pitch = start.pitch;
    camera.roll = start.roll;
    camera.lastCursor = cursor;
    return camera;
}

bool cameraStep(Camera& camera, const CameraInput& input) {
    const CursorPoint previous = camera.lastCursor;
    const float prevYaw = camera.yaw;
    CursorPoint& cursor = camera.lastCursor;
    cursor = input.cursor;
    // Whole pixels; moving the mouse right or down gives a negative delta.
    const float dx = float(previous.x - cursor.x);
    const float dy = float(previous.y - cursor.y);

    // A pixel turns 0.05 degrees in all, a quarter of it now and the rest spread over the
    // following steps.
    Vec2& smooth = camera.mouseSmooth;
    smooth.x = dx * 0.05f * 0.25f + smooth.x * 0.75f;
    smooth.y = dy * 0.05f * 0.25f + smooth.y * 0.75f;
    camera.yaw += smooth.x;
    camera.pitch += smooth.y;

    const int width = input.screenWidth;
    const int height = input.screenHeight;
    bool wrapped = false;
    if (cursor.x == width - 1) {
        cursor.x = 0;
        wrapped = true;
    } else if (cursor.x == 0) {
        cursor.x = width - 1;
        wrapped = true;
    }
    if (cursor.y == height - 1) {
        cursor.y = 0;
        wrapped = true;
    } else if (cursor.y == 0) {
        cursor.y = height - 1;
        wrapped = true;
    }
    // lastCursor keeps the wrapped position, so the jump itself turns nothing next step.

    // The + 1 is deliberate: one key gives length 1/sqrt(2), a diagonal sqrt(2/3), none zero.
    const float mx = input.moveX, mz = input.moveZ;
    const float s = 1.0f / std::sqrt(mx * mx + mz * mz + 1.0f);
    camera.speedFactor = input.boost ? 3.0f : 1.0f;

    // The previous frame's rotation: steps within one frame share it.
    const Vec4 dir = cameraToWorld(camera.rotation, Vec4{mx * s, 0, mz * s, 0});
    const float push = 0.006f * camera.speedFactor;
    Vec4& v = camera.velocity;
    v.x = dir.x * push + v.x * 0.95f;
    v.y = dir.y * push + v.y * 0.95f;
    v.z = dir.z * push + v.z * 0.95f;
    v.w = dir.w * push + v.w * 0.95f;

    // A right turn lowers yaw and banks positive; a steady turn of r per step settles at -9.8 r.
    camera.roll = (camera.roll + (prevYaw - camera.yaw) * 0.2f) * 0.98f;

    Vec3d& p = camera.position;
    p.x = std::clamp(p.x + v.x, -maxCameraCoordinate, maxCameraCoordinate);
    p.y += v.y;
    p.z = std::clamp(p.z + v.z, -maxCameraCoordinate, maxCameraCoordinate);
    return wrapped;
}

void clampPitch(Camera& camera) {
    if (camera.pitch > 89)
        camera.pitch = 89;
    else if (camera.pitch < -89)
        camera.pitch = -89;
}

bool liftAboveGround(Vec3d& p, const World& world) {
    // The height the mesh and the shading have there, however far out.
    const float h = terrainHeightAt(world, p.x, p.z);
    // A NaN height fails this test. The sum is formed in float, as the floor always was.
    if (!(h > p.y - groundClearance)) return false;
    p.y = h + groundClearance;
    return true;
}

void clampToGround(Camera& camera, const World& world) {
    // The velocity is kept: a diving camera meets the ground again next frame while its speed
    // decays.
    Vec3d& p = camera.position;
    if (!liftAboveGround(p, world) && p.y > 1000) p.y = 1000;
}

void rebuildCameraMatrix(Camera& camera) {
    Mat4 m = mat4Diagonal(1.0);
    m = rotateCamera(m, camera.roll, Vec3{0, 0, 1});
    m = rotateCamera(m, -camera.pitch, Vec3{1, 0, 0});
    m = rotateCamera(m, -camera.yaw, Vec3{0, 1, 0});
    camera.rotation = m;
}
