// platform_common.cpp: the parts of the platform layer that are the same on every backend:
// configuration, key bookkeeping, scripted input, the clock, error text and process exit.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/platform_internal.h"

PlatformConfig platformConfig;
ScriptedInput scriptedInput;

static bool pressedSinceQuery[256];
static uint32_t nextVirtualTick;

void configurePlatform(const PlatformConfig& config) {
    platformConfig = config;
    nextVirtualTick = config.startTicks;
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

// Counted from program start, not from boot: the water's float clock would coarsen visibly
// after days of uptime.
static const auto programStart = std::chrono::steady_clock::now();
uint32_t tickCount() {
    if (platformConfig.virtualClock) {
        uint32_t now = nextVirtualTick;
        nextVirtualTick += platformConfig.frameMs;
        return now;
    }
    auto elapsed = std::chrono::steady_clock::now() - programStart;
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void reportErrorText(const char* text) {
    std::fprintf(stderr, "ERROR: %s\n", text);
}

void debugOutput(const char* line) {
    std::fputs(line, stderr);
    std::fflush(stderr);
}

void exitProcess(int status) {
    std::fflush(stdout);
    std::exit(status);
}
