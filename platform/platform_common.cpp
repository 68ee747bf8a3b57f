// platform_common.cpp: the parts of the platform layer that are the same on every backend:
// configuration and the choice of backend, the frame's input state, the clock and error text.
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/platform_internal.h"

PlatformConfig platformConfig;

static const PlatformBackend* backend;
static bool pressedSincePump[256]; // noted by the backends from key events
static bool anyPressSincePump;

void configurePlatform(const PlatformConfig& config) {
    platformConfig = config;
    backend = &chooseBackend(config);
}

// Before configurePlatform (an error while reading the options), the default configuration's.
static const PlatformBackend& active() {
    if (!backend) backend = &chooseBackend(platformConfig);
    return *backend;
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

void disableVSync() {
    active().disableVSync();
}

VSync enableVSync() {
    return active().enableVSync();
}

void presentFrame() {
    active().presentFrame();
}

// The keys the program reads: only these are asked of the backend.
static constexpr Key readKeys[] = {Key::Shift, Key::Escape, Key::Space, Key::A,
                                   Key::D,     Key::S,      Key::W,     Key::F12};

void pumpEvents(InputState& input) {
    active().pumpEvents();
    for (Key key : readKeys) {
        const uint8_t k = uint8_t(key);
        input.down[k] = active().keyDown(key);
        input.pressed[k] = pressedSincePump[k];
        pressedSincePump[k] = false;
    }
    input.anyPress = anyPressSincePump;
    anyPressSincePump = false;
    active().cursorPosition(&input.cursorX, &input.cursorY);
    input.screenWidth = active().displayWidth();
    input.screenHeight = active().displayHeight();
    input.closeRequested = active().closeRequested();
}

bool closeRequested() {
    return active().closeRequested();
}

bool takeResize(int* width, int* height) {
    return active().takeResize(width, height);
}

void notePress(Key key) {
    pressedSincePump[uint8_t(key)] = true;
    anyPressSincePump = true;
}

void noteAnyPress() {
    anyPressSincePump = true;
}

void setCursorPosition(int32_t x, int32_t y) {
    active().setCursorPosition(x, y);
}

uint32_t tickCount() {
    return systemTickCount();
}

void showErrorBox(const char* text) {
    std::fprintf(stderr, "ERROR: %s\n", text);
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
