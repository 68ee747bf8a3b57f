// input_state.h: one frame's reading of keyboard, mouse and screen. The machine fills it once
// a frame (pumpEvents); a replayed flight, the benchmark's path and the tests are other
// producers of the same state. Every reader only reads it: the order of the readers never
// matters.
#pragma once

#include <cstdint>

// The virtual-key codes of the keys the program reads.
enum class Key : uint8_t {
    Shift = 0x10,
    Escape = 0x1B,
    Space = 0x20,
    A = 0x41,
    D = 0x44,
    S = 0x53,
    W = 0x57,
    F12 = 0x7B,
};

struct InputState {
    bool down[256] = {};              // held at the reading
    bool pressed[256] = {};           // went down since the previous reading, even if up again now
    int32_t cursorX = 0, cursorY = 0; // screen pixels
    int screenWidth = 0, screenHeight = 0;
    // Some key or mouse button went down since the previous reading, whichever: what ends a
    // screensaver.
    bool anyPress = false;
    bool closeRequested = false; // the window's close button, or the window system, asks to end

    // A key counts for the frame when it is held or was pressed since the last reading.
    bool held(Key key) const { return down[uint8_t(key)] || pressed[uint8_t(key)]; }
};
