// win32_window.h: the Windows backend's window and contexts and its window procedure, for the
// backend's own tests; the program itself reaches them only through platform.h.
#pragma once

#include <windows.h>

struct Win32Handles {
    HWND window = nullptr;            // the program's window
    HDC deviceContext = nullptr;      // its private one: pixel format, context, every buffer swap
    HGLRC renderingContext = nullptr; // current on the only thread until the process ends
};

// Null until createGLWindow has made them.
const Win32Handles& win32Handles();

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
