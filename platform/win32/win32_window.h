// win32_window.h: the Windows backend's process-wide handles and window procedure, for the
// backend's own tests; the program itself reaches them only through platform.h.
#pragma once

#include <windows.h>

extern HWND hWnd; // the program's window
extern HDC hDC;   // its private device context: pixel format, context, every buffer swap
extern HGLRC hRC; // the rendering context, current on the only thread until the process ends

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
