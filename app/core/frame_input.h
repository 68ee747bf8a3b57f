// frame_input.h: what the camera steps of one frame read: the frame's input state, and the key
// presses that no step has counted yet. A press counts for one step even when the key is up
// again by then, and of each key pair the second is looked at only while the first is up, so
// a tap on it waits for a later step. Pure: the state comes from whichever producer stands in
// for the machine.
#pragma once

#include "app/core/camera.h"
#include "platform/input_state.h"

struct FrameInput {
    InputState state;
    bool pendingPress[256] = {}; // pressed, and not yet counted by a step
};

// The frame's state from its producer; its presses join the ones still pending.
void beginFrameInput(FrameInput& input, const InputState& state);

// One step's reading: the cursor and the screen size from the state, then the keys.
CameraInput takeStepInput(FrameInput& input);

// A step wrapped the cursor: the frame's later steps read it where it was put.
void moveFrameCursor(FrameInput& input, CursorPoint to);

// The benchmark's scripted path, frame n (from 1): W and Space held and a steady turn to the
// left, on the given screen. The cursor carries on from the state's, wraps included.
void scriptBenchmarkFrame(InputState& state, long frame, int screenWidth, int screenHeight);

// What ends a screensaver: a key or a mouse button, or the mouse moved more than a few pixels
// from where it rested at the start.
constexpr int screensaverStirPixels = 4;
bool screensaverStirred(const InputState& state, CursorPoint rest);
