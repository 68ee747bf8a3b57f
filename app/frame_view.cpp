// frame_view.cpp: the per-frame matrices, grid origin and frustum, in the order the float
// roundings have always been taken.
#include "app/frame_view.h"

FrameView buildFrameView(const Camera& camera, float aspectRatio) {
    FrameView view;
    const Perspective perspective = setPerspective(aspectRatio);
    view.tanHalfFov = perspective.tanHalfFov;
    view.cameraMatrix = camera.rotation;
    view.cameraPos = camera.position;
    snapCameraToGrid(camera.position, gridSize, &view.cameraInt, &view.cameraFrac);
    // The terrain is drawn around the snapped origin, in grid-local coordinates; only the
    // noise lookups need the origin, and they get its lattice coordinates.
    view.lattice = gridLatticeOffsets(view.cameraInt.x, view.cameraInt.z);
    view.projectionMatrix = translateProjection(
        projectionTimesCamera(perspective.matrix, camera.rotation), view.cameraFrac);
    view.frustum = extractFrustumPlanes(view.projectionMatrix);
    return view;
}
