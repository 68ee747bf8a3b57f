// sdl_platform.cpp: the desktop backend on SDL2: a full-screen (or --window) window with a
// compatibility GL context, polled keys and cursor.
#include <SDL.h>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/platform_internal.h"
#include "platform/sdl/sdl_backend.h"

namespace sdl {

static SDL_Window* window;
static bool videoReady;
static bool closeWasRequested;
static int clientWidth, clientHeight; // the window's client area, once it exists
static bool sizeChanged;
static bool minimised;                    // or hidden: nothing to draw into
static int windowedWidth, windowedHeight; // the size to go back to when full screen ends
// In a window (--window) the mouse is taken only while the window has the focus: relative
// motion moves a cursor of our own over the client area, which the camera reads and wraps as
// full screen's cursor at the screen's edges. Full screen keeps the system cursor.
static bool mouseTaken;
static int32_t lookX, lookY;

// Whether the user named this video driver (SDL_VIDEODRIVER may list several).
static bool videoDriverAskedFor(const char* driver) {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!asked) return false;
    const size_t length = std::strlen(driver);
    for (const char* p = asked; *p;) {
        const char* end = std::strchr(p, ',');
        size_t size = end ? size_t(end - p) : std::strlen(p);
        if (size == length && SDL_strncasecmp(p, driver, length) == 0) return true;
        p += size + (end ? 1 : 0);
    }
    return false;
}

// Where a window could appear: an X display or a Wayland one, unless the user named another
// video driver (offscreen, dummy, kmsdrm, ...), which then is SDL's to judge.
static bool displayNamed() {
    const char* x = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if ((x && *x) || (wayland && *wayland)) return true;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return asked && *asked && !videoDriverAskedFor("x11") && !videoDriverAskedFor("wayland");
}

static bool initVideo() {
    if (videoReady) return true;
    // Without a display SDL would try every driver, each with warnings of its own (Wayland's
    // about XDG_RUNTIME_DIR), and still fail: the one reason is said once, by createGLWindow.
    if (!displayNamed()) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // Without a display SDL falls back to drivers that show nothing and take no input: a
    // window there would run unseen, with no key to end it. Only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    for (const char* invisible : {"offscreen", "dummy"}) {
        if (driver && std::strcmp(driver, invisible) == 0 && !videoDriverAskedFor(driver)) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            SDL_SetError("no display; SDL could only offer its \"%s\" video driver", invisible);
            return false;
        }
    }
    videoReady = true;
    return true;
}

static bool fullScreen() {
    return platformConfig.width == 0 || platformConfig.height == 0;
}

static int displayWidth() {
    if (window) return clientWidth;
    if (!fullScreen()) return platformConfig.width;
    SDL_DisplayMode mode;
    if (!initVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
    return mode.w;
}

static int displayHeight() {
    if (window) return clientHeight;
    if (!fullScreen()) return platformConfig.height;
    SDL_DisplayMode mode;
    if (!initVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
    return mode.h;
}

static bool ownCursor() {
    return window && !fullScreen();
}

static void keepInside(int32_t* value, int size) {
    if (*value > size - 1) *value = size - 1;
    if (*value < 0) *value = 0;
}

// Relative motion hides the cursor and keeps it in the window; given back, it shows again.
static void takeMouse(bool take) {
    if (!ownCursor() || take == mouseTaken) return;
    mouseTaken = take && SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
    if (!mouseTaken) SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_ShowCursor(mouseTaken ? SDL_DISABLE : SDL_ENABLE);
}

static bool fail(const char* text) {
    ::showErrorBox(text);
    return false;
}

static bool createGLWindow(int width, int height) {
    if (!initVideo()) {
        char text[512];
        const char* display = SDL_getenv("DISPLAY");
        if (!displayNamed())
            std::snprintf(text, sizeof text,
                          "no display (DISPLAY is not set); use --headless to draw without one");
        else if (display && *display)
            std::snprintf(text, sizeof text,
                          "no display (DISPLAY=%s cannot be opened: %s); use --headless to draw "
                          "without one",
                          display, SDL_GetError());
        else
            std::snprintf(text, sizeof text, "no display (%s); use --headless to draw without one",
                          SDL_GetError());
        return fail(text);
    }

    // 32-bit colour, double-buffered, no depth buffer of its own but a stencil buffer, which
    // routes each pixel to the shading of its class (without one, one program shades all); a
    // compatibility context, since the shading pass draws its quad with glBegin.
    if (SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8) || SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8) ||
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8) || SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0) ||
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8) ||
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1) ||
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY))
        return fail("Can't Set The PixelFormat.");

    SDL_ShowCursor(fullScreen() ? SDL_DISABLE : SDL_ENABLE); // a window hides it once focused

    // Full screen at the desktop size; where that is refused, an ordinary window of the same
    // client size, its frame at the screen origin.
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
    if (fullScreen())
        window = SDL_CreateWindow("Cragfield Terrain", 0, 0, width, height,
                                  flags | SDL_WINDOW_FULLSCREEN);
    if (!window) window = SDL_CreateWindow("Cragfield Terrain", 0, 0, width, height, flags);
    if (!window) {
        // A visual without stencil bits still draws the same picture, only slower.
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        window = SDL_CreateWindow("Cragfield Terrain", 0, 0, width, height, flags);
    }
    if (!window) {
        // SDL picks the GL visual when it creates the window: a refusal there is the pixel
        // format's failure, not the window's.
        const char* why = SDL_GetError();
        if (std::strstr(why, "visual") || std::strstr(why, "pixel format"))
            return fail("Can't Find A Suitable PixelFormat.");
        return fail("Window Creation Error.");
    }

    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return fail("Can't Create A GL Rendering Context.");
    if (SDL_GL_MakeCurrent(window, context) != 0)
        return fail("Can't Activate The GL Rendering Context.");

    SDL_GetWindowSize(window, &clientWidth, &clientHeight);
    lookX = clientWidth / 2;
    lookY = clientHeight / 2;
    windowedWidth = fullScreen() ? width * 3 / 4 : width;
    windowedHeight = fullScreen() ? height * 3 / 4 : height;
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    return true;
}

// Full screen at the desktop's own size (no mode change), or back to the window it was.
static void toggleFullScreen() {
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowSize(window, windowedWidth, windowedHeight);
    } else {
        SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
}

static void handleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        closeWasRequested = true;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (event.data1 > 0 && event.data2 > 0 &&
            (event.data1 != clientWidth || event.data2 != clientHeight)) {
            clientWidth = event.data1;
            clientHeight = event.data2;
            sizeChanged = true;
            keepInside(&lookX, clientWidth);
            keepInside(&lookY, clientHeight);
        }
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        minimised = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        takeMouse(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        takeMouse(false);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
        minimised = false;
        break;
    }
}

static bool keyFromScancode(SDL_Scancode code, Key* key);

static void handleEvent(const SDL_Event& event) {
    Key key;
    if (event.type == SDL_QUIT) {
        closeWasRequested = true;
    } else if (event.type == SDL_WINDOWEVENT) {
        handleWindowEvent(event.window);
    } else if (event.type == SDL_MOUSEMOTION && mouseTaken) {
        lookX += event.motion.xrel;
        lookY += event.motion.yrel;
        keepInside(&lookX, clientWidth);
        keepInside(&lookY, clientHeight);
    } else if (event.type == SDL_KEYDOWN && !event.key.repeat) {
        const SDL_Scancode code = event.key.keysym.scancode;
        noteAnyPress();
        if (code == SDL_SCANCODE_F11 ||
            (code == SDL_SCANCODE_RETURN && (event.key.keysym.mod & KMOD_ALT)))
            toggleFullScreen();
        else if (keyFromScancode(code, &key))
            notePress(key);
    } else if (event.type == SDL_MOUSEBUTTONDOWN) {
        noteAnyPress();
    }
}

static void disableVSync() {
    // Refused where there is no swap control (Xvfb): frames then simply present as drawn.
    SDL_GL_SetSwapInterval(0);
}

static VSync enableVSync() {
    if (SDL_GL_SetSwapInterval(-1) == 0) return VSync::Adaptive;
    return SDL_GL_SetSwapInterval(1) == 0 ? VSync::On : VSync::Refused;
}

static void presentFrame() {
    SDL_GL_SwapWindow(window);
}

static SDL_Scancode scancodeOf(Key key) {
    switch (key) {
    case Key::Shift:
        return SDL_SCANCODE_LSHIFT;
    case Key::Escape:
        return SDL_SCANCODE_ESCAPE;
    case Key::Space:
        return SDL_SCANCODE_SPACE;
    case Key::A:
        return SDL_SCANCODE_A;
    case Key::D:
        return SDL_SCANCODE_D;
    case Key::S:
        return SDL_SCANCODE_S;
    case Key::W:
        return SDL_SCANCODE_W;
    case Key::F12:
        return SDL_SCANCODE_F12;
    }
    return SDL_SCANCODE_UNKNOWN;
}

// The arrow keys fly as W, A, S and D do.
static SDL_Scancode arrowOf(Key key) {
    switch (key) {
    case Key::W:
        return SDL_SCANCODE_UP;
    case Key::A:
        return SDL_SCANCODE_LEFT;
    case Key::S:
        return SDL_SCANCODE_DOWN;
    case Key::D:
        return SDL_SCANCODE_RIGHT;
    default:
        return SDL_SCANCODE_UNKNOWN;
    }
}

static bool keyFromScancode(SDL_Scancode code, Key* key) {
    if (code == SDL_SCANCODE_RSHIFT) code = SDL_SCANCODE_LSHIFT;
    for (Key k : {Key::W, Key::A, Key::S, Key::D}) {
        if (arrowOf(k) == code) code = scancodeOf(k);
    }
    for (Key k : {Key::Shift, Key::Escape, Key::Space, Key::A, Key::D, Key::S, Key::W, Key::F12}) {
        if (scancodeOf(k) == code) {
            *key = k;
            return true;
        }
    }
    return false;
}

// No event drives the drawing: the queue is read to keep key state current, the window alive,
// and for the close button, resizes and the full-screen switch. A minimised or hidden window
// sleeps here until something happens to it.
static void pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
    while (minimised && !closeWasRequested && SDL_WaitEvent(&event)) handleEvent(event);
}

static bool closeRequested() {
    return closeWasRequested;
}

static bool takeResize(int* width, int* height) {
    if (!sizeChanged) return false;
    sizeChanged = false;
    *width = clientWidth;
    *height = clientHeight;
    return true;
}

static bool keyDown(Key key) {
    const Uint8* state = SDL_GetKeyboardState(nullptr);
    const SDL_Scancode arrow = arrowOf(key);
    return state[scancodeOf(key)] || (key == Key::Shift && state[SDL_SCANCODE_RSHIFT]) ||
           (arrow != SDL_SCANCODE_UNKNOWN && state[arrow]);
}

// Screen pixels of the window's own screen: the window's client area is the screen here.
static void cursorPosition(int32_t* x, int32_t* y) {
    if (!window) {
        // No window yet: a cursor resting mid-screen turns nothing and never wraps.
        *x = platformConfig.width / 2;
        *y = platformConfig.height / 2;
        return;
    }
    if (ownCursor()) {
        *x = lookX;
        *y = lookY;
        return;
    }
    int gx, gy, wx, wy;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window, &wx, &wy);
    *x = gx - wx;
    *y = gy - wy;
}

static void setCursorPosition(int32_t x, int32_t y) {
    if (ownCursor()) {
        lookX = x;
        lookY = y;
        return;
    }
    if (window) SDL_WarpMouseInWindow(window, x, y);
}

static void showBox(const char* caption, const char* text) {
    // A box needs a display; without one SDL would run zenity, which fails with errors of its
    // own. The text is on standard error already.
    if (!displayNamed()) return;
    // Over the program's window where there is one, full screen included; and with the mouse
    // free to reach its button.
    if (window) takeMouse(false);
    const int cursorShown = SDL_ShowCursor(SDL_QUERY);
    SDL_ShowCursor(SDL_ENABLE);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption, text, window);
    SDL_ShowCursor(cursorShown);
}

} // namespace sdl

const PlatformBackend sdlBackend = {
    sdl::displayWidth, sdl::displayHeight,  sdl::createGLWindow,    sdl::disableVSync,
    sdl::enableVSync,  sdl::presentFrame,   sdl::pumpEvents,        sdl::closeRequested,
    sdl::keyDown,      sdl::cursorPosition, sdl::setCursorPosition, sdl::showBox,
    sdl::takeResize,
};
