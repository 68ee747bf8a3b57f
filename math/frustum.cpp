// frustum.cpp: the six view-frustum planes taken from the clip matrix and the conservative box
// test that culls terrain patches.
#include "math/frustum.h"

#include <cmath>

namespace {

Vec4 matrixRow(const Mat4& m, int r) {
    return {m[r], m[4 + r], m[8 + r], m[12 + r]};
}

Vec4 add(Vec4 a, Vec4 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
Vec4 sub(Vec4 a, Vec4 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}

} // namespace

Frustum extractFrustumPlanes(const Mat4& m) {
    Vec4 row0 = matrixRow(m, 0), row1 = matrixRow(m, 1);
    Vec4 row2 = matrixRow(m, 2), row3 = matrixRow(m, 3);

    Frustum frustum{{
        add(row3, row0), // left
        sub(row3, row0), // right
        sub(row3, row1), // top
        add(row3, row1), // bottom
        add(row3, row2), // near
        sub(row3, row2), // far
    }};

    // Unit normals make a*x + b*y + c*z + d a distance in world units.
    for (Vec4& p : frustum.planes) {
        float inv = 1.0f / std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        p = {p.x * inv, p.y * inv, p.z * inv, p.w * inv};
    }
    return frustum;
}

bool patchInFrustum(const Frustum& frustum, Vec3 centre, Vec3 extent) {
    for (const Vec4& p : frustum.planes) {
        // Centre distance plus the farthest reach of a corner toward the inner side.
        float s = p.x * centre.x + p.y * centre.y + p.z * centre.z + p.w +
                  std::fabs(p.x) * extent.x + std::fabs(p.y) * extent.y + std::fabs(p.z) * extent.z;
        // Strict: a box touching the plane from outside, or a NaN, still counts as visible.
        if (s < 0.0f) return false;
    }
    return true;
}
