// input_state.h: one frame's reading of keyboard, mouse and screen. The machine fills it once
// a frame (pumpEvents); a replayed flight, the benchmark's path and the tests are other
// producers of the same state. Every reader only reads it: the order of the readers never
// matters.
#pragma once

#include <cstdint>

// The keys the program reads, each once: KEY(name, code, sdl, arrow). code is the key's
// virtual-key code, Windows' own, and so the value of Key and the key's index in InputState;
// SDL_SCANCODE_ + sdl is the SDL backend's scancode for it; arrow is the arrow key that flies
// as it does. Every backend's mapping and the common reading are made from this list: a key
// added here is read by all of them.
#define CRAGFIELD_KEYS(KEY)                                                                        \
    KEY(Backspace, 0x08, BACKSPACE, none)                                                          \
    KEY(Shift, 0x10, LSHIFT, none)                                                                 \
    KEY(Escape, 0x1B, ESCAPE, none)                                                                \
    KEY(Space, 0x20, SPACE, none)                                                                  \
    KEY(A, 0x41, A, left)                                                                          \
    KEY(D, 0x44, D, right)                                                                         \
    KEY(K, 0x4B, K, none)                                                                          \
    KEY(S, 0x53, S, down)                                                                          \
    KEY(W, 0x57, W, up)                                                                            \
    KEY(F3, 0x72, F3, none)                                                                        \
    KEY(F12, 0x7B, F12, none)

enum class Key : uint8_t {
#define CRAGFIELD_KEY_CODE(name, code, sdl, arrow) name = code,
    CRAGFIELD_KEYS(CRAGFIELD_KEY_CODE)
#undef CRAGFIELD_KEY_CODE
};

// An arrow key, named apart from any backend's code for it.
enum class Arrow : uint8_t { none, up, down, left, right };

struct KeyInfo {
    Key key;
    const char* name;
    Arrow arrow; // flies as the key does
};

inline constexpr KeyInfo keyList[] = {
#define CRAGFIELD_KEY_INFO(name, code, sdl, arrow) {Key::name, #name, Arrow::arrow},
    CRAGFIELD_KEYS(CRAGFIELD_KEY_INFO)
#undef CRAGFIELD_KEY_INFO
};

struct InputState {
    bool down[256] = {};              // held at the reading
    bool pressed[256] = {};           // went down since the previous reading, even if up again now
    int32_t cursorX = 0, cursorY = 0; // screen pixels
    int screenWidth = 0, screenHeight = 0;
    // Some key or mouse button went down since the previous reading, whichever: what ends a
    // screensaver.
    bool anyPress = false;
    bool closeRequested = false; // the window's close button, or the window system, asks to end

    // A key counts for the frame when it is held or was pressed since the last reading.
    bool held(Key key) const { return down[uint8_t(key)] || pressed[uint8_t(key)]; }
};
