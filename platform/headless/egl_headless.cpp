// egl_headless.cpp: the off-screen backend on EGL: no display, no window system, no input.
// A pbuffer of the requested size stands in for the window's framebuffer.
#include <cstdio>
#include <epoxy/egl.h>

#include "platform/headless/egl_headless.h"

namespace headless {

struct HeadlessState {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};
static HeadlessState state;

// What failed, then the EGL call and the error it left: "EGL: what (call failed, EGL error
// 0x3001)".
static bool fail(const char* what, const char* call) {
    char text[256];
    std::snprintf(text, sizeof text, "EGL: %s (%s failed, EGL error 0x%04X)", what, call,
                  unsigned(eglGetError()));
    showErrorBox(text);
    return false;
}

static bool createGLWindow(int width, int height) {
    // The surfaceless platform needs no display server; eglGetPlatformDisplay (EGL 1.5) is not
    // safe to call through the dispatcher here, the EXT entry point is.
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        showErrorBox("EGL: no driver offers off-screen drawing without a display (no "
                     "EGL_MESA_platform_surfaceless)");
        return false;
    }
    state.display =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (state.display == EGL_NO_DISPLAY)
        return fail("no display for off-screen drawing", "eglGetPlatformDisplayEXT");
    if (!eglInitialize(state.display, nullptr, nullptr))
        return fail("the off-screen display cannot be set up", "eglInitialize");
    const bool gles = platformConfig.gles;
    if (gles ? !eglBindAPI(EGL_OPENGL_ES_API) : !eglBindAPI(EGL_OPENGL_API))
        return fail(gles ? "OpenGL ES is not offered" : "OpenGL is not offered", "eglBindAPI");

    // 8 bits a channel, no depth buffer and a stencil buffer, as the window asks for: the only
    // depth buffer drawn with belongs to the position buffer; the stencil buffer routes pixels
    // to the shading of their class. Where no configuration has one, one without it serves.
    EGLint configAttribs[] = {EGL_STENCIL_SIZE,
                              8,
                              EGL_SURFACE_TYPE,
                              EGL_PBUFFER_BIT,
                              EGL_RENDERABLE_TYPE,
                              EGL_OPENGL_BIT,
                              EGL_RED_SIZE,
                              8,
                              EGL_GREEN_SIZE,
                              8,
                              EGL_BLUE_SIZE,
                              8,
                              EGL_DEPTH_SIZE,
                              0,
                              EGL_NONE};
    EGLConfig config;
    EGLint configCount = 0;
    if (gles) configAttribs[5] = EGL_OPENGL_ES3_BIT;
    if (!eglChooseConfig(state.display, configAttribs, &config, 1, &configCount) ||
        configCount < 1) {
        configAttribs[1] = 0;
        if (!eglChooseConfig(state.display, configAttribs, &config, 1, &configCount) ||
            configCount < 1)
            return fail("no off-screen OpenGL configuration of 8 bits a channel",
                        "eglChooseConfig");
    }

    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    state.surface = eglCreatePbufferSurface(state.display, config, surfaceAttribs);
    if (state.surface == EGL_NO_SURFACE) {
        char what[96];
        std::snprintf(what, sizeof what, "cannot create the off-screen image of %dx%d", width,
                      height);
        return fail(what, "eglCreatePbufferSurface");
    }

    // The default request gives a compatibility context: the shading pass draws its quad with
    // glBegin, which a core profile lacks.
    // With --gles, ES 3.0, which has no glBegin: that renderer draws from buffers.
    const EGLint esAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                EGL_NONE};
    state.context =
        eglCreateContext(state.display, config, EGL_NO_CONTEXT, gles ? esAttribs : nullptr);
    if (state.context == EGL_NO_CONTEXT)
        return fail("cannot create the OpenGL context", "eglCreateContext");
    if (!eglMakeCurrent(state.display, state.surface, state.surface, state.context))
        return fail("cannot make the OpenGL context current", "eglMakeCurrent");
    return true;
}

static void presentFrame() {
    eglSwapBuffers(state.display, state.surface);
}

static int displayWidth() {
    return platformConfig.width;
}

static int displayHeight() {
    return platformConfig.height;
}

// A pbuffer is never shown, so its swaps wait for nothing: there is no wait to turn off, and a
// request for one is passed on anyway. EGL has no adaptive interval; it would clamp -1 to the
// configuration's least and report success.
static bool setSwapInterval(int interval) {
    if (interval == 0) return true;
    return interval > 0 && eglSwapInterval(state.display, interval);
}

static void pumpEvents() {}

static bool closeRequested() {
    return false;
}

// The off-screen image keeps the size it was made with.
static bool takeResize(int*, int*) {
    return false;
}

} // namespace headless

// No input, and never a box: nobody is there to answer it.
const PlatformBackend headlessBackend = {
    .displayWidth = headless::displayWidth,
    .displayHeight = headless::displayHeight,
    .createGLWindow = headless::createGLWindow,
    .setSwapInterval = headless::setSwapInterval,
    .presentFrame = headless::presentFrame,
    .pumpEvents = headless::pumpEvents,
    .closeRequested = headless::closeRequested,
    .takeResize = headless::takeResize,
};
