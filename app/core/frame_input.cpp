// frame_input.cpp: the frame's input state read step by step, and the benchmark's path as a
// producer of that state.
#include "app/core/frame_input.h"

void beginFrameInput(FrameInput& input, const InputState& state) {
    input.state = state;
    for (int k = 0; k < 256; k++) input.pendingPress[k] |= state.pressed[k];
}

// Held, or pressed and not yet counted; looking at a key counts its press.
static bool takeKey(FrameInput& input, Key key) {
    const uint8_t k = uint8_t(key);
    const bool counts = input.state.down[k] || input.pendingPress[k];
    input.pendingPress[k] = false;
    return counts;
}

CameraInput takeStepInput(FrameInput& input) {
    CameraInput step;
    step.cursor = {input.state.cursorX, input.state.cursorY};
    step.screenWidth = input.state.screenWidth;
    step.screenHeight = input.state.screenHeight;
    if (takeKey(input, Key::A))
        step.moveX = -1;
    else if (takeKey(input, Key::D))
        step.moveX = 1;
    if (takeKey(input, Key::W))
        step.moveZ = -1;
    else if (takeKey(input, Key::S))
        step.moveZ = 1;
    step.boost = takeKey(input, Key::Space);
    return step;
}

void moveFrameCursor(FrameInput& input, CursorPoint to) {
    input.state.cursorX = to.x;
    input.state.cursorY = to.y;
}

void scriptBenchmarkFrame(InputState& state, long frame, int screenWidth, int screenHeight) {
    if (frame == 1) {
        state = {};
        state.cursorX = screenWidth / 2;
        state.cursorY = screenHeight / 2;
        state.down[uint8_t(Key::W)] = true;
        state.down[uint8_t(Key::Space)] = true;
    }
    state.screenWidth = screenWidth;
    state.screenHeight = screenHeight;
    // Two pixels a frame: 0.1 degrees of heading a frame once the smoothing has settled.
    state.cursorX -= 2;
}

bool screensaverStirred(const InputState& state, CursorPoint rest) {
    const int32_t dx = state.cursorX - rest.x, dy = state.cursorY - rest.y;
    return state.anyPress || dx * dx + dy * dy > screensaverStirPixels * screensaverStirPixels;
}
