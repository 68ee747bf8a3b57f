// egl_headless.h: the off-screen backend: a GL context on Mesa's surfaceless EGL platform
// with a pbuffer as its default framebuffer, so the drawing code is the same as in a window.
// No display, no input: the keys are never down and the cursor rests mid-image.
#pragma once

#include "platform/platform_internal.h"

extern const PlatformBackend headlessBackend;
