// matrix.h: vectors, the column-major 4x4 matrix and the operations that build the two matrices
// that put the terrain on the screen: the camera rotation (cameraMatrix, world to view) and the
// clip matrix for grid-local positions (projectionMatrix). Every function takes and returns
// values; all arithmetic is in 32-bit floats.
#pragma once

struct Vec2 {
    float x = 0, y = 0;
};

// A world position: a float keeps no fraction of it far from the start.
struct Vec3d {
    double x = 0, y = 0, z = 0;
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

Vec3 vec3Normalize(Vec3 v);
Mat4 mat4Diagonal(double s);

// Row vector v times the camera rotation: its inverse, view space to world space.
Vec4 cameraToWorld(const Mat4& cameraMatrix, Vec4 v);

// cameraMatrix x R(angle in degrees about axis); axis need not be unit length.
Mat4 rotateCamera(const Mat4& cameraMatrix, float angle, Vec3 axis);

// projectionMatrix x T(t).
Mat4 translateProjection(const Mat4& projectionMatrix, Vec3 t);

// projectionMatrix x cameraMatrix.
Mat4 projectionTimesCamera(const Mat4& projectionMatrix, const Mat4& cameraMatrix);

struct Perspective {
    Mat4 matrix;
    float tanHalfFov; // tan of the half angle, 30 degrees
};

// The 60-degree vertical perspective for a width / height ratio, near plane 0.1.
Perspective setPerspective(double aspect);
