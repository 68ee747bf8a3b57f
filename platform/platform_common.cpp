// platform_common.cpp: the parts of the platform layer that are the same on every backend:
// configuration and the choice of backend, the frame's input state, the swap interval asked
// for, the clock and error text.
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/platform_internal.h"

PlatformConfig platformConfig;

// What the common part keeps between calls.
struct PlatformState {
    const PlatformBackend* backend = nullptr;
    bool pressedSincePump[256] = {}; // noted by the backends from key events
    bool anyPressSincePump = false;
};
static PlatformState platform;

void configurePlatform(const PlatformConfig& config, const PlatformBackend& backend) {
    platformConfig = config;
    platform.backend = &backend;
}

void configurePlatform(const PlatformConfig& config) {
    configurePlatform(config, chooseBackend(config));
}

// Before configurePlatform (an error while reading the options), the default configuration's.
static const PlatformBackend& active() {
    if (!platform.backend) platform.backend = &chooseBackend(platformConfig);
    return *platform.backend;
}

int displayWidth() {
    return active().displayWidth();
}

int displayHeight() {
    return active().displayHeight();
}

bool createGLWindow(int width, int height) {
    return active().createGLWindow(width, height);
}

// Whether to wait is the run's plan (a screensaver asks for the display's pace unless --vsync
// says otherwise); this only asks the driver.
void disableVSync() {
    // Refused where there is no swap control (Xvfb): frames then simply present as drawn.
    active().setSwapInterval(0);
}

VSync enableVSync() {
    if (active().setSwapInterval(-1)) return VSync::Adaptive;
    return active().setSwapInterval(1) ? VSync::On : VSync::Refused;
}

void presentFrame() {
    active().presentFrame();
}

int otherViewCount() {
    return active().otherViewCount ? active().otherViewCount() : 0;
}

OtherView otherView(int view) {
    return active().otherView(view);
}

void drawIntoView(int view) {
    if (active().drawIntoView) active().drawIntoView(view);
}

// A window handed over belongs to its owner, input included: the screensaver that owns it
// ends the program itself. There no key is ever down or pressed, and the cursor rests
// mid-screen, turning nothing and never wrapping; so it does on a backend with no keyboard or
// no cursor of its own (off-screen).
static bool readsInput() {
    return !platformConfig.hostWindow && !platformConfig.hostRoot;
}

void pumpEvents(InputState& input) {
    const PlatformBackend& backend = active();
    backend.pumpEvents();
    const bool reads = readsInput();
    for (const KeyInfo& info : keyList) {
        const uint8_t k = uint8_t(info.key);
        input.down[k] = reads && backend.keyDown && backend.keyDown(info.key);
        input.pressed[k] = reads && platform.pressedSincePump[k];
        platform.pressedSincePump[k] = false;
    }
    input.anyPress = reads && platform.anyPressSincePump;
    platform.anyPressSincePump = false;
    const bool cursor = reads && backend.cursorPosition;
    if (cursor) backend.cursorPosition(&input.cursorX, &input.cursorY);
    input.screenWidth = backend.displayWidth();
    input.screenHeight = backend.displayHeight();
    if (!cursor) {
        input.cursorX = input.screenWidth / 2;
        input.cursorY = input.screenHeight / 2;
    }
    input.closeRequested = backend.closeRequested();
}

bool closeRequested() {
    return active().closeRequested();
}

bool takeResize(int* width, int* height) {
    return active().takeResize(width, height);
}

void notePress(Key key) {
    platform.pressedSincePump[uint8_t(key)] = true;
    platform.anyPressSincePump = true;
}

void noteAnyPress() {
    platform.anyPressSincePump = true;
}

void setCursorPosition(int32_t x, int32_t y) {
    if (readsInput() && active().setCursorPosition) active().setCursorPosition(x, y);
}

uint32_t tickCount() {
    return systemTickCount();
}

void showErrorBox(const char* text) {
    // On standard error in the program's own words, like every other message; the box keeps
    // its caption.
    std::fprintf(stderr, "cragfield: %s\n", text);
    // A modal box waits forever where nobody can answer it: tests and scripts turn boxes off.
    if (platformConfig.errorBoxes && active().showBox) active().showBox("ERROR", text);
}

void showNotice(const char* what, const char* why) {
    std::fprintf(stderr, "cragfield: %s: %s\n", what, why);
    if (!platformConfig.errorBoxes || !active().showBox || isatty(fileno(stderr))) return;
    // The reason on a line of its own: a box does not wrap a long path.
    const std::string text = std::string(what) + ":\n\n" + why;
    active().showBox("Cragfield", text.c_str());
}
