// frame_view.cpp: the per-frame matrices, grid origin and frustum, in the order the float
// roundings have always been taken.
#include "render/core/frame_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

void snapCameraToGrid(Vec3d pos, double gridSize, Vec3d* cameraInt, Vec3* cameraFrac) {
    // fmod keeps the dividend's sign and is exact, so cameraInt - cameraFrac gives pos back
    // but for rounding the small remainder to float.
    *cameraFrac = {float(std::fmod(-pos.x, gridSize)), float(-pos.y),
                   float(std::fmod(-pos.z, gridSize))};
    const double inv = 1.0 / gridSize;
    *cameraInt = {gridSize * double(int64_t(pos.x * inv)), 0,
                  gridSize * double(int64_t(pos.z * inv))};
}

FrameView buildFrameView(const Vec3d& position, const Mat4& rotation, float aspectRatio) {
    FrameView view;
    const Perspective perspective = setPerspective(aspectRatio);
    view.tanHalfFov = perspective.tanHalfFov;
    view.cameraMatrix = rotation;
    view.cameraPos = position;
    snapCameraToGrid(position, gridSize, &view.cameraInt, &view.cameraFrac);
    // The terrain is drawn around the snapped origin, in grid-local coordinates; only the
    // noise lookups need the origin, and they get its lattice coordinates.
    view.lattice = gridLatticeOffsets(view.cameraInt.x, view.cameraInt.z);
    view.projectionMatrix =
        translateProjection(projectionTimesCamera(perspective.matrix, rotation), view.cameraFrac);
    view.frustum = extractFrustumPlanes(view.projectionMatrix);
    return view;
}

int scaledSide(int side, float scale) {
    const long rounded = std::lround(double(side) * double(scale));
    return int(std::max(1L, rounded));
}
