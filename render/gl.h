// gl.h: the one OpenGL header the program includes. Every entry point beyond 1.1 is resolved
// lazily on its first call, so the code names GL functions directly and never asks a loader.
#pragma once

#include <epoxy/gl.h>
