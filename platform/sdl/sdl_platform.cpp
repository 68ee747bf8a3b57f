// sdl_platform.cpp: the desktop backend on SDL2: a full-screen (or --window) window with a
// compatibility GL context, polled keys and cursor. Headless runs hand the surface to EGL.
#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/headless/egl_headless.h"
#include "platform/platform_internal.h"

static SDL_Window* window;
static bool videoReady;
static bool closeWasRequested;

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

static bool initVideo() {
    if (videoReady) return true;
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

bool platformOffersHeadless() {
    return true;
}

static bool fullScreen() {
    return platformConfig.width == 0 || platformConfig.height == 0;
}

int displayWidth() {
    if (platformConfig.headless || !fullScreen()) return platformConfig.width;
    SDL_DisplayMode mode;
    if (!initVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
    return mode.w;
}

int displayHeight() {
    if (platformConfig.headless || !fullScreen()) return platformConfig.height;
    SDL_DisplayMode mode;
    if (!initVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
    return mode.h;
}

static bool fail(const char* text) {
    showErrorBox(text);
    return false;
}

bool createGLWindow(int width, int height) {
    if (platformConfig.headless) return headlessCreateGLWindow(width, height);

    if (!initVideo()) {
        fail("Failed To Register The Window Class.");
        std::fprintf(stderr, "(%s; with no display, run with --headless)\n", SDL_GetError());
        return false;
    }

    // 32-bit colour, double-buffered, no depth buffer of its own; a compatibility context,
    // since the shading pass draws its quad with glBegin.
    if (SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8) || SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8) ||
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8) || SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0) ||
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0) ||
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1) ||
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY))
        return fail("Can't Set The PixelFormat.");

    SDL_ShowCursor(SDL_DISABLE);

    // Full screen at the desktop size; where that is refused, an ordinary window of the same
    // client size, its frame at the screen origin.
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (fullScreen())
        window = SDL_CreateWindow("Cragfield Terrain", 0, 0, width, height,
                                  flags | SDL_WINDOW_FULLSCREEN);
    if (!window) window = SDL_CreateWindow("Cragfield Terrain", 0, 0, width, height, flags);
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

    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    return true;
}

void disableVSync() {
    // Refused where there is no swap control (Xvfb): frames then simply present as drawn.
    if (!platformConfig.headless) SDL_GL_SetSwapInterval(0);
}

void presentFrame() {
    if (platformConfig.headless)
        headlessPresent();
    else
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

static bool keyFromScancode(SDL_Scancode code, Key* key) {
    if (code == SDL_SCANCODE_RSHIFT) code = SDL_SCANCODE_LSHIFT;
    for (Key k : {Key::Shift, Key::Escape, Key::Space, Key::A, Key::D, Key::S, Key::W, Key::F12}) {
        if (scancodeOf(k) == code) {
            *key = k;
            return true;
        }
    }
    return false;
}

// No event drives the program: the queue is read only to keep key state current, the window
// alive, and to honour the close button.
void pumpEvents() {
    if (platformConfig.headless) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        Key key;
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
            closeWasRequested = true;
        else if (event.type == SDL_KEYDOWN && !event.key.repeat &&
                 keyFromScancode(event.key.keysym.scancode, &key))
            notePress(key);
    }
}

bool closeRequested() {
    return closeWasRequested;
}

bool keyPressed(Key key) {
    if (scriptedInput.active) return scriptedKeyPressed(key);
    if (platformConfig.headless) return queryKey(key, false);
    const Uint8* state = SDL_GetKeyboardState(nullptr);
    bool down = state[scancodeOf(key)] || (key == Key::Shift && state[SDL_SCANCODE_RSHIFT]);
    return queryKey(key, down);
}

// Screen pixels of the window's own screen: the window's client area is the screen here.
void cursorPosition(int32_t* x, int32_t* y) {
    if (scriptedInput.active) return scriptedCursorPosition(x, y);
    if (platformConfig.headless || !window) {
        // No mouse: a cursor resting mid-screen turns nothing and never wraps.
        *x = platformConfig.width / 2;
        *y = platformConfig.height / 2;
        return;
    }
    int gx, gy, wx, wy;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window, &wx, &wy);
    *x = gx - wx;
    *y = gy - wy;
}

void setCursorPosition(int32_t x, int32_t y) {
    if (scriptedInput.active) return scriptedSetCursorPosition(x, y);
    if (!platformConfig.headless && window) SDL_WarpMouseInWindow(window, x, y);
}

void showErrorBox(const char* text) {
    reportErrorText(text);
    // A modal box blocks forever where nobody can answer it: never in headless runs.
    if (platformConfig.errorBoxes && !platformConfig.headless)
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "ERROR", text, nullptr);
}

// Counted from program start, not from boot: the water's float clock would coarsen visibly
// after days of uptime.
static const auto programStart = std::chrono::steady_clock::now();
uint32_t systemTickCount() {
    auto elapsed = std::chrono::steady_clock::now() - programStart;
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void debugOutput(const char* line) {
    std::fputs(line, stderr);
    std::fflush(stderr);
}

void exitProcess(int status) {
    std::fflush(stdout);
    std::exit(status);
}
