// x11_desktop.cpp: see x11_desktop.h.
#include "platform/sdl/x11_desktop.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <algorithm>

X11Desktop readX11Desktop() {
    X11Desktop desktop;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return desktop;
    int opcode, event, error;
    // Asked of the server directly: libXrandr's query prints that the extension is missing.
    desktop.randr = XQueryExtension(display, "RANDR", &opcode, &event, &error);
    int count = 0;
    XineramaScreenInfo* screens = nullptr;
    if (!desktop.randr && XineramaQueryExtension(display, &event, &error) &&
        XineramaIsActive(display))
        screens = XineramaQueryScreens(display, &count);
    for (int i = 0; i < count; i++)
        desktop.xineramaHeads.push_back(
            {screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height});
    if (screens) XFree(screens);
    XCloseDisplay(display);
    return desktop;
}

// The window's X display and id; false for a window of another video driver.
static bool x11Window(SDL_Window* window, Display** display, Window* id) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *id = info.info.x11.window;
    return true;
}

void markFullScreen(SDL_Window* window) {
    Display* display;
    Window id;
    if (!x11Window(window, &display, &id)) return;
    // Added to what SDL wrote there: a manager reads the list when it maps the window, and until
    // then the client writes it itself.
    Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(display, id, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                    PropModeAppend, reinterpret_cast<unsigned char*>(&fullScreen), 1);
    XFlush(display);
}

bool managerSpansMonitors(SDL_Window* window) {
    Display* display;
    Window id;
    if (!x11Window(window, &display, &id)) return false;
    const Atom wanted = XInternAtom(display, "_NET_WM_FULLSCREEN_MONITORS", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool offered = false;
    if (XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_NET_SUPPORTED", False), 0, 4096, False, XA_ATOM,
                           &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data); // Xlib hands 32-bit items as long
        offered = std::find(atoms, atoms + count, wanted) != atoms + count;
    }
    if (data) XFree(data);
    return offered;
}

void askFullScreenMonitors(SDL_Window* window, const EdgeMonitors& edges) {
    Display* display;
    Window id;
    if (!x11Window(window, &display, &id)) return;
    XEvent message = {};
    message.xclient.type = ClientMessage;
    message.xclient.window = id;
    message.xclient.message_type = XInternAtom(display, "_NET_WM_FULLSCREEN_MONITORS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = edges.top;
    message.xclient.data.l[1] = edges.bottom;
    message.xclient.data.l[2] = edges.left;
    message.xclient.data.l[3] = edges.right;
    message.xclient.data.l[4] = 1; // from an application, not the user's own hand
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &message);
    XFlush(display);
}
