// sdl_platform.cpp: the desktop backend on SDL2: a full-screen (or --window) window with a
// compatibility GL context, polled keys and cursor.
#include <SDL.h>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/platform_internal.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/x11_desktop.h"

namespace sdl {

struct SdlState {
    SDL_Window* window = nullptr;
    bool videoReady = false;
    bool closeWasRequested = false;
    int clientWidth = 0, clientHeight = 0; // the window's client area, once it exists
    bool sizeChanged = false;
    bool minimised = false;                    // or hidden: nothing to draw into
    int windowedWidth = 0, windowedHeight = 0; // the size to go back to when full screen ends
    // In a window (--window) the mouse is taken only while the window has the focus: relative
    // motion moves a cursor of our own over the client area, which the camera reads and wraps
    // as full screen's cursor at the screen's edges. Full screen keeps the system cursor.
    bool mouseTaken = false;
    int32_t lookX = 0, lookY = 0;
    SDL_GLContext context = nullptr;
    // A screensaver's other monitors, one window each: views drawn through the same context, or
    // plain black windows (MonitorUse::primary). Made once, with the main window.
    std::vector<SDL_Window*> others;
    bool othersBlack = false;
    // A classic Xinerama desktop's heads, which stand in for SDL's displays: without RandR SDL
    // sees one display over them all. Read once, as video starts; empty elsewhere.
    std::vector<MonitorRect> heads;
    bool spanAsked = false; // of a manager that spreads a full-screen window over several heads
};
static SdlState state;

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
    if (state.videoReady) return true;
    // Without a display SDL would try every driver, each with warnings of its own (Wayland's
    // about XDG_RUNTIME_DIR), and still fail: the one reason is said once, by createGLWindow.
    if (!displayNamed()) return false;
    // Relative motion from the pointer's moves against the window's centre rather than from
    // raw device deltas: absolute pointers (a tablet, a virtual machine's or a remote
    // desktop's pointer, a touch screen) send no deltas, and would turn nothing.
    SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_MODE_WARP, "1");
    const char* x = SDL_getenv("DISPLAY");
    if (x && *x && (!SDL_GetHint(SDL_HINT_VIDEODRIVER) || videoDriverAskedFor("x11"))) {
        X11Desktop desktop = readX11Desktop();
        // SDL's look for RandR would only print that it is missing.
        if (!desktop.randr) SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
        if (desktop.xineramaHeads.size() > 1) state.heads = std::move(desktop.xineramaHeads);
    }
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
    if (!driver || std::strcmp(driver, "x11") != 0) state.heads.clear();
    state.videoReady = true;
    return true;
}

static bool fullScreen() {
    return platformConfig.width == 0 || platformConfig.height == 0;
}

// The monitors are Xinerama's heads where SDL cannot see them, otherwise SDL's displays.
static bool onXineramaHeads() {
    return !state.heads.empty();
}

static int monitorCount() {
    return onXineramaHeads() ? int(state.heads.size()) : SDL_GetNumVideoDisplays();
}

// A screensaver on a desktop of several monitors covers them all, in the way it was asked to.
static bool coversSeveralMonitors() {
    return platformConfig.screensaver && initVideo() && monitorCount() > 1;
}

// The rectangle that holds every monitor.
static SDL_Rect desktopBounds() {
    if (onXineramaHeads()) {
        const MonitorRect all = boundsOf(state.heads);
        return {all.x, all.y, all.width, all.height};
    }
    SDL_Rect all;
    SDL_GetDisplayBounds(0, &all);
    for (int i = 1; i < SDL_GetNumVideoDisplays(); i++) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0) SDL_UnionRect(&all, &bounds, &all);
    }
    return all;
}

static bool spans() {
    return platformConfig.monitors == MonitorUse::span && coversSeveralMonitors();
}

// A screensaver's main window on a Xinerama desktop fills the primary head, Xinerama's first.
static bool onPrimaryHead() {
    return fullScreen() && coversSeveralMonitors() && onXineramaHeads() && !spans();
}

static int displayWidth() {
    if (state.window) return state.clientWidth;
    if (!fullScreen()) return platformConfig.width;
    if (spans()) return desktopBounds().w;
    if (onPrimaryHead()) return state.heads[0].width;
    SDL_DisplayMode mode;
    if (!initVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
    return mode.w;
}

static int displayHeight() {
    if (state.window) return state.clientHeight;
    if (!fullScreen()) return platformConfig.height;
    if (spans()) return desktopBounds().h;
    if (onPrimaryHead()) return state.heads[0].height;
    SDL_DisplayMode mode;
    if (!initVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
    return mode.h;
}

static bool ownCursor() {
    return state.window && !fullScreen();
}

static void keepInside(int32_t* value, int size) {
    if (*value > size - 1) *value = size - 1;
    if (*value < 0) *value = 0;
}

// Relative motion hides the cursor and keeps it in the window; given back, it shows again.
static void takeMouse(bool take) {
    if (!ownCursor() || take == state.mouseTaken) return;
    state.mouseTaken = take && SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
    if (!state.mouseTaken) SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_ShowCursor(state.mouseTaken ? SDL_DISABLE : SDL_ENABLE);
}

static bool fail(const char* text) {
    ::showErrorBox(text);
    return false;
}

// An SDL step's failure: what failed, then the call and SDL's own reason.
static bool failSDL(const char* what, const char* call) {
    char text[512];
    std::snprintf(text, sizeof text, "SDL: %s (%s: %s)", what, call, SDL_GetError());
    return fail(text);
}

// A window that fills one head of a Xinerama desktop, where SDL's full screen would fill them
// all: created on the head, and marked full screen before it is mapped, so that a manager fits
// it to that head and keeps it there (with none, it stays where it was put).
static SDL_Window* createOnHead(const MonitorRect& head) {
    SDL_Window* window = SDL_CreateWindow(
        "Cragfield Terrain", head.x, head.y, head.width, head.height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP);
    if (window) markFullScreen(window);
    return window;
}

// A window on each monitor but the primary, full screen there, drawn through the main window's
// context (the same pixel format, asked for by the attributes already set): a view, or black.
static bool createOtherWindows() {
    state.othersBlack = platformConfig.monitors == MonitorUse::primary;
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_FULLSCREEN_DESKTOP;
    for (int i = 1; i < monitorCount(); i++) {
        SDL_Window* window = nullptr;
        if (onXineramaHeads()) {
            window = createOnHead(state.heads[size_t(i)]);
        } else {
            SDL_Rect bounds;
            if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
            window = SDL_CreateWindow("Cragfield Terrain", bounds.x, bounds.y, bounds.w, bounds.h,
                                      flags);
        }
        if (!window)
            return failSDL("cannot create a window on another monitor", "SDL_CreateWindow");
        state.others.push_back(window);
        if (SDL_GL_MakeCurrent(window, state.context) != 0)
            return failSDL("cannot draw into the window on another monitor", "SDL_GL_MakeCurrent");
        SDL_ShowWindow(window);
    }
    SDL_GL_MakeCurrent(state.window, state.context);
    return true;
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
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8) || SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1))
        return failSDL("cannot ask for the window's OpenGL pixel format", "SDL_GL_SetAttribute");
    // --gles: an ES 3.0 context, whose renderer draws its full-screen passes from buffers.
    const bool profileRefused =
        platformConfig.gles
            ? SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES) ||
                  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3) ||
                  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0)
            : SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                                  SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    if (profileRefused)
        return failSDL("cannot ask for the window's OpenGL pixel format", "SDL_GL_SetAttribute");

    SDL_ShowCursor(fullScreen() ? SDL_DISABLE : SDL_ENABLE); // a window hides it once focused

    // Full screen at the desktop size; where that is refused, an ordinary window of the same
    // client size, its frame at the screen origin.
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
    if (spans()) {
        // One borderless window over every monitor: no window manager full-screens that.
        const SDL_Rect all = desktopBounds();
        state.window = SDL_CreateWindow("Cragfield Terrain", all.x, all.y, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN |
                                            SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP);
        // Over Xinerama's heads a manager that offers to spread a full-screen window over
        // several is asked to (EWMH); one that does not (openbox) leaves this one where it is.
        state.spanAsked = state.window && onXineramaHeads() && managerSpansMonitors(state.window);
        if (state.spanAsked) markFullScreen(state.window);
    } else if (onPrimaryHead()) {
        state.window = createOnHead(state.heads[0]);
    } else if (fullScreen()) {
        // The primary monitor is SDL's first display, not always the one at the origin. With a
        // window on each monitor, the one without the focus must not give its monitor up.
        SDL_Rect primary = {0, 0, 0, 0};
        if (coversSeveralMonitors()) {
            SDL_GetDisplayBounds(0, &primary);
            SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        }
        const Uint32 full =
            coversSeveralMonitors() ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_FULLSCREEN;
        state.window = SDL_CreateWindow("Cragfield Terrain", primary.x, primary.y, width, height,
                                        flags | full);
    }
    if (!state.window)
        state.window = SDL_CreateWindow("Cragfield Terrain", 0, 0, width, height, flags);
    if (!state.window) {
        // A visual without stencil bits still draws the same picture, only slower.
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        state.window = SDL_CreateWindow("Cragfield Terrain", 0, 0, width, height, flags);
    }
    if (!state.window) {
        // SDL picks the GL visual when it creates the window: a refusal there is the pixel
        // format's failure, not the window's.
        const char* why = SDL_GetError();
        if (std::strstr(why, "visual") || std::strstr(why, "pixel format"))
            return failSDL("no OpenGL pixel format of 8 bits a channel for the window",
                           "SDL_CreateWindow");
        return failSDL("cannot create the window", "SDL_CreateWindow");
    }

    state.context = SDL_GL_CreateContext(state.window);
    if (!state.context) return failSDL("cannot create the OpenGL context", "SDL_GL_CreateContext");
    if (SDL_GL_MakeCurrent(state.window, state.context) != 0)
        return failSDL("cannot make the OpenGL context current", "SDL_GL_MakeCurrent");

    SDL_GetWindowSize(state.window, &state.clientWidth, &state.clientHeight);
    state.lookX = state.clientWidth / 2;
    state.lookY = state.clientHeight / 2;
    state.windowedWidth = fullScreen() ? width * 3 / 4 : width;
    state.windowedHeight = fullScreen() ? height * 3 / 4 : height;
    if (coversSeveralMonitors() && !spans() && !createOtherWindows()) return false;
    SDL_ShowWindow(state.window);
    SDL_RaiseWindow(state.window);
    // Once mapped: a manager takes the request only for a window it manages.
    if (state.spanAsked) askFullScreenMonitors(state.window, edgeMonitors(state.heads));
    return true;
}

// Full screen at the desktop's own size (no mode change), or back to the window it was.
static void toggleFullScreen() {
    if (SDL_GetWindowFlags(state.window) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(state.window, 0);
        SDL_SetWindowSize(state.window, state.windowedWidth, state.windowedHeight);
    } else {
        SDL_GetWindowSize(state.window, &state.windowedWidth, &state.windowedHeight);
        SDL_SetWindowFullscreen(state.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
}

// The other monitors' windows keep their size; they only close.
static void handleOtherWindowEvent(const SDL_WindowEvent& event) {
    if (event.event == SDL_WINDOWEVENT_CLOSE) state.closeWasRequested = true;
}

static void handleWindowEvent(const SDL_WindowEvent& event) {
    if (event.windowID != SDL_GetWindowID(state.window)) return handleOtherWindowEvent(event);
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        state.closeWasRequested = true;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (event.data1 > 0 && event.data2 > 0 &&
            (event.data1 != state.clientWidth || event.data2 != state.clientHeight)) {
            state.clientWidth = event.data1;
            state.clientHeight = event.data2;
            state.sizeChanged = true;
            keepInside(&state.lookX, state.clientWidth);
            keepInside(&state.lookY, state.clientHeight);
        }
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        state.minimised = true;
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
        state.minimised = false;
        break;
    }
}

static void handleEvent(const SDL_Event& event) {
    Key key;
    if (event.type == SDL_QUIT) {
        state.closeWasRequested = true;
    } else if (event.type == SDL_WINDOWEVENT) {
        handleWindowEvent(event.window);
    } else if (event.type == SDL_MOUSEMOTION && state.mouseTaken) {
        state.lookX += event.motion.xrel;
        state.lookY += event.motion.yrel;
        keepInside(&state.lookX, state.clientWidth);
        keepInside(&state.lookY, state.clientHeight);
    } else if (event.type == SDL_KEYDOWN && !event.key.repeat) {
        const SDL_Scancode code = event.key.keysym.scancode;
        noteAnyPress();
        if (code == SDL_SCANCODE_F11 ||
            (code == SDL_SCANCODE_RETURN && (event.key.keysym.mod & KMOD_ALT)))
            toggleFullScreen();
        else if (sdlKeyOfScancode(code, &key))
            notePress(key);
    } else if (event.type == SDL_MOUSEBUTTONDOWN) {
        noteAnyPress();
    }
}

// The main window keeps the pace: the other views are shown at once after it.
static bool setSwapInterval(int interval) {
    for (SDL_Window* other : state.others) {
        SDL_GL_MakeCurrent(other, state.context);
        SDL_GL_SetSwapInterval(0);
    }
    if (!state.others.empty()) SDL_GL_MakeCurrent(state.window, state.context);
    return SDL_GL_SetSwapInterval(interval) == 0;
}

// The view drawn into: a swap of another window than the current one may show nothing.
static void presentFrame() {
    SDL_GL_SwapWindow(SDL_GL_GetCurrentWindow());
}

static int otherViewCount() {
    return int(state.others.size());
}

static OtherView otherView(int view) {
    OtherView other;
    SDL_GL_GetDrawableSize(state.others[size_t(view - 1)], &other.width, &other.height);
    other.black = state.othersBlack;
    return other;
}

static void drawIntoView(int view) {
    SDL_GL_MakeCurrent(view == 0 ? state.window : state.others[size_t(view - 1)], state.context);
}

static constexpr SDL_Scancode scancodeOf(Arrow arrow) {
    switch (arrow) {
    case Arrow::up:
        return SDL_SCANCODE_UP;
    case Arrow::down:
        return SDL_SCANCODE_DOWN;
    case Arrow::left:
        return SDL_SCANCODE_LEFT;
    case Arrow::right:
        return SDL_SCANCODE_RIGHT;
    case Arrow::none:
        break;
    }
    return SDL_SCANCODE_UNKNOWN;
}

// SDL's scancodes for each key the program reads: its own and its arrow's.
struct SdlKey {
    Key key;
    SDL_Scancode code, arrow;
};
static constexpr SdlKey sdlKeys[] = {
#define CRAGFIELD_SDL_KEY(name, code, sdl, arrow)                                                  \
    {Key::name, SDL_SCANCODE_##sdl, scancodeOf(Arrow::arrow)},
    CRAGFIELD_KEYS(CRAGFIELD_SDL_KEY)
#undef CRAGFIELD_SDL_KEY
};

// No event drives the drawing: the queue is read to keep key state current, the window alive,
// and for the close button, resizes and the full-screen switch. A minimised or hidden window
// sleeps here until something happens to it.
static void pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
    while (state.minimised && !state.closeWasRequested && SDL_WaitEvent(&event)) handleEvent(event);
}

static bool closeRequested() {
    return state.closeWasRequested;
}

static bool takeResize(int* width, int* height) {
    if (!state.sizeChanged) return false;
    state.sizeChanged = false;
    *width = state.clientWidth;
    *height = state.clientHeight;
    return true;
}

static bool keyDown(Key key) {
    return sdlKeyDownIn(SDL_GetKeyboardState(nullptr), key);
}

// Screen pixels of the window's own screen: the window's client area is the screen here.
static void cursorPosition(int32_t* x, int32_t* y) {
    if (!state.window) {
        // No window yet: a cursor resting mid-screen turns nothing and never wraps.
        *x = platformConfig.width / 2;
        *y = platformConfig.height / 2;
        return;
    }
    if (ownCursor()) {
        *x = state.lookX;
        *y = state.lookY;
        return;
    }
    // Over one of our windows, SDL's own reading follows every motion the window is sent,
    // absolute ones included (a tablet, a virtual machine's pointer, a remote desktop, XTest);
    // the global reading is refreshed only by relative motion, and would miss those. Over
    // another monitor's window the reading is moved into the main window's frame.
    int wx, wy;
    if (SDL_Window* focus = SDL_GetMouseFocus()) {
        SDL_GetMouseState(x, y);
        if (focus == state.window) return;
        int fx, fy;
        SDL_GetWindowPosition(focus, &fx, &fy);
        SDL_GetWindowPosition(state.window, &wx, &wy);
        *x += fx - wx;
        *y += fy - wy;
        return;
    }
    int gx, gy;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(state.window, &wx, &wy);
    *x = gx - wx;
    *y = gy - wy;
}

static void setCursorPosition(int32_t x, int32_t y) {
    if (ownCursor()) {
        state.lookX = x;
        state.lookY = y;
        return;
    }
    if (state.window) SDL_WarpMouseInWindow(state.window, x, y);
}

static void showBox(const char* caption, const char* text) {
    // A box needs a display; without one SDL would run zenity, which fails with errors of its
    // own. The text is on standard error already.
    if (!displayNamed()) return;
    // Over the program's window where there is one, full screen included; and with the mouse
    // free to reach its button.
    if (state.window) takeMouse(false);
    const int cursorShown = SDL_ShowCursor(SDL_QUERY);
    SDL_ShowCursor(SDL_ENABLE);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption, text, state.window);
    SDL_ShowCursor(cursorShown);
}

} // namespace sdl

// SDL tells the two Shift keys apart; either is the program's Shift.
// SDL tells the two Shift keys apart; either is the program's Shift.
bool sdlKeyOfScancode(int scancode, Key* key) {
    if (scancode == SDL_SCANCODE_RSHIFT) scancode = SDL_SCANCODE_LSHIFT;
    for (const sdl::SdlKey& entry : sdl::sdlKeys) {
        if (scancode == entry.code || (entry.arrow && scancode == entry.arrow)) {
            *key = entry.key;
            return true;
        }
    }
    return false;
}

bool sdlKeyDownIn(const uint8_t* keyboard, Key key) {
    for (const sdl::SdlKey& entry : sdl::sdlKeys) {
        if (entry.key != key) continue;
        return keyboard[entry.code] || (entry.arrow && keyboard[entry.arrow]) ||
               (key == Key::Shift && keyboard[SDL_SCANCODE_RSHIFT]);
    }
    return false;
}

const PlatformBackend sdlBackend = {
    .displayWidth = sdl::displayWidth,
    .displayHeight = sdl::displayHeight,
    .createGLWindow = sdl::createGLWindow,
    .setSwapInterval = sdl::setSwapInterval,
    .presentFrame = sdl::presentFrame,
    .pumpEvents = sdl::pumpEvents,
    .closeRequested = sdl::closeRequested,
    .keyDown = sdl::keyDown,
    .cursorPosition = sdl::cursorPosition,
    .setCursorPosition = sdl::setCursorPosition,
    .showBox = sdl::showBox,
    .takeResize = sdl::takeResize,
    .otherViewCount = sdl::otherViewCount,
    .otherView = sdl::otherView,
    .drawIntoView = sdl::drawIntoView,
};
