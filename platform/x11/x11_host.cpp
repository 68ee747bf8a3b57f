// x11_host.cpp: drawing into a window that belongs to someone else (see x11_host.h). Only
// StructureNotify is asked of the window: any number of clients may select it, while input
// events belong to the window's owner.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <epoxy/egl.h>

#include "platform/x11/x11_host.h"

namespace x11host {

static Display* xDisplay;
static Window window; // the one handed over
static Window target; // drawn into: the window, or a child of it
static EGLDisplay display = EGL_NO_DISPLAY;
static EGLSurface surface = EGL_NO_SURFACE;
static EGLContext context = EGL_NO_CONTEXT;
static int width, height;
static VisualID visual;
static bool sizeChanged;
static bool windowGone;
// A request on a window that was destroyed meanwhile fails; Xlib's default handler would end
// the process with status 1 then. The window is gone: the frame loop ends as asked.
static int noteXError(Display*, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) windowGone = true;
    return 0;
}

static bool fail(const char* text) {
    showErrorBox(text);
    return false;
}

// The display and the window's size, read once, before the window is drawn into: start-up
// asks for the size first.
static bool connect() {
    static int connected = -1; // not tried yet
    if (connected >= 0) return connected == 1;
    connected = 0;
    xDisplay = XOpenDisplay(nullptr);
    if (!xDisplay) return false;
    XSetErrorHandler(noteXError);
    window = platformConfig.hostRoot && !platformConfig.hostWindow
                 ? DefaultRootWindow(xDisplay)
                 : Window(platformConfig.hostWindow);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(xDisplay, window, &attributes) || windowGone) {
        windowGone = true;
        return false;
    }
    width = attributes.width;
    height = attributes.height;
    visual = XVisualIDFromVisual(attributes.visual);
    XSelectInput(xDisplay, window, StructureNotifyMask);
    connected = 1;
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
    eglChooseConfig(display, attributes, configs, 256, &count);
    EGLConfig chosen = nullptr;
    EGLint best = -1;
    for (EGLint i = 0; i < count; i++) {
        EGLint id = 0, stencil = 0;
        eglGetConfigAttrib(display, configs[i], EGL_NATIVE_VISUAL_ID, &id);
        eglGetConfigAttrib(display, configs[i], EGL_STENCIL_SIZE, &stencil);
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
    eglGetConfigAttrib(display, config, EGL_NATIVE_VISUAL_ID, &id);
    XVisualInfo wanted{};
    wanted.visualid = VisualID(id);
    int found = 0;
    XVisualInfo* info = XGetVisualInfo(xDisplay, VisualIDMask, &wanted, &found);
    if (!info || found < 1) return false;
    XSetWindowAttributes attributes{};
    attributes.colormap = XCreateColormap(xDisplay, window, info->visual, AllocNone);
    attributes.border_pixel = 0;
    target =
        XCreateWindow(xDisplay, window, 0, 0, unsigned(width), unsigned(height), 0, info->depth,
                      InputOutput, info->visual, CWColormap | CWBorderPixel, &attributes);
    XFree(info);
    XMapWindow(xDisplay, target);
    return !windowGone;
}

static bool createGLWindow(int, int) {
    if (!connect())
        return fail(xDisplay ? "the window to draw into does not exist"
                             : "no display (DISPLAY is not set or cannot be reached)");
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_x11"))
        return fail("EGL cannot draw into X windows here (no EGL_EXT_platform_x11)");
    display = eglGetPlatformDisplayEXT(EGL_PLATFORM_X11_EXT, xDisplay, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return fail("EGL cannot be set up on this display");
    if (!eglBindAPI(EGL_OPENGL_API)) return fail("Can't Create A GL Device Context.");

    // The window's visual is its owner's choice. Where a configuration of that visual exists,
    // the window is drawn into directly; otherwise into a child window of a visual that has
    // one (a screensaver without a GL visual of its own), kept at the window's size.
    EGLConfig config = chooseConfig(visual);
    target = window;
    if (!config) {
        config = chooseConfig(0);
        if (!config || !createChild(config)) return fail("Can't Find A Suitable PixelFormat.");
    }
    surface = eglCreatePlatformWindowSurfaceEXT(display, config, &target, nullptr);
    if (surface == EGL_NO_SURFACE) return fail("Window Creation Error.");
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) return fail("Can't Create A GL Rendering Context.");
    if (!eglMakeCurrent(display, surface, surface, context))
        return fail("Can't Activate The GL Rendering Context.");
    return true;
}

static void disableVSync() {
    eglSwapInterval(display, 0);
}

static VSync enableVSync() {
    return eglSwapInterval(display, 1) ? VSync::On : VSync::Refused;
}

static void presentFrame() {
    eglSwapBuffers(display, surface);
}

static void pumpEvents() {
    while (XPending(xDisplay)) {
        XEvent event;
        XNextEvent(xDisplay, &event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == window) {
            windowGone = true;
        } else if (event.type == ConfigureNotify && event.xconfigure.window == window &&
                   (event.xconfigure.width != width || event.xconfigure.height != height)) {
            width = event.xconfigure.width;
            height = event.xconfigure.height;
            sizeChanged = true;
            if (target != window)
                XResizeWindow(xDisplay, target, unsigned(width), unsigned(height));
        }
    }
}

static bool closeRequested() {
    return windowGone;
}

static bool takeResize(int* newWidth, int* newHeight) {
    if (!sizeChanged) return false;
    sizeChanged = false;
    *newWidth = width;
    *newHeight = height;
    return true;
}

// 0 when there is no window to draw into.
static int displayWidth() {
    return connect() ? width : 0;
}

static int displayHeight() {
    return connect() ? height : 0;
}

static bool keyDown(Key) {
    return false;
}

// Input belongs to the window's owner: a cursor resting mid-window turns nothing.
static void cursorPosition(int32_t* x, int32_t* y) {
    *x = width / 2;
    *y = height / 2;
}

static void setCursorPosition(int32_t, int32_t) {}

} // namespace x11host

// Nobody is there to answer a box.
const PlatformBackend x11HostBackend = {
    x11host::displayWidth,   x11host::displayHeight,     x11host::createGLWindow,
    x11host::disableVSync,   x11host::enableVSync,       x11host::presentFrame,
    x11host::pumpEvents,     x11host::closeRequested,    x11host::keyDown,
    x11host::cursorPosition, x11host::setCursorPosition, nullptr,
    x11host::takeResize,
};
