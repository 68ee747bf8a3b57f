// platform.h: everything Cragfield asks of the machine it runs on, and nothing more; gl.h
// beside it is the one GL header. A backend (a table in platform_internal.h) supplies the
// window, context, keys and cursor; platform_common.cpp answers the rest the same everywhere.
// Linux: sdl/ (a real window) and headless/ (EGL off-screen, no input), chosen by
// linux_system.cpp, with posix_main.cpp and embedded_resources.cpp. Windows: win32/. Nothing
// outside platform/ includes a window-system header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input_state.h"

// What a full-screen screensaver shows on a desktop of several monitors: each monitor a view of
// its own at its own size, the primary monitor's view with the others black, or one view over
// the rectangle that holds them all.
enum class MonitorUse { each, primary, span };

struct PlatformConfig {
    bool headless = false;     // draw off-screen, no display and no input
    int width = 0, height = 0; // window or off-screen size; 0 x 0 = full screen at desktop size
    bool errorBoxes = true;    // false: errors go to standard error only, never to a modal box
    // A window another program hands over to be drawn into, at its size, reading no input: a
    // screensaver's (Linux: an X window; Windows: an HWND, drawn into through a child window).
    // hostRoot: the screen's root window, Linux only.
    uint64_t hostWindow = 0;
    bool hostRoot = false;
    bool screensaver = false; // full screen on the desktop's mode; Windows: a topmost pop-up
    MonitorUse monitors = MonitorUse::each; // a screensaver's; the rest cover the primary monitor
    bool gles = false; // an OpenGL ES 3.0 context instead of desktop OpenGL (--gles)
};

// Call once, before anything else of this header.
void configurePlatform(const PlatformConfig& config);

// Whether this backend can draw off-screen (--headless); the Windows one cannot.
bool platformOffersHeadless();
// Whether this backend can draw through OpenGL ES 3.0 (--gles); the Windows one cannot.
bool platformOffersGLES();

// The screen size in pixels (the window's or off-screen image's size where one was asked for),
// read afresh at each call; 0 when there is no display.
int displayWidth();
int displayHeight();

// Creates the window (or off-screen surface) and makes a GL context current on this thread.
// On failure it has shown the failing step's text in an error box and returns false.
bool createGLWindow(int width, int height);
void disableVSync();

// What the driver made of a request for a swap interval of 1.
enum class VSync { Refused, On, Adaptive };
// Asks for a swap interval of 1 (--vsync on): adaptive (-1, late frames are shown at once)
// where the driver offers it, otherwise 1.
VSync enableVSync();
void presentFrame();

// The GL functions beyond 1.1 that the program calls and that this platform's own resolver
// cannot find in the current context, each looked up once, now (Windows: wglGetProcAddress).
// Empty where the loader goes by the context's version and extensions alone (libepoxy on
// Linux): the start-up check judges those itself.
std::vector<std::string> unresolvedGLEntryPoints();

// A screensaver's views beyond the main window's, one a monitor (none but on a desktop of
// several monitors): their count, each one's size and whether it only stays black
// (MonitorUse::primary), and which one the GL context draws into and presentFrame shows. View 0
// is the main window, the one every other function speaks of; each view is presented before
// the next is drawn.
struct OtherView {
    int width = 0, height = 0;
    bool black = false;
};
int otherViewCount();
OtherView otherView(int view);
void drawIntoView(int view);

// Reads pending window-system events and fills input with the keyboard, the cursor and the
// screen size as they stand now: the machine's reading for the frame. Once per frame. While
// the window is minimised or hidden it waits for the next event instead: no frames are drawn
// then, and no time is burnt. F11 and Alt+Enter switch between the window and full screen here.
void pumpEvents(InputState& input);

// The window system asked to close the window (its close button).
bool closeRequested();

// True once after the window's client area changed size (a resize, full screen on or off),
// with its new size; displayWidth and displayHeight answer the new size from then on.
bool takeResize(int* width, int* height);

// Puts the cursor at screen pixel (x, y): the camera's wrap at the screen edges.
void setCursorPosition(int32_t x, int32_t y);

// Milliseconds since program start.
uint32_t tickCount();

// Shows text in a modal box captioned "ERROR" (unless boxes are off); always also written to
// standard error as "cragfield: TEXT".
void showErrorBox(const char* text);

// Something a person should know that does not end the program (F12 could not save the
// frame): on standard error, and where nothing shows standard error (not a terminal: started
// from a menu) also in a modal box captioned "Cragfield", unless boxes are off. As
// "cragfield: WHAT: WHY".
void showNotice(const char* what, const char* why);

// One line for the debugger (standard error here).
void debugOutput(const char* line);

struct ResourceBytes {
    const unsigned char* bytes = nullptr;
    size_t size = 0;
};

// The executable's embedded resource of the given type name and id; empty when missing.
ResourceBytes findResource(const char* type, int id);

[[noreturn]] void exitProcess(int status);
