// egl_headless.cpp: the off-screen backend on EGL: no display, no window system, no input.
// A pbuffer of the requested size stands in for the window's framebuffer.
#include <epoxy/egl.h>

#include "platform/headless/egl_headless.h"

namespace headless {

static EGLDisplay display = EGL_NO_DISPLAY;
static EGLSurface surface = EGL_NO_SURFACE;
static EGLContext context = EGL_NO_CONTEXT;

static bool fail(const char* text) {
    showErrorBox(text);
    return false;
}

static bool createGLWindow(int width, int height) {
    // The surfaceless platform needs no display server; eglGetPlatformDisplay (EGL 1.5) is not
    // safe to call through the dispatcher here, the EXT entry point is.
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
        return fail("Failed To Register The Window Class.");
    display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return fail("Failed To Register The Window Class.");
    if (!eglBindAPI(EGL_OPENGL_API)) return fail("Can't Create A GL Device Context.");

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
    if (!eglChooseConfig(display, configAttribs, &config, 1, &configCount) || configCount < 1) {
        configAttribs[1] = 0;
        if (!eglChooseConfig(display, configAttribs, &config, 1, &configCount) || configCount < 1)
            return fail("Can't Find A Suitable PixelFormat.");
    }

    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, surfaceAttribs);
    if (surface == EGL_NO_SURFACE) return fail("Window Creation Error.");

    // The default request gives a compatibility context: the shading pass draws its quad with
    // glBegin, which a core profile lacks.
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) return fail("Can't Create A GL Rendering Context.");
    if (!eglMakeCurrent(display, surface, surface, context))
        return fail("Can't Activate The GL Rendering Context.");
    return true;
}

static void presentFrame() {
    eglSwapBuffers(display, surface);
}

static int displayWidth() {
    return platformConfig.width;
}

static int displayHeight() {
    return platformConfig.height;
}

static void disableVSync() {}

// A pbuffer is never shown, so its swaps wait for nothing; the request is passed on anyway.
static VSync enableVSync() {
    return eglSwapInterval(display, 1) ? VSync::On : VSync::Refused;
}
static void pumpEvents() {}

static bool closeRequested() {
    return false;
}

static bool keyDown(Key) {
    return false;
}

// No mouse: a cursor resting mid-image turns nothing and never wraps.
static void cursorPosition(int32_t* x, int32_t* y) {
    *x = platformConfig.width / 2;
    *y = platformConfig.height / 2;
}

static void setCursorPosition(int32_t, int32_t) {}

// The off-screen image keeps the size it was made with.
static bool takeResize(int*, int*) {
    return false;
}

} // namespace headless

// Never a box: nobody is there to answer it.
const PlatformBackend headlessBackend = {
    headless::displayWidth,   headless::displayHeight,     headless::createGLWindow,
    headless::disableVSync,   headless::enableVSync,       headless::presentFrame,
    headless::pumpEvents,     headless::closeRequested,    headless::keyDown,
    headless::cursorPosition, headless::setCursorPosition, nullptr,
    headless::takeResize,
};
