// x11_screen.h: what the tests that run the program on an X server share: starting it and
// waiting for it, and reading back what the screen shows.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <chrono>
#include <compare>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace x11screen {

using namespace std::chrono_literals;

// Polls until done() or the time is up.
inline bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

// Starts a program with the environment changes given (NAME=VALUE), standard output and error
// into log; returns its pid.
inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const std::string& log) {
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// The exit status once the process has ended within the limit; -1 if it still runs.
inline int statusWithin(pid_t pid, std::chrono::seconds limit) {
    int raw = 0;
    if (!waitFor([&] { return waitpid(pid, &raw, WNOHANG) == pid; }, limit)) return -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

// An X server of a test's own. Each try names a display number, from `first` on: the server
// takes the number's lock file before it makes any socket and exits at once when another holds
// it, so the display is ours only once the lock names our server and the display answers. (A
// server left to choose with -displayfd takes no lock, and two started together can both
// believe they hold one number.) args: the program and its options, without the display.
struct XServer {
    pid_t pid = -1;
    std::string name; // ":N", empty when no server started
};

inline XServer startXServer(const std::vector<std::string>& args, int first, int tries = 300) {
    for (int number = first; number < first + tries; number++) {
        const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
        if (access(lock.c_str(), F_OK) == 0) continue;
        const std::string name = ":" + std::to_string(number);
        std::vector<std::string> command = args;
        command.insert(command.begin() + 1, name);
        const pid_t pid = fork();
        if (pid == 0) {
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            std::vector<char*> argv;
            for (std::string& a : command) argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        const auto lockHolder = [&] {
            char text[32] = {};
            const int fd = open(lock.c_str(), O_RDONLY);
            if (fd < 0) return -1L;
            const ssize_t n = read(fd, text, sizeof text - 1);
            close(fd);
            return n > 0 ? std::atol(text) : -1L;
        };
        for (int wait = 0; wait < 200; wait++) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) break; // another took the number
            if (lockHolder() == long(pid)) {
                if (Display* d = XOpenDisplay(name.c_str())) {
                    XCloseDisplay(d);
                    return {pid, name};
                }
            }
            std::this_thread::sleep_for(50ms);
        }
        if (waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    return {};
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned> pixels; // 0xRRGGBB
};

inline Picture grab(Display* display, Window window) {
    Picture picture;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return picture;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image) return picture;
    picture.width = attributes.width;
    picture.height = attributes.height;
    for (int y = 0; y < picture.height; y++)
        for (int x = 0; x < picture.width; x++)
            picture.pixels.push_back(unsigned(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return picture;
}

// Share of pixels that are not the plain background the window was created with.
inline double drawnShare(const Picture& picture, unsigned background) {
    if (picture.pixels.empty()) return 0;
    long drawn = 0;
    for (unsigned p : picture.pixels) drawn += p != background;
    return double(drawn) / double(picture.pixels.size());
}

// The rectangle at (x, y) of a picture.
inline Picture part(const Picture& whole, int x, int y, int width, int height) {
    Picture p;
    if (x + width > whole.width || y + height > whole.height) return p;
    p.width = width;
    p.height = height;
    for (int row = y; row < y + height; row++)
        for (int column = x; column < x + width; column++)
            p.pixels.push_back(whole.pixels[size_t(row) * size_t(whole.width) + size_t(column)]);
    return p;
}

// A window's place on the screen, in root coordinates.
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
    auto operator<=>(const Area&) const = default;
};

inline std::string describe(const std::vector<Area>& areas) {
    std::string text;
    for (const Area& a : areas)
        text += std::to_string(a.width) + "x" + std::to_string(a.height) + "+" +
                std::to_string(a.x) + "+" + std::to_string(a.y) + " ";
    return text.empty() ? "none" : text;
}

// Every mapped window of that name, wherever a window manager's frames put it, in order.
inline std::vector<Area> shownWindowsNamed(Display* display, const std::string& name) {
    std::vector<Area> found;
    const Window root = DefaultRootWindow(display);
    std::vector<Window> pending = {root};
    while (!pending.empty()) {
        const Window window = pending.back();
        pending.pop_back();
        Window parent, unused, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &unused, &parent, &children, &count)) {
            pending.insert(pending.end(), children, children + count);
            if (children) XFree(children);
        }
        char* title = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, window, &title) && title && name == title &&
            XGetWindowAttributes(display, window, &attributes) &&
            attributes.map_state == IsViewable) {
            int x = 0, y = 0;
            XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &unused);
            found.push_back({x, y, attributes.width, attributes.height});
        }
        if (title) XFree(title);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The landscape in its colours: sky blue above, and some green or brown below; not black.
inline bool looksLikeTheLandscape(const Picture& p) {
    if (p.pixels.empty()) return false;
    auto channel = [](unsigned pixel, int shift) { return int(pixel >> shift & 0xFF); };
    const unsigned top = p.pixels[size_t(p.width) / 2];
    const unsigned bottom = p.pixels[size_t(p.height - 1) * size_t(p.width) + size_t(p.width) / 2];
    const bool skyAbove = channel(top, 0) > channel(top, 16) && channel(top, 0) > 80;
    const bool groundBelow = channel(bottom, 0) < channel(bottom, 8) + 40;
    return skyAbove && groundBelow && drawnShare(p, 0x000000) > 0.95;
}

} // namespace x11screen
