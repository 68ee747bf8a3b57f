// platform_internal.h: what the backends share and what each supplies. A backend is a table of
// the window-system functions; the common part (platform_common.cpp) picks one at
// configurePlatform and answers everything else itself: the frame's input state from the
// backend's keys and cursor, the clock and the error text.
#pragma once

#include "platform/platform.h"

// Set once by configurePlatform; read by every backend file, never outside platform/.
extern PlatformConfig platformConfig;

struct PlatformBackend {
    int (*displayWidth)();
    int (*displayHeight)();
    bool (*createGLWindow)(int width, int height);
    void (*disableVSync)();
    VSync (*enableVSync)();
    void (*presentFrame)();
    void (*pumpEvents)();
    bool (*closeRequested)();
    bool (*keyDown)(Key key); // down now, or (Windows) pressed since the last pump
    void (*cursorPosition)(int32_t* x, int32_t* y);
    void (*setCursorPosition)(int32_t x, int32_t y);
    void (*showBox)(const char* caption, const char* text); // null: it never shows a box
    bool (*takeResize)(int* width, int* height);
};

// The backend for a configuration, from the system's own file (Linux: linux_system.cpp,
// Windows: win32/win32_platform.cpp).
const PlatformBackend& chooseBackend(const PlatformConfig& config);

// A press seen since the previous pump counts for the next input state, even when the key is
// already up again: for backends that learn of presses from events.
void notePress(Key key);
// Any other key or a mouse button went down.
void noteAnyPress();

// The system's own millisecond clock, counted from program start: what tickCount answers.
uint32_t systemTickCount();
