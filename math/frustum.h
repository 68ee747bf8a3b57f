// frustum.h: the six view-frustum planes, taken from projectionMatrix, and the box test that
// decides whether a terrain patch is drawn.
#pragma once

#include "math/matrix.h"

// Order: left, right, top, bottom, near, far. Inside when a*x + b*y + c*z + d >= 0.
extern Vec4 frustumPlanes[6];

void extractFrustumPlanes();
bool patchInFrustum(Vec3 centre, Vec3 extent);
