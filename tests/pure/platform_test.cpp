// platform_test.cpp: the platform layer's own rules, without a display: the input state a
// reading fills, what the common part asks of a backend (input, swap interval), the SDL
// backend's keys, the monitors' layout arithmetic, and the embedded shader texts.
#include <SDL.h>
#include <gtest/gtest.h>
#include <vector>

#include "platform/monitor_layout.h"
#include "platform/platform_internal.h"
#include "platform/sdl/sdl_backend.h"
#include "tests/shader_resources_check.h"

TEST(InputState, APressBetweenTwoReadingsCountsInTheNextStateOnly) {
    configurePlatform(PlatformConfig{.headless = true, .width = 64, .height = 48});
    InputState state;
    pumpEvents(state);
    // Off-screen: the screen is the image, and a cursor resting mid-image turns nothing.
    EXPECT_EQ(state.screenWidth, 64);
    EXPECT_EQ(state.screenHeight, 48);
    EXPECT_EQ(state.cursorX, 32);
    EXPECT_EQ(state.cursorY, 24);
    EXPECT_FALSE(state.held(Key::Escape));

    notePress(Key::Escape); // down and up again between two readings, as an event reports it
    pumpEvents(state);
    EXPECT_TRUE(state.held(Key::Escape));
    EXPECT_FALSE(state.down[uint8_t(Key::Escape)]) << "pressed, but no longer down";
    EXPECT_FALSE(state.held(Key::W)) << "a press belongs to its own key";
    EXPECT_TRUE(state.held(Key::Escape)) << "reading the state clears nothing";

    pumpEvents(state);
    EXPECT_FALSE(state.held(Key::Escape)) << "the press belonged to the previous reading";
}

// A backend of the test's own: it answers what it is told and writes down the swap intervals
// asked of it.
struct FakeMachine {
    bool keysDown = false;
    int32_t cursorX = 0, cursorY = 0;
    std::vector<int> intervalsAsked;
    std::vector<int> intervalsTaken; // the driver takes these, refuses the rest
    int cursorMoves = 0;
};
static FakeMachine fake;

static const PlatformBackend fakeBackend = {
    .displayWidth = [] { return 100; },
    .displayHeight = [] { return 80; },
    .setSwapInterval =
        [](int interval) {
            fake.intervalsAsked.push_back(interval);
            for (int taken : fake.intervalsTaken) {
                if (taken == interval) return true;
            }
            return false;
        },
    .pumpEvents = [] {},
    .closeRequested = [] { return false; },
    .keyDown = [](Key) { return fake.keysDown; },
    .cursorPosition =
        [](int32_t* x, int32_t* y) {
            *x = fake.cursorX;
            *y = fake.cursorY;
        },
    .setCursorPosition = [](int32_t, int32_t) { fake.cursorMoves++; },
};

// A window handed over reads no input: its owner's keys and cursor are never the program's.
TEST(PlatformInput, AWindowHandedOverReadsNoKeysNoCursorAndMovesNoCursor) {
    const struct {
        const char* name;
        PlatformConfig config;
        bool reads;
    } cases[] = {
        {"own window", {}, true},
        {"own full screen as a screensaver", {.screensaver = true}, true},
        {"window given by id", {.hostWindow = 0x2a00007}, false},
        {"root window", {.hostRoot = true}, false},
    };
    for (const auto& c : cases) {
        fake = FakeMachine{};
        fake.keysDown = true;
        fake.cursorX = 7;
        fake.cursorY = 9;
        configurePlatform(c.config, fakeBackend);
        notePress(Key::Space);
        InputState input;
        pumpEvents(input);
        for (const KeyInfo& info : keyList) {
            EXPECT_EQ(input.down[uint8_t(info.key)], c.reads) << c.name << ", " << info.name;
            EXPECT_EQ(input.pressed[uint8_t(info.key)], c.reads && info.key == Key::Space)
                << c.name << ", " << info.name;
        }
        EXPECT_EQ(input.anyPress, c.reads) << c.name;
        EXPECT_EQ(input.cursorX, c.reads ? 7 : 50) << c.name << ": rests mid-window when not read";
        EXPECT_EQ(input.cursorY, c.reads ? 9 : 40) << c.name;
        EXPECT_EQ(input.screenWidth, 100) << c.name;
        EXPECT_EQ(input.screenHeight, 80) << c.name;
        setCursorPosition(1, 2);
        EXPECT_EQ(fake.cursorMoves, c.reads ? 1 : 0) << c.name << ": the owner's cursor stays";

        pumpEvents(input);
        EXPECT_FALSE(input.pressed[uint8_t(Key::Space)]) << c.name << ": a press counts once";
    }
}

// Adaptive first, then 1; 0 to turn the wait off, in every kind of window: whether to wait is
// the plan's choice.
TEST(PlatformVSync, AdaptiveIntervalFirstThenOneAndZeroToTurnItOff) {
    const struct {
        const char* name;
        PlatformConfig config;
        std::vector<int> taken;
        VSync enabled;
        std::vector<int> enableAsks, disableAsks;
    } cases[] = {
        {"adaptive offered", {}, {-1, 0, 1}, VSync::Adaptive, {-1}, {0}},
        {"no adaptive", {}, {0, 1}, VSync::On, {-1, 1}, {0}},
        {"no swap control", {}, {}, VSync::Refused, {-1, 1}, {0}},
        {"screensaver", {.screensaver = true}, {0, 1}, VSync::On, {-1, 1}, {0}},
        {"window given", {.hostWindow = 5}, {0, 1}, VSync::On, {-1, 1}, {0}},
        {"root window", {.hostRoot = true}, {-1, 0, 1}, VSync::Adaptive, {-1}, {0}},
    };
    for (const auto& c : cases) {
        fake = FakeMachine{};
        fake.intervalsTaken = c.taken;
        configurePlatform(c.config, fakeBackend);
        EXPECT_EQ(enableVSync(), c.enabled) << c.name;
        EXPECT_EQ(fake.intervalsAsked, c.enableAsks) << c.name;
        fake.intervalsAsked.clear();
        disableVSync();
        EXPECT_EQ(fake.intervalsAsked, c.disableAsks) << c.name;
    }
}

// The SDL backend's two readings of a key, the pressed event's scancode and the polled
// keyboard state, agree over every scancode: each reads as at most one key of the list, and
// every key of the list is read from at least its own scancode and its arrow's.
TEST(SdlKeys, EventsAndPolledStateReadEveryScancodeAsTheSameKey) {
    int scancodesOf[256] = {};
    for (int code = 0; code < SDL_NUM_SCANCODES; code++) {
        Uint8 keyboard[SDL_NUM_SCANCODES] = {};
        keyboard[code] = 1;
        Key fromEvent{};
        const bool read = sdlKeyOfScancode(code, &fromEvent);
        int downKeys = 0;
        for (const KeyInfo& info : keyList) {
            const bool down = sdlKeyDownIn(keyboard, info.key);
            downKeys += down;
            if (down) {
                EXPECT_TRUE(read) << "scancode " << code << " held reads as " << info.name;
                EXPECT_EQ(fromEvent, info.key) << "scancode " << code;
            }
        }
        EXPECT_EQ(downKeys, read ? 1 : 0) << "scancode " << code;
        if (read) scancodesOf[uint8_t(fromEvent)]++;
    }
    for (const KeyInfo& info : keyList) {
        EXPECT_GE(scancodesOf[uint8_t(info.key)], info.arrow == Arrow::none ? 1 : 2) << info.name;
    }
}

// What a person presses for each key, SDL's name for it against the list's.
TEST(SdlKeys, KeysAreTheOnesNamedArrowsFlyAsWasdAndEitherShiftIsShift) {
    const struct {
        SDL_Scancode code;
        bool read;
        Key key;
    } cases[] = {
        {SDL_SCANCODE_LSHIFT, true, Key::Shift},
        {SDL_SCANCODE_RSHIFT, true, Key::Shift},
        {SDL_SCANCODE_ESCAPE, true, Key::Escape},
        {SDL_SCANCODE_SPACE, true, Key::Space},
        {SDL_SCANCODE_W, true, Key::W},
        {SDL_SCANCODE_UP, true, Key::W},
        {SDL_SCANCODE_A, true, Key::A},
        {SDL_SCANCODE_LEFT, true, Key::A},
        {SDL_SCANCODE_S, true, Key::S},
        {SDL_SCANCODE_DOWN, true, Key::S},
        {SDL_SCANCODE_D, true, Key::D},
        {SDL_SCANCODE_RIGHT, true, Key::D},
        {SDL_SCANCODE_F12, true, Key::F12},
        {SDL_SCANCODE_F11, false, {}},
        {SDL_SCANCODE_RETURN, false, {}},
        {SDL_SCANCODE_LCTRL, false, {}},
        {SDL_SCANCODE_Q, false, {}},
        {SDL_SCANCODE_UNKNOWN, false, {}},
    };
    for (const auto& c : cases) {
        Key key{};
        EXPECT_EQ(sdlKeyOfScancode(c.code, &key), c.read) << SDL_GetScancodeName(c.code);
        if (c.read) {
            EXPECT_EQ(key, c.key) << SDL_GetScancodeName(c.code);
        }
    }
}

TEST(EmbeddedResources, ShaderTextsComeBackByteForByte) {
    expectShaderTextsEmbedded();
}

// The rectangle over every monitor, and the monitor at each of its edges, as EWMH's request
// for one full-screen window over them all names them (by index; of two on one edge, the first).
TEST(MonitorLayout, BoundsAndTheMonitorAtEachEdge) {
    const struct {
        const char* name;
        std::vector<MonitorRect> monitors;
        MonitorRect bounds;
        EdgeMonitors edges;
    } cases[] = {
        {"none", {}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"one, off the origin", {{100, 50, 800, 600}}, {100, 50, 800, 600}, {0, 0, 0, 0}},
        {"side by side, the second lower",
         {{0, 0, 640, 480}, {640, 0, 640, 360}},
         {0, 0, 1280, 480},
         {0, 0, 0, 1}},
        {"the primary on the right, the other taller and lower",
         {{1280, 0, 1920, 1080}, {0, 200, 1280, 1024}},
         {0, 0, 3200, 1224},
         {0, 1, 1, 0}},
        {"the second above the primary",
         {{0, 0, 1920, 1080}, {0, -1200, 1920, 1200}},
         {0, -1200, 1920, 2280},
         {1, 0, 0, 0}},
        {"three in an L",
         {{0, 0, 800, 600}, {800, 0, 800, 600}, {0, 600, 1024, 768}},
         {0, 0, 1600, 1368},
         {0, 2, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MonitorRect bounds = boundsOf(c.monitors);
        EXPECT_EQ(bounds.x, c.bounds.x);
        EXPECT_EQ(bounds.y, c.bounds.y);
        EXPECT_EQ(bounds.width, c.bounds.width);
        EXPECT_EQ(bounds.height, c.bounds.height);
        const EdgeMonitors edges = edgeMonitors(c.monitors);
        EXPECT_EQ(edges.top, c.edges.top);
        EXPECT_EQ(edges.bottom, c.edges.bottom);
        EXPECT_EQ(edges.left, c.edges.left);
        EXPECT_EQ(edges.right, c.edges.right);
    }
}
