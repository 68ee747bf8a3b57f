// gl_test_context.h: one headless start-up per test process, shared by every GL test, and
// read-back helpers for the two images a frame produces.
#pragma once

#include <cstdint>
#include <vector>

#include "app/run.h"
#include "render/core/frame_view.h"

constexpr int glTestWidth = 320;
constexpr int glTestHeight = 180;

// Whether this process runs the tests through OpenGL ES 3.0 (CRAGFIELD_GL_TESTS_DIALECT=gles).
bool glTestsOnGLES();

// The program's state after a headless start-up at the test size.
App& glTestApp();

// Puts the camera at a position and orientation and draws one frame at tick count ticks (the
// water's clock); no camera step runs. Returns the view the frame was drawn from.
FrameView drawFrameFrom(Vec3d position, float yaw, float pitch, float roll = 0, uint32_t ticks = 0);

// positionsTex of the last frame, bottom row first, 4 floats per pixel.
std::vector<float> readPositions();

// The window's colour buffer of the last frame, bottom row first, RGBA bytes.
std::vector<unsigned char> readColours();
