// monitor_layout.cpp: see monitor_layout.h.
#include "platform/monitor_layout.h"

#include <algorithm>

MonitorRect boundsOf(std::span<const MonitorRect> monitors) {
    if (monitors.empty()) return {};
    int left = monitors[0].x, top = monitors[0].y;
    int right = left + monitors[0].width, bottom = top + monitors[0].height;
    for (const MonitorRect& m : monitors.subspan(1)) {
        left = std::min(left, m.x);
        top = std::min(top, m.y);
        right = std::max(right, m.x + m.width);
        bottom = std::max(bottom, m.y + m.height);
    }
    return {left, top, right - left, bottom - top};
}

EdgeMonitors edgeMonitors(std::span<const MonitorRect> monitors) {
    EdgeMonitors edges;
    for (int i = 1; i < int(monitors.size()); i++) {
        const MonitorRect& m = monitors[size_t(i)];
        const auto at = [&](int index) -> const MonitorRect& { return monitors[size_t(index)]; };
        if (m.y < at(edges.top).y) edges.top = i;
        if (m.y + m.height > at(edges.bottom).y + at(edges.bottom).height) edges.bottom = i;
        if (m.x < at(edges.left).x) edges.left = i;
        if (m.x + m.width > at(edges.right).x + at(edges.right).width) edges.right = i;
    }
    return edges;
}
