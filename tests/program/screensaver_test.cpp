// screensaver_test.cpp: Cragfield as a screensaver's hack, against the real parts: a window
// the test creates and hands over with --window-id, and xscreensaver's own daemon, run as an
// ordinary user (it launches no hack as root) on an X server of the test's own.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

#include "tests/x11_screen.h"

namespace {

using namespace x11screen;

// Display numbers for this test's servers: a range of their own, from a per-process start,
// so tests running side by side seldom try the same number.
int firstDisplayNumber() {
    return 1200 + getpid() % 600;
}

// An Xvfb of this test's own, with one screen of the size given.
struct OwnXvfb {
    XServer server;
    std::string name;
    Display* display = nullptr;

    bool start(const char* screen) {
        server =
            startXServer({"Xvfb", "-noreset", "-nolisten", "tcp", "-ac", "-screen", "0", screen},
                         firstDisplayNumber());
        name = server.name;
        if (name.empty()) return false;
        display = XOpenDisplay(name.c_str());
        return display != nullptr;
    }

    ~OwnXvfb() {
        if (display) XCloseDisplay(display);
        if (server.pid > 0) {
            kill(server.pid, SIGTERM);
            waitpid(server.pid, nullptr, 0);
        }
    }
};

// Xorg with its dummy driver and the configuration given, on a display of the test's own.
struct DummyXorg {
    pid_t pid = -1;
    std::string name;
    Display* display = nullptr;

    bool launch(const fs::path& folder, const std::string& configuration) {
        const fs::path config = folder / "xorg.conf";
        std::ofstream(config) << configuration;
        fs::create_directories(folder / "xorg.conf.d");
        const XServer server =
            startXServer({"Xorg", "-noreset", "-nolisten", "tcp", "-ac", "-config", config.string(),
                          "-configdir", (folder / "xorg.conf.d").string(), "-logfile",
                          (folder / "xorg.log").string()},
                         firstDisplayNumber());
        pid = server.pid;
        name = server.name;
        if (name.empty()) return false;
        display = XOpenDisplay(name.c_str());
        return display != nullptr;
    }

    ~DummyXorg() {
        if (display) XCloseDisplay(display);
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// An X server with two monitors of different sizes side by side, as a desktop has them: Xorg
// with its dummy driver (which offers sixteen outputs), the second output given a mode and put
// right of the first through RandR, the way a user's settings do it. Needs root.
struct TwoMonitorServer : DummyXorg {
    static constexpr int firstWidth = 640, firstHeight = 480;   // the primary, at the origin
    static constexpr int secondWidth = 640, secondHeight = 360; // right of it

    bool start(const fs::path& folder) {
        // The monitor's wide ranges let the driver offer its whole list of modes.
        if (!launch(folder, R"(Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 64000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  SubSection "Display"
    Virtual 1600 800
  EndSubSection
EndSection
)"))
            return false;
        // The last, plain query probes the outputs again: until something does, the server's
        // cached answer (the one programs read) still holds a single monitor.
        const std::string xrandr = "DISPLAY=" + name + " xrandr";
        return std::system((xrandr + " --output DUMMY0 --mode 640x480 --pos 0x0 --primary && " +
                            xrandr + " --addmode DUMMY1 640x360 && " + xrandr +
                            " --output DUMMY1 --mode 640x360 --pos 640x0 && " + xrandr +
                            " >/dev/null")
                               .c_str()) == 0;
    }
};

// Classic Xinerama: two X screens of the dummy driver joined into one desktop, as multi-head
// was set up before RandR 1.2 (and still is by some remote desktops). The server offers no
// RandR then, and SDL sees one display over both heads. The heads are the RandR desktop's.
struct XineramaServer : DummyXorg {
    static constexpr Area heads[] = {{0, 0, 640, 480}, {640, 0, 640, 360}};

    // The modes are written out: a screen of the driver's given a mode by name alone finds
    // none to start with.
    bool start(const fs::path& folder) {
        return launch(folder, R"(Section "ServerFlags"
  Option "Xinerama" "on"
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "640x480" 23.75 640 664 720 800 480 483 487 500 -hsync +vsync
  Modeline "640x360" 17.75 640 664 720 800 360 363 368 372 -hsync +vsync
EndSection
Section "Device"
  Identifier "dummy0"
  Driver "dummy"
  VideoRam 64000
EndSection
Section "Device"
  Identifier "dummy1"
  Driver "dummy"
  VideoRam 64000
EndSection
Section "Screen"
  Identifier "screen0"
  Device "dummy0"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "640x480"
  EndSubSection
EndSection
Section "Screen"
  Identifier "screen1"
  Device "dummy1"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "640x360"
  EndSubSection
EndSection
Section "ServerLayout"
  Identifier "layout"
  Screen 0 "screen0" 0 0
  Screen 1 "screen1" RightOf "screen0"
EndSection
)");
    }
};

// A window manager, started and waited for: a saver that starts before its desktop's manager is
// taken over by it later and moved under the resting pointer, which reads as the user's motion.
// Stopped by its process id.
struct WindowManager {
    pid_t pid = -1;

    bool start(const char* program, const DummyXorg& x, const std::string& log) {
        const Window root = DefaultRootWindow(x.display);
        const Atom check = XInternAtom(x.display, "_NET_SUPPORTING_WM_CHECK", False);
        XDeleteProperty(x.display, root, check); // a manager before this one may leave it
        XSync(x.display, False);
        pid = spawn({program}, {"DISPLAY=" + x.name}, log);
        return waitFor(
            [&] {
                Atom type;
                int format;
                unsigned long count, after;
                unsigned char* data = nullptr;
                const bool named =
                    XGetWindowProperty(x.display, root, check, 0, 1, False, AnyPropertyType, &type,
                                       &format, &count, &after, &data) == Success &&
                    count == 1;
                if (data) XFree(data);
                return named;
            },
            30s);
    }

    ~WindowManager() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

double differingShare(const Picture& a, const Picture& b) {
    if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return 0;
    long differ = 0;
    for (size_t i = 0; i < a.pixels.size(); i++) differ += a.pixels[i] != b.pixels[i];
    return double(differ) / double(a.pixels.size());
}

class Screensaver : public ::testing::Test {
  protected:
    fs::path work;

    void SetUp() override {
        work = fs::path(testing::TempDir()) / ("cragfield-saver-" + std::to_string(getpid()));
        fs::create_directories(work);
    }
    void TearDown() override {
        if (HasFailure())
            for (const auto& entry : fs::recursive_directory_iterator(work))
                if (entry.path().extension() == ".log") {
                    std::ifstream in(entry.path());
                    std::cerr << entry.path() << ":\n" << in.rdbuf() << "\n";
                }
        fs::remove_all(work);
    }

    std::string log(const char* name) { return (work / name).string(); }
};

TEST_F(Screensaver, DrawsIntoTheWindowHandedOverFollowsItsSizeAndEndsWithIt) {
    OwnXvfb x;
    ASSERT_TRUE(x.start("640x400x24")) << "Xvfb did not start";
    constexpr unsigned background = 0x102030;
    const Window window = XCreateSimpleWindow(x.display, DefaultRootWindow(x.display), 0, 0, 200,
                                              120, 0, 0, background);
    XMapWindow(x.display, window);
    XSync(x.display, False);

    // Hex, as xscreensaver writes window ids; the single-dash spelling, as its hacks take it.
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", window);
    // The designed world: a random one may open on a slope that hides the sky.
    const pid_t pid = spawn({CRAGFIELD_EXE, "-window-id", id, "--seed", "2323"},
                            {"DISPLAY=" + x.name, "CRAGFIELD_NO_ERROR_BOXES=1"}, log("hack.log"));
    ASSERT_TRUE(
        waitFor([&] { return drawnShare(grab(x.display, window), background) > 0.99; }, 60s))
        << "nothing drawn into the window";
    EXPECT_TRUE(looksLikeTheLandscape(grab(x.display, window)));

    XResizeWindow(x.display, window, 320, 180);
    XSync(x.display, False);
    EXPECT_TRUE(waitFor(
        [&] {
            const Picture p = grab(x.display, window);
            return p.width == 320 && drawnShare(p, background) > 0.99 && looksLikeTheLandscape(p);
        },
        60s))
        << "the picture did not follow the window to its new size";

    XDestroyWindow(x.display, window);
    XSync(x.display, False);
    EXPECT_EQ(statusWithin(pid, 30s), 0) << "still running, or failed, after its window went";
}

TEST_F(Screensaver, EndsWithStatusZeroOnSigtermAndSigint) {
    OwnXvfb x;
    ASSERT_TRUE(x.start("320x200x24")) << "Xvfb did not start";
    const Window root = DefaultRootWindow(x.display);
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        // Black again, so that the wait below sees this run's picture, not the last one's.
        XSetWindowBackground(x.display, root, 0);
        XClearWindow(x.display, root);
        XSync(x.display, False);
        const pid_t pid =
            spawn({CRAGFIELD_EXE, "--root", "--seed", "2323"},
                  {"DISPLAY=" + x.name, "CRAGFIELD_NO_ERROR_BOXES=1"}, log("signal.log"));
        ASSERT_TRUE(waitFor([&] { return looksLikeTheLandscape(grab(x.display, root)); }, 60s));
        kill(pid, signal);
        EXPECT_EQ(statusWithin(pid, 30s), 0);
    }
}

TEST_F(Screensaver, AWindowThatIsNotThereIsAnErrorNotAHang) {
    OwnXvfb x;
    ASSERT_TRUE(x.start("320x200x24")) << "Xvfb did not start";
    const pid_t pid = spawn({CRAGFIELD_EXE, "--window-id", "0x7fffff"},
                            {"DISPLAY=" + x.name, "CRAGFIELD_NO_ERROR_BOXES=1"}, log("gone.log"));
    EXPECT_EQ(statusWithin(pid, 30s), 1);
    std::ifstream in(log("gone.log"));
    std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find("the window to draw into does not exist"), std::string::npos) << said;
}

// --screensaver: full screen until the user stirs; a nudge of the mouse does not count.
TEST_F(Screensaver, TheScreensaverModeEndsOnAKeyAButtonOrAMouseMoveWithStatusZero) {
    OwnXvfb x;
    ASSERT_TRUE(x.start("320x200x24")) << "Xvfb did not start";
    const Window root = DefaultRootWindow(x.display);
    const struct {
        const char* name;
        const char* stir; // xdotool's words for it
        bool ends;
    } cases[] = {
        {"a nudge of two pixels", "mousemove_relative 2 0", false},
        {"the mouse moved", "mousemove_relative -- 0 -12", true},
        // A tablet, a virtual machine's or a remote desktop's pointer: absolute positions.
        {"an absolute nudge of two pixels", "mousemove 162 100", false},
        {"the pointer put elsewhere", "mousemove 300 20", true},
        {"a key", "key x", true},
        {"a mouse button", "click 1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XSetWindowBackground(x.display, root, 0);
        XClearWindow(x.display, root);
        XWarpPointer(x.display, None, root, 0, 0, 0, 0, 160, 100);
        XSync(x.display, False);
        const pid_t pid =
            spawn({CRAGFIELD_EXE, "--screensaver", "--seed", "2323"},
                  {"DISPLAY=" + x.name, "CRAGFIELD_NO_ERROR_BOXES=1"}, log("screensaver.log"));
        ASSERT_TRUE(waitFor([&] { return looksLikeTheLandscape(grab(x.display, root)); }, 60s));
        const std::string stir = "DISPLAY=" + x.name + " xdotool " + c.stir;
        ASSERT_EQ(std::system(stir.c_str()), 0);
        if (c.ends) {
            EXPECT_EQ(statusWithin(pid, 30s), 0);
        } else {
            EXPECT_EQ(statusWithin(pid, 3s), -1) << "ended on a nudge";
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
}

// A desktop of two monitors: by default each shows the landscape at its own size; or the
// primary only, the other black; or one view across both. Every pixel of both is covered, and
// a touch on the second monitor ends it as one on the first would.
TEST_F(Screensaver, CoversBothMonitorsOfADesktopAndAMotionOnTheSecondEndsIt) {
    if (geteuid() != 0) GTEST_SKIP() << "Xorg with the dummy driver needs root";
    if (std::system("command -v Xorg >/dev/null") != 0) GTEST_SKIP() << "no Xorg";
    TwoMonitorServer x;
    ASSERT_TRUE(x.start(work)) << "Xorg with two monitors did not start";
    WindowManager manager;
    ASSERT_TRUE(manager.start("openbox", x, log("wm.log"))) << "the window manager did not start";
    const Window root = DefaultRootWindow(x.display);
    constexpr unsigned background = 0xFF00FF;
    using M = TwoMonitorServer;
    const struct {
        const char* monitors; // null: the default
        bool secondShowsLandscape;
        const char* stir; // xdotool's words, with the pointer resting on the second monitor
    } cases[] = {
        {nullptr, true, "mousemove_relative -- 0 -12"},
        {"primary", false, "mousemove 1000 100"},
        {"span", true, "mousemove_relative 12 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.monitors ? c.monitors : "each (default)");
        XSetWindowBackground(x.display, root, background);
        XClearWindow(x.display, root);
        XWarpPointer(x.display, None, root, 0, 0, 0, 0, M::firstWidth + 300, 200);
        XSync(x.display, False);
        std::vector<std::string> args = {CRAGFIELD_EXE, "--screensaver", "--seed", "2323"};
        if (c.monitors) args.insert(args.end(), {"--monitors", c.monitors});
        const pid_t pid =
            spawn(args, {"DISPLAY=" + x.name, "CRAGFIELD_NO_ERROR_BOXES=1"}, log("monitors.log"));
        auto first = [&] {
            return part(grab(x.display, root), 0, 0, M::firstWidth, M::firstHeight);
        };
        auto second = [&] {
            return part(grab(x.display, root), M::firstWidth, 0, M::secondWidth, M::secondHeight);
        };
        ASSERT_TRUE(waitFor(
            [&] {
                return looksLikeTheLandscape(first()) &&
                       (c.secondShowsLandscape ? looksLikeTheLandscape(second())
                                               : drawnShare(second(), 0x000000) == 0);
            },
            60s))
            << "first monitor drawn: " << drawnShare(first(), background)
            << ", second: " << drawnShare(second(), background);
        EXPECT_EQ(drawnShare(first(), background), 1.0) << "a pixel of the first left uncovered";
        EXPECT_EQ(drawnShare(second(), background), 1.0) << "a pixel of the second left uncovered";
        ASSERT_EQ(std::system(("DISPLAY=" + x.name + " xdotool " + c.stir).c_str()), 0);
        EXPECT_EQ(statusWithin(pid, 30s), 0) << "a motion on the second monitor did not end it";
        if (statusWithin(pid, 0s) == -1) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
}

// Classic Xinerama under a window manager: each head a full-screen window of its own, exactly
// on it (SDL, which sees one display over both, would have the manager put one window on one
// head), or one window over both; a motion over either head ends it. Under openbox, which fits
// a full-screen window to one head only, and under icewm, which is asked to spread one over
// both (_NET_WM_FULLSCREEN_MONITORS).
TEST_F(Screensaver, CoversBothHeadsOfAClassicXineramaDesktopAndAMotionOnEitherEndsIt) {
    if (geteuid() != 0) GTEST_SKIP() << "Xorg with the dummy driver needs root";
    for (const char* needed : {"Xorg", "openbox", "icewm"})
        if (std::system(("command -v " + std::string(needed) + " >/dev/null").c_str()) != 0)
            GTEST_SKIP() << "no " << needed << " (scripts/setup.sh installs it)";
    XineramaServer x;
    ASSERT_TRUE(x.start(work)) << "Xorg with two Xinerama screens did not start";
    int opcode, event, error;
    ASSERT_FALSE(XQueryExtension(x.display, "RANDR", &opcode, &event, &error))
        << "the server offers RandR: not the desktop this test is about";
    const Window root = DefaultRootWindow(x.display);
    const Area primary = XineramaServer::heads[0], second = XineramaServer::heads[1];
    const Area both = {0, 0, second.x + second.width, primary.height};
    constexpr unsigned background = 0xFF00FF;
    const struct {
        const char* manager;
        const char* monitors;
        std::vector<Area> windows;
        bool secondShowsLandscape;
        int restX, restY; // where the pointer rests meanwhile
        const char* stir; // xdotool's words
    } cases[] = {
        {"openbox", "each", {primary, second}, true, 300, 200, "mousemove_relative -- 0 -12"},
        {"openbox", "each", {primary, second}, true, 940, 200, "mousemove_relative 12 0"},
        {"openbox", "primary", {primary, second}, false, 300, 200, "mousemove_relative 0 12"},
        {"openbox", "span", {both}, true, 300, 200, "mousemove_relative -- -12 0"},
        {"icewm", "each", {primary, second}, true, 940, 200, "mousemove 300 200"},
        {"icewm", "span", {both}, true, 940, 200, "mousemove_relative -- 0 -12"},
    };
    std::string running;
    std::unique_ptr<WindowManager> manager;
    for (const auto& c : cases) {
        const std::string saverLog =
            std::string(c.manager) + "-" + c.monitors + "-" + std::to_string(&c - cases) + ".log";
        SCOPED_TRACE(std::string(c.manager) + ", --monitors " + c.monitors + ", stirred at " +
                     std::to_string(c.restX) + "," + std::to_string(c.restY));
        if (running != c.manager) {
            manager.reset(); // the one before stops first: one manager to a display
            manager = std::make_unique<WindowManager>();
            ASSERT_TRUE(manager->start(c.manager, x, log("wm.log")))
                << c.manager << " did not start";
            running = c.manager;
        }
        XSetWindowBackground(x.display, root, background);
        XClearWindow(x.display, root);
        XWarpPointer(x.display, None, root, 0, 0, 0, 0, c.restX, c.restY);
        XSync(x.display, False);
        const pid_t pid =
            spawn({CRAGFIELD_EXE, "--screensaver", "--seed", "2323", "--monitors", c.monitors},
                  {"DISPLAY=" + x.name, "CRAGFIELD_NO_ERROR_BOXES=1"}, log(saverLog.c_str()));
        auto head = [&](const Area& a) {
            return part(grab(x.display, root), a.x, a.y, a.width, a.height);
        };
        const bool shown = waitFor(
            [&] {
                return shownWindowsNamed(x.display, "Cragfield Terrain") == c.windows &&
                       looksLikeTheLandscape(head(primary)) &&
                       (c.secondShowsLandscape ? looksLikeTheLandscape(head(second))
                                               : drawnShare(head(second), 0x000000) == 0);
            },
            60s);
        EXPECT_TRUE(shown) << "windows "
                           << describe(shownWindowsNamed(x.display, "Cragfield Terrain"))
                           << "(expected " << describe(c.windows) << "), primary head drawn "
                           << drawnShare(head(primary), background) << ", second "
                           << drawnShare(head(second), background);
        if (shown) {
            EXPECT_EQ(drawnShare(head(primary), background), 1.0) << "a pixel left uncovered";
            EXPECT_EQ(drawnShare(head(second), background), 1.0) << "a pixel left uncovered";
            ASSERT_EQ(std::system(("DISPLAY=" + x.name + " xdotool " + c.stir).c_str()), 0);
            EXPECT_EQ(statusWithin(pid, 30s), 0) << "a motion did not end it";
        }
        if (statusWithin(pid, 0s) == -1) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
}

// The daemon itself, as a user installs it: a user's own list that names only Cragfield,
// activated and deactivated from the command line.
TEST_F(Screensaver, XscreensaverRunsItWhenActivatedAndEndsItWhenDeactivated) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the daemon as an ordinary user";
    const char* user = "cragfield-saver";
    if (!getpwnam(user)) {
        ASSERT_EQ(std::system(("useradd --system --create-home --shell /bin/sh " +
                               std::string(user) + " 2>/dev/null")
                                  .c_str()),
                  0);
    }
    const passwd* account = getpwnam(user);
    ASSERT_NE(account, nullptr);

    // The user's home holds the settings and a copy of the program the user may run. The
    // entry is what the settings dialog writes with the speed slider moved.
    const fs::path home = work / "home";
    fs::create_directories(home);
    fs::copy_file(CRAGFIELD_EXE, home / "cragfield");
    std::ofstream(home / ".xscreensaver")
        << "mode:\t\tone\n"
           "selected:\t0\n"
           "timeout:\t0:30:00\n"
           "lock:\t\tFalse\n"
           "fade:\t\tFalse\n"
           "unfade:\t\tFalse\n"
           "splash:\t\tFalse\n"
           "programs:\tGL: "
        << (home / "cragfield").string() << " --root --seed 2323 --autopilot-speed 2.0 \\n\\\n\n";
    fs::permissions(work, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    ASSERT_EQ(std::system(("chown -R " + std::string(user) + " " + home.string()).c_str()), 0);

    OwnXvfb x;
    ASSERT_TRUE(x.start("480x270x24")) << "Xvfb did not start";
    // runuser sets HOME to the account's: the settings are named inside, through env.
    const std::vector<std::string> env;
    auto asUser = [&](std::vector<std::string> command) {
        command.insert(command.begin(), {"runuser", "-u", user, "--", "env", "DISPLAY=" + x.name,
                                         "HOME=" + home.string()});
        return command;
    };
    const pid_t daemon =
        spawn(asUser({"xscreensaver", "--no-splash", "--verbose"}), env, log("daemon.log"));
    auto command = [&](const char* what) {
        const pid_t pid = spawn(asUser({"xscreensaver-command", what}), env, log("command.log"));
        return statusWithin(pid, 30s) == 0;
    };
    ASSERT_TRUE(waitFor([&] { return command("-time"); }, 30s)) << "the daemon did not start";
    auto hackRunning = [&] {
        const std::string pgrep =
            "pgrep -u " + std::string(user) + " -f '" + (home / "cragfield").string() + "'";
        return std::system((pgrep + " >/dev/null").c_str()) == 0;
    };

    ASSERT_TRUE(command("-activate"));
    const Window root = DefaultRootWindow(x.display);
    ASSERT_TRUE(waitFor([&] { return looksLikeTheLandscape(grab(x.display, root)); }, 60s))
        << "the screen does not show the landscape";
    EXPECT_TRUE(hackRunning());
    const Picture first = grab(x.display, root);
    std::this_thread::sleep_for(4s);
    const Picture later = grab(x.display, root);
    EXPECT_TRUE(looksLikeTheLandscape(later));
    // The camera flies: most of the picture changes, not only the water's ripples.
    EXPECT_GT(differingShare(first, later), 0.3);

    ASSERT_TRUE(command("-deactivate"));
    EXPECT_TRUE(waitFor([&] { return !hackRunning(); }, 15s)) << "the hack outlived its run";
    command("-exit");
    statusWithin(daemon, 15s);
    kill(-daemon, SIGKILL);
    waitpid(daemon, nullptr, WNOHANG);
}

} // namespace
