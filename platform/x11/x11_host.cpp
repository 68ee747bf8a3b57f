// x11_host.cpp: drawing into a window that belongs to someone else (see x11_host.h). Only
// StructureNotify is asked of the window: any number of clients may select it, while input
// events belong to the window's owner.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdio>
#include <epoxy/egl.h>

#include "platform/x11/x11_host.h"

namespace x11host {

struct X11HostState {
    Display* xDisplay = nullptr;
    Window window = 0; // the one handed over
    Window target = 0; // drawn into: the window, or a child of it
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
    int width = 0, height = 0;
    VisualID visual = 0;
    bool sizeChanged = false;
    bool windowGone = false;
    int connected = -1; // the display and the window's size: not tried yet (-1), failed, read
};
static X11HostState state;

// A request on a window that was destroyed meanwhile fails; Xlib's default handler would end
// the process with status 1 then. The window is gone: the frame loop ends as asked.
static int noteXError(Display*, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) state.windowGone = true;
    return 0;
}

static bool fail(const char* text) {
    showErrorBox(text);
    return false;
}

// An EGL step's failure: what failed, then the call and the error it left.
static bool failEGL(const char* what, const char* call) {
    char text[256];
    std::snprintf(text, sizeof text, "EGL: %s (%s failed, EGL error 0x%04X)", what, call,
                  unsigned(eglGetError()));
    return fail(text);
}

// The display and the window's size, read once, before the window is drawn into: start-up
// asks for the size first.
static bool connect() {
    if (state.connected >= 0) return state.connected == 1;
    state.connected = 0;
    state.xDisplay = XOpenDisplay(nullptr);
    if (!state.xDisplay) return false;
    XSetErrorHandler(noteXError);
    state.window = platformConfig.hostRoot && !platformConfig.hostWindow
                       ? DefaultRootWindow(state.xDisplay)
                       : Window(platformConfig.hostWindow);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(state.xDisplay, state.window, &attributes) || state.windowGone) {
        state.windowGone = true;
        return false;
    }
    state.width = attributes.width;
    state.height = attributes.height;
    state.visual = XVisualIDFromVisual(attributes.visual);
    XSelectInput(state.xDisplay, state.window, StructureNotifyMask);
    state.connected = 1;
    return true;
}

// A window-drawable GL configuration of the given visual (0: of any visual with 8 bits a
// channel), with the most stencil bits: the stencil routes pixels to the shading of their
// class, and the full program shades them without it.
static EGLConfig chooseConfig(VisualID wanted) {
    EGLConfig configs[256];
    EGLint count = 0;
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 EGL_WINDOW_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_NONE};
    eglChooseConfig(state.display, attributes, configs, 256, &count);
    EGLConfig chosen = nullptr;
    EGLint best = -1;
    for (EGLint i = 0; i < count; i++) {
        EGLint id = 0, stencil = 0;
        eglGetConfigAttrib(state.display, configs[i], EGL_NATIVE_VISUAL_ID, &id);
        eglGetConfigAttrib(state.display, configs[i], EGL_STENCIL_SIZE, &stencil);
        if (id != 0 && (wanted == 0 || VisualID(id) == wanted) && stencil > best) {
            chosen = configs[i];
            best = stencil;
        }
    }
    return chosen;
}

// A child covering the window, of the configuration's visual; input still goes to the window
// and its owner, since the child asks for none.
static bool createChild(EGLConfig config) {
    EGLint id = 0;
    eglGetConfigAttrib(state.display, config, EGL_NATIVE_VISUAL_ID, &id);
    XVisualInfo wanted{};
    wanted.visualid = VisualID(id);
    int found = 0;
    XVisualInfo* info = XGetVisualInfo(state.xDisplay, VisualIDMask, &wanted, &found);
    if (!info || found < 1) return false;
    XSetWindowAttributes attributes{};
    attributes.colormap = XCreateColormap(state.xDisplay, state.window, info->visual, AllocNone);
    attributes.border_pixel = 0;
    state.target = XCreateWindow(state.xDisplay, state.window, 0, 0, unsigned(state.width),
                                 unsigned(state.height), 0, info->depth, InputOutput, info->visual,
                                 CWColormap | CWBorderPixel, &attributes);
    XFree(info);
    XMapWindow(state.xDisplay, state.target);
    return !state.windowGone;
}

static bool createGLWindow(int, int) {
    if (!connect())
        return fail(state.xDisplay ? "the window to draw into does not exist"
                                   : "no display (DISPLAY is not set or cannot be reached)");
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_x11"))
        return fail("EGL cannot draw into X windows here (no EGL_EXT_platform_x11)");
    state.display = eglGetPlatformDisplayEXT(EGL_PLATFORM_X11_EXT, state.xDisplay, nullptr);
    if (state.display == EGL_NO_DISPLAY)
        return failEGL("no EGL display for this X display", "eglGetPlatformDisplayEXT");
    if (!eglInitialize(state.display, nullptr, nullptr))
        return failEGL("EGL cannot be set up on this display", "eglInitialize");
    if (!eglBindAPI(EGL_OPENGL_API)) return failEGL("OpenGL is not offered", "eglBindAPI");

    // The window's visual is its owner's choice. Where a configuration of that visual exists,
    // the window is drawn into directly; otherwise into a child window of a visual that has
    // one (a screensaver without a GL visual of its own), kept at the window's size.
    EGLConfig config = chooseConfig(state.visual);
    state.target = state.window;
    if (!config) {
        config = chooseConfig(0);
        if (!config)
            return fail("EGL: no OpenGL configuration of 8 bits a channel draws into X windows");
        if (!createChild(config))
            return fail("cannot create a window of the OpenGL configuration's visual inside the "
                        "window to draw into");
    }
    state.surface =
        eglCreatePlatformWindowSurfaceEXT(state.display, config, &state.target, nullptr);
    if (state.surface == EGL_NO_SURFACE)
        return failEGL("cannot draw into the window", "eglCreatePlatformWindowSurfaceEXT");
    state.context = eglCreateContext(state.display, config, EGL_NO_CONTEXT, nullptr);
    if (state.context == EGL_NO_CONTEXT)
        return failEGL("cannot create the OpenGL context", "eglCreateContext");
    if (!eglMakeCurrent(state.display, state.surface, state.surface, state.context))
        return failEGL("cannot make the OpenGL context current", "eglMakeCurrent");
    return true;
}

// EGL has no adaptive interval: it would clamp -1 to the configuration's least and report
// success.
static bool setSwapInterval(int interval) {
    return interval >= 0 && eglSwapInterval(state.display, interval);
}

static void presentFrame() {
    eglSwapBuffers(state.display, state.surface);
}

static void pumpEvents() {
    while (XPending(state.xDisplay)) {
        XEvent event;
        XNextEvent(state.xDisplay, &event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == state.window) {
            state.windowGone = true;
        } else if (event.type == ConfigureNotify && event.xconfigure.window == state.window &&
                   (event.xconfigure.width != state.width ||
                    event.xconfigure.height != state.height)) {
            state.width = event.xconfigure.width;
            state.height = event.xconfigure.height;
            state.sizeChanged = true;
            if (state.target != state.window)
                XResizeWindow(state.xDisplay, state.target, unsigned(state.width),
                              unsigned(state.height));
        }
    }
}

static bool closeRequested() {
    return state.windowGone;
}

static bool takeResize(int* newWidth, int* newHeight) {
    if (!state.sizeChanged) return false;
    state.sizeChanged = false;
    *newWidth = state.width;
    *newHeight = state.height;
    return true;
}

// 0 when there is no window to draw into.
static int displayWidth() {
    return connect() ? state.width : 0;
}

static int displayHeight() {
    return connect() ? state.height : 0;
}

} // namespace x11host

// Input is the window owner's; nobody is there to answer a box.
const PlatformBackend x11HostBackend = {
    .displayWidth = x11host::displayWidth,
    .displayHeight = x11host::displayHeight,
    .createGLWindow = x11host::createGLWindow,
    .setSwapInterval = x11host::setSwapInterval,
    .presentFrame = x11host::presentFrame,
    .pumpEvents = x11host::pumpEvents,
    .closeRequested = x11host::closeRequested,
    .takeResize = x11host::takeResize,
};
