// x11_host.h: the backend that draws into an X window another program owns, the window a
// screensaver hands over (or the root window), through EGL on its X connection. It follows the
// window's size, reads no keys and never touches the cursor, and asks to close when the
// window goes away.
#pragma once

#include "platform/platform_internal.h"

extern const PlatformBackend x11HostBackend;
