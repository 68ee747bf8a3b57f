// matrix.h: vectors, the column-major 4x4 matrix and the two matrices that put the terrain on
// the screen: cameraMatrix (world to view rotation) and projectionMatrix (the full clip matrix
// for grid-local positions).
#pragma once

struct Vec2 {
    float x = 0, y = 0;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

// A matrix column, a plane (a, b, c, d) or a direction with w = 0.
struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

// Column-major, handed to GL as stored: element (row r, column c) is m[4c + r].
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }
};

extern Mat4 cameraMatrix;
extern Mat4 projectionMatrix;

Vec3 vec3Normalize(Vec3 v);
Mat4 mat4Diagonal(double s);

// Row vector v times cameraMatrix: the inverse rotation, view space to world space.
Vec4 cameraToWorld(Vec4 v);

// cameraMatrix x R(angle in degrees about axis); axis need not be unit length.
Mat4 rotateCamera(float angle, Vec3 axis);

// projectionMatrix x T(t).
Mat4 translateProjection(Vec3 t);

// projectionMatrix x cameraMatrix.
Mat4 projectionTimesCamera();

// Overwrites projectionMatrix with the 60-degree perspective; returns tan of the half angle.
float setPerspective(double aspect);
