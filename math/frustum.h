// frustum.h: the six view-frustum planes, taken from the clip matrix, and the box test that
// decides whether a terrain patch is drawn.
#pragma once

#include "math/matrix.h"

// Order: left, right, top, bottom, near, far. Inside when a*x + b*y + c*z + d >= 0.
struct Frustum {
    Vec4 planes[6];
};

Frustum extractFrustumPlanes(const Mat4& projectionMatrix);
bool patchInFrustum(const Frustum& frustum, Vec3 centre, Vec3 extent);
