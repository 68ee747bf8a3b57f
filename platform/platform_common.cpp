// platform_common.cpp: the parts of the platform layer that are the same on every backend:
// configuration and the choice of backend, scripted input in place of keyboard and cursor, the
// asynchronous key meaning, the virtual clock and error text.
#include <cmath>
#include <cstdio>

#include "platform/platform_internal.h"

PlatformConfig platformConfig;
ScriptedInput scriptedInput;

static const PlatformBackend* backend;
static bool pressedSinceQuery[256];
static uint64_t virtualReadings; // readings so far; the n-th is start + floor(n * frameMs)

void configurePlatform(const PlatformConfig& config) {
    platformConfig = config;
    virtualReadings = 0;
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

void pumpEvents() {
    active().pumpEvents();
}

bool closeRequested() {
    return active().closeRequested();
}

bool takeResize(int* width, int* height) {
    return active().takeResize(width, height);
}

void notePress(Key key) {
    pressedSinceQuery[uint8_t(key)] = true;
}

void scriptKeyTap(Key key) {
    notePress(key);
}

bool keyPressed(Key key) {
    const bool scripted = scriptedInput.active && !scriptedInput.fromMachine[uint8_t(key)];
    const bool downNow = scripted ? scriptedInput.keyDown[uint8_t(key)] : active().keyDown(key);
    const bool pressed = downNow || pressedSinceQuery[uint8_t(key)];
    pressedSinceQuery[uint8_t(key)] = false;
    return pressed;
}

void cursorPosition(int32_t* x, int32_t* y) {
    if (!scriptedInput.active) return active().cursorPosition(x, y);
    *x = scriptedInput.cursorX;
    *y = scriptedInput.cursorY;
}

void setCursorPosition(int32_t x, int32_t y) {
    if (!scriptedInput.active) return active().setCursorPosition(x, y);
    scriptedInput.cursorX = x;
    scriptedInput.cursorY = y;
    scriptedInput.cursorMoves++;
}

uint32_t tickCount() {
    if (platformConfig.virtualClock) {
        double offset = std::floor(double(virtualReadings++) * platformConfig.frameMs);
        return platformConfig.startTicks + uint32_t(uint64_t(offset));
    }
    return systemTickCount();
}

void showErrorBox(const char* text) {
    std::fprintf(stderr, "ERROR: %s\n", text);
    // A modal box waits forever where nobody can answer it: tests and scripts turn boxes off.
    if (platformConfig.errorBoxes && active().showErrorBox) active().showErrorBox(text);
}
