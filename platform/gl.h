// gl.h: the one OpenGL header the program includes, supplied by the platform. Every entry
// point beyond 1.1 is resolved lazily on its first call, so the code names GL functions
// directly and never asks a loader.
#pragma once

// Linux: libepoxy. Windows: the build's own resolver on wglGetProcAddress (no MinGW epoxy).
#ifdef _WIN32
#include "platform/win32/gl_entry_points.h"
#else
#include <epoxy/gl.h>
#endif
