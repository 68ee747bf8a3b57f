// gl_entry_points.h: OpenGL for the Windows build: 1.1 straight from opengl32.dll, every later
// function as a pointer that resolves itself through wglGetProcAddress on its first call.
#pragma once

// GL/gl.h wants these two from windows.h; given here, the rendering code never sees windows.h.
// A file that needs windows.h includes it before this header.
#ifndef APIENTRY
#define APIENTRY __stdcall
#endif
#ifndef WINGDIAPI
#define WINGDIAPI __declspec(dllimport)
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <string>
#include <vector>

// Exactly the functions beyond 1.1 that the program calls, with the pointer types of MinGW's
// glext.h. GL/gl.h declares 1.1 only, so a call of a function missing here does not compile.
#define CRAGFIELD_GL_ENTRY_POINTS(X)                                                               \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                                     \
    X(PFNGLACTIVETEXTUREARBPROC, glActiveTextureARB)                                               \
    X(PFNGLMULTITEXCOORD2FARBPROC, glMultiTexCoord2fARB)                                           \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                                           \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                                           \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                                           \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                                       \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                                       \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                                     \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                                         \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                                               \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                                       \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                                     \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                                         \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                                       \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                                             \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                                           \
    X(PFNGLGETATTRIBLOCATIONPROC, glGetAttribLocation)                                             \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)                                           \
    X(PFNGLUNIFORM1FPROC, glUniform1f)                                                             \
    X(PFNGLUNIFORM2FPROC, glUniform2f)                                                             \
    X(PFNGLUNIFORM3FVPROC, glUniform3fv)                                                           \
    X(PFNGLUNIFORM4FVPROC, glUniform4fv)                                                           \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                                               \
    X(PFNGLUNIFORM1IARBPROC, glUniform1iARB)                                                       \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                                 \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray)                               \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                                         \
    X(PFNGLGENFRAMEBUFFERSEXTPROC, glGenFramebuffersEXT)                                           \
    X(PFNGLBINDFRAMEBUFFEREXTPROC, glBindFramebufferEXT)                                           \
    X(PFNGLFRAMEBUFFERTEXTURE2DEXTPROC, glFramebufferTexture2DEXT)                                 \
    X(PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC, glFramebufferRenderbufferEXT)                           \
    X(PFNGLGENRENDERBUFFERSEXTPROC, glGenRenderbuffersEXT)                                         \
    X(PFNGLBINDRENDERBUFFEREXTPROC, glBindRenderbufferEXT)                                         \
    X(PFNGLRENDERBUFFERSTORAGEEXTPROC, glRenderbufferStorageEXT)                                   \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)

// Each name is a variable holding a function pointer, so calls read like plain GL calls.
#define CRAGFIELD_DECLARE_GL_ENTRY(type, name) extern type name;
CRAGFIELD_GL_ENTRY_POINTS(CRAGFIELD_DECLARE_GL_ENTRY)
#undef CRAGFIELD_DECLARE_GL_ENTRY

// The driver's function of that name, through wglGetProcAddress; null where it has none.
using GLEntryPoint = void (*)();
GLEntryPoint lookUpGLEntryPoint(const char* name);
// One line on the debugger output for a function the driver lacks.
void reportMissingGLEntryPoint(const char* name);

// Start-up resolves the whole list at once, so that a missing function is known before the
// first frame rather than found by a call that silently does nothing: each pointer is set to
// what lookUp finds for its name, or to the do-nothing stand-in; the names not found come
// back in the list's order. The platform's unresolvedGLEntryPoints calls it with
// lookUpGLEntryPoint; tests hand in a driver that lacks some names.
std::vector<std::string> resolveGLEntryPoints(GLEntryPoint (*lookUp)(const char*));

// What each pointer starts as: a stub that looks the function up once, puts it in the pointer
// and forwards the call, so the lookup happens on first use and never again.
template <typename Pointer> struct LazyGLEntry;

template <typename Result, typename... Args> struct LazyGLEntry<Result(APIENTRY*)(Args...)> {
    using Pointer = Result(APIENTRY*)(Args...);

    // Stands in for a function the driver lacks: the call has no effect, like any failing GL
    // call, and returns zero.
    static Result APIENTRY missing(Args...) { return Result(); }

    // The slot gets the driver's function, or the stand-in where there is none.
    static bool fill(Pointer* slot, GLEntryPoint found) {
        *slot = found ? reinterpret_cast<Pointer>(found) : missing;
        return found != nullptr;
    }

    template <Pointer* slot, const char* name> static Result APIENTRY firstCall(Args... args) {
        if (!fill(slot, lookUpGLEntryPoint(name))) reportMissingGLEntryPoint(name);
        return (*slot)(args...);
    }
};
