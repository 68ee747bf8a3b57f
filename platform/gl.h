// gl.h: the one OpenGL header the program includes, supplied by the platform. Every entry
// point beyond 1.1 is resolved lazily on its first call, so the code names GL functions
// directly and never asks a loader.
#pragma once

// Linux: libepoxy. Windows: the build's own resolver on wglGetProcAddress (no MinGW epoxy).
#ifdef _WIN32
#include "platform/win32/gl_entry_points.h"
#elif defined(__EMSCRIPTEN__)
// The browser: WebGL 2, whose functions Emscripten links by name; the desktop dialect's are
// declared too, since the renderer holds both, and never called there.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GLES3/gl3.h>
// Where libepoxy answers an extension's name with the core function, WebGL has only the core
// one: both dialects share these calls.
#define glActiveTextureARB glActiveTexture
#define glUniform1iARB glUniform1i
#define glGenFramebuffersEXT glGenFramebuffers
#define glBindFramebufferEXT glBindFramebuffer
#define glFramebufferTexture2DEXT glFramebufferTexture2D
#define glFramebufferRenderbufferEXT glFramebufferRenderbuffer
#define glGenRenderbuffersEXT glGenRenderbuffers
#define glBindRenderbufferEXT glBindRenderbuffer
#define glRenderbufferStorageEXT glRenderbufferStorage
#define glDeleteFramebuffersEXT glDeleteFramebuffers
#define glDeleteRenderbuffersEXT glDeleteRenderbuffers
#define glCheckFramebufferStatusEXT glCheckFramebufferStatus
#else
#include <epoxy/gl.h>
#endif
