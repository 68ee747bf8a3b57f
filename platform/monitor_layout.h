// monitor_layout.h: pure arithmetic on a desktop's monitors, in screen pixels: the rectangle
// that holds them all, and which of them bound it, as a window manager is told when one
// full-screen window is to cover them all (EWMH's _NET_WM_FULLSCREEN_MONITORS names a monitor
// for each edge, by its index in Xinerama's list).
#pragma once

#include <span>

struct MonitorRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The smallest rectangle holding every monitor; empty (all 0) for none.
MonitorRect boundsOf(std::span<const MonitorRect> monitors);

// The index of the monitor whose top edge is the rectangle's top, and so on; of monitors that
// share an edge, the first in the list. All 0 for none.
struct EdgeMonitors {
    int top = 0, bottom = 0, left = 0, right = 0;
};
EdgeMonitors edgeMonitors(std::span<const MonitorRect> monitors);
