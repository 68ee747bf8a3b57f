// platform_internal.h: what the backends share and what each supplies. A backend is a table of
// the window-system functions; the common part (platform_common.cpp) picks one at
// configurePlatform and answers everything else itself: the frame's input state from the
// backend's keys and cursor (none in a window handed over), which swap intervals to ask for,
// the clock and the error text.
#pragma once

#include "platform/platform.h"

// Set once by configurePlatform; read by every backend file, never outside platform/.
extern PlatformConfig platformConfig;

// Filled by name; a backend that reads no input (off-screen, a window handed over) leaves
// keyDown, cursorPosition and setCursorPosition null, and one that never shows a box showBox.
struct PlatformBackend {
    int (*displayWidth)() = nullptr;
    int (*displayHeight)() = nullptr;
    bool (*createGLWindow)(int width, int height) = nullptr;
    // True when the driver took the interval: 0 presents at once, 1 at the next refresh, -1
    // is the adaptive one (a late frame is shown at once); refused where it is not offered.
    bool (*setSwapInterval)(int interval) = nullptr;
    void (*presentFrame)() = nullptr;
    void (*pumpEvents)() = nullptr;
    bool (*closeRequested)() = nullptr;
    bool (*keyDown)(Key key) = nullptr; // down now, or (Windows) pressed since the last pump
    void (*cursorPosition)(int32_t* x, int32_t* y) = nullptr;
    void (*setCursorPosition)(int32_t x, int32_t y) = nullptr;
    void (*showBox)(const char* caption, const char* text) = nullptr;
    bool (*takeResize)(int* width, int* height) = nullptr;
    // A screensaver's views on the other monitors; null where there are none. Views count
    // from 1: 0 is the main window.
    int (*otherViewCount)() = nullptr;
    OtherView (*otherView)(int view) = nullptr;
    void (*drawIntoView)(int view) = nullptr;
};

// The backend for a configuration, from the system's own file (Linux: linux_system.cpp,
// Windows: win32/win32_platform.cpp).
const PlatformBackend& chooseBackend(const PlatformConfig& config);

// configurePlatform with the backend given instead of the system's choice: the common part's
// tests drive it with a backend of their own.
void configurePlatform(const PlatformConfig& config, const PlatformBackend& backend);

// A press seen since the previous pump counts for the next input state, even when the key is
// already up again: for backends that learn of presses from events.
void notePress(Key key);
// Any other key or a mouse button went down.
void noteAnyPress();

// The system's own millisecond clock, counted from program start: what tickCount answers.
uint32_t systemTickCount();
