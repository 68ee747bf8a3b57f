// sdl_backend.h: the window backend on SDL2 (sdl_platform.cpp).
#pragma once

#include "platform/platform_internal.h"

extern const PlatformBackend sdlBackend;

// The key of the program's list an SDL scancode reads as (an arrow as the key it flies as,
// either Shift as Shift); false for a key the program does not read.
bool sdlKeyOfScancode(int scancode, Key* key);

// Whether the key (or its arrow, or either Shift) is down in SDL's keyboard state, indexed by
// scancode.
bool sdlKeyDownIn(const uint8_t* keyboard, Key key);
