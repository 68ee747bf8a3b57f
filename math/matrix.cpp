// matrix.cpp: the camera rotation, the clip matrix and the few operations that rebuild them
// once per frame, all in 32-bit floats.
#include "math/matrix.h"

#include <cmath>

namespace {

// out[4c + r] = sum over k of a(r, k) * b(k, c), added in k order so every build rounds alike.
Mat4 multiply(const Mat4& a, const Mat4& b) {
    Mat4 out;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            out[4 * c + r] = a[r] * b[4 * c] + a[4 + r] * b[4 * c + 1] + a[8 + r] * b[4 * c + 2] +
                             a[12 + r] * b[4 * c + 3];
        }
    }
    return out;
}

} // namespace

Vec3 vec3Normalize(Vec3 v) {
    float inv = 1.0f / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x * inv, v.y * inv, v.z * inv};
}

Mat4 mat4Diagonal(double s) {
    Mat4 out;
    for (float& f : out.m) f = 0.0f;
    // Float 15 as well: only s = 1 is the identity.
    out[0] = out[5] = out[10] = out[15] = float(s);
    return out;
}

Vec4 cameraToWorld(const Mat4& c, Vec4 v) {
    float out[4];
    for (int i = 0; i < 4; ++i) {
        out[i] = v.x * c[4 * i] + v.y * c[4 * i + 1] + v.z * c[4 * i + 2] + v.w * c[4 * i + 3];
    }
    return {out[0], out[1], out[2], out[3]};
}

Mat4 rotateCamera(const Mat4& cameraMatrix, float angle, Vec3 axis) {
    float theta = angle * 0.017453292f;
    float c = float(std::cos(double(theta)));
    float s = float(std::sin(double(theta)));
    float k = 1.0f - c;
    Vec3 n = vec3Normalize(axis);
    float x = n.x, y = n.y, z = n.z;

    Mat4 r;
    r[0] = x * x * k + c;
    r[1] = x * y * k + z * s;
    r[2] = x * z * k - y * s;
    r[4] = x * y * k - z * s;
    r[5] = y * y * k + c;
    r[6] = y * z * k + x * s;
    r[8] = x * z * k + y * s;
    r[9] = y * z * k - x * s;
    r[10] = z * z * k + c;
    return multiply(cameraMatrix, r);
}

Mat4 translateProjection(const Mat4& p, Vec3 t) {
    Mat4 out = p;
    for (int r = 0; r < 4; ++r) {
        out[12 + r] = p[r] * t.x + p[4 + r] * t.y + p[8 + r] * t.z + p[12 + r];
    }
    return out;
}

Mat4 projectionTimesCamera(const Mat4& projectionMatrix, const Mat4& cameraMatrix) {
    return multiply(projectionMatrix, cameraMatrix);
}

Perspective setPerspective(double aspect) {
    // 30 degrees, the half of a 60-degree vertical field of view, as a float literal.
    float t = float(std::tan(double(0.5235988f)));
    double top = 0.1 * t; // near plane at 0.1
    double bottom = -top;
    double right = top * aspect;
    double left = -right;

    Mat4 p = mat4Diagonal(0.0);
    p[0] = float(0.2 / (right - left));
    p[5] = float(0.2 / (top - bottom));
    // -(f + n) / (f - n) and -2fn / (f - n) for n = 0.1 and a far plane a little over 4000.
    p[10] = -1.00005f;
    p[11] = -1.0f;
    p[14] = -0.200005f;
    return {p, t};
}
