// platform_common.cpp: the parts of the platform layer that are the same on every backend:
// configuration, key bookkeeping, scripted input, the virtual clock and error text.
#include <cmath>
#include <cstdio>

#include "platform/platform_internal.h"

PlatformConfig platformConfig;
ScriptedInput scriptedInput;

static bool pressedSinceQuery[256];
static uint64_t virtualReadings; // readings so far; the n-th is start + floor(n * frameMs)

void configurePlatform(const PlatformConfig& config) {
    platformConfig = config;
    virtualReadings = 0;
}

void notePress(Key key) {
    pressedSinceQuery[uint8_t(key)] = true;
}

bool queryKey(Key key, bool downNow) {
    bool pressed = downNow || pressedSinceQuery[uint8_t(key)];
    pressedSinceQuery[uint8_t(key)] = false;
    return pressed;
}

void scriptKeyTap(Key key) {
    notePress(key);
}

bool scriptedKeyPressed(Key key) {
    return queryKey(key, scriptedInput.keyDown[uint8_t(key)]);
}

void scriptedCursorPosition(int32_t* x, int32_t* y) {
    *x = scriptedInput.cursorX;
    *y = scriptedInput.cursorY;
}

void scriptedSetCursorPosition(int32_t x, int32_t y) {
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

void reportErrorText(const char* text) {
    std::fprintf(stderr, "ERROR: %s\n", text);
}
