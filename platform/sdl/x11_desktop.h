// x11_desktop.h: what the SDL backend asks of X itself, for a classic Xinerama desktop (X
// screens joined into one, without RandR). SDL 2.26 learns of monitors from RandR alone and
// sees one display over every head there, and a window manager learns which head a window is to
// fill only from the window. Every call is harmless off X: it finds nothing and does nothing.
#pragma once

#include <SDL.h>
#include <vector>

#include "platform/monitor_layout.h"

// What SDL cannot tell: whether the server has RandR, and without it the heads as Xinerama
// lists them (in its order: the indices EWMH's messages speak of), none where it is off. Read
// on a connection of its own, before SDL opens one: a Xinerama desktop's heads are fixed while
// the server runs. A display that cannot be opened reads as RandR's, whose way is SDL's own.
struct X11Desktop {
    bool randr = true;
    std::vector<MonitorRect> xineramaHeads;
};
X11Desktop readX11Desktop();

// Marks a window not yet mapped as full screen (_NET_WM_STATE_FULLSCREEN): a manager maps it
// filling the head it stands on; with no manager running it keeps the place it was created at.
void markFullScreen(SDL_Window* window);

// Whether the running window manager says it takes _NET_WM_FULLSCREEN_MONITORS.
bool managerSpansMonitors(SDL_Window* window);

// Asks the manager to stretch the mapped full-screen window over the heads named for its edges.
void askFullScreenMonitors(SDL_Window* window, const EdgeMonitors& edges);
