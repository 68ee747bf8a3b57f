// frame_view.h: everything a frame is drawn from that follows from the camera: the clip
// matrix for grid-local positions, the camera rotation, the frustum, the grid origin and the
// half-angle tangent. Built once a frame; pure arithmetic, no GL: the renderer's input, in the
// core library with the math and the terrain it is made of.
#pragma once

#include "math/frustum.h"
#include "math/matrix.h"
#include "terrain/lattice_offsets.h"

// The step the grid origin snaps to: the vertex spacing of the outermost ring (16 units over
// 8 cells), so every vertex keeps its world position when the grid moves.
constexpr float gridSize = 2.0f;

// Splits a position into the grid origin, snapped toward zero to whole steps of gridSize on x
// and z (y is 0), and the translation that remains: cameraInt - cameraFrac == pos, up to the
// float rounding of the small cameraFrac.
void snapCameraToGrid(Vec3d pos, double gridSize, Vec3d* cameraInt, Vec3* cameraFrac);

// The side of a drawn image at a drawing scale: rounded, at least one pixel.
int scaledSide(int side, float scale);

struct FrameView {
    Mat4 projectionMatrix; // perspective x camera rotation x translation by cameraFrac
    Mat4 cameraMatrix;     // world to view rotation
    Frustum frustum;       // of projectionMatrix: grid-local coordinates
    Vec3d cameraPos;
    Vec3d cameraInt; // grid origin, world units
    Vec3 cameraFrac; // grid origin minus camera position: small, so a float
    float tanHalfFov;
    LatticeOffsets lattice; // the fractal's lookups at the grid origin
};

// position: the camera's, in world units; rotation: its cameraMatrix.
FrameView buildFrameView(const Vec3d& position, const Mat4& rotation, float aspectRatio);
