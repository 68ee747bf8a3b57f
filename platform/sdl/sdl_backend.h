// sdl_backend.h: the window backend on SDL2 (sdl_platform.cpp).
#pragma once

#include "platform/platform_internal.h"

extern const PlatformBackend sdlBackend;
