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
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Polls until done() or the time is up.
bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

// Starts a program with the environment changes given (NAME=VALUE), standard output and error
// into log; returns its pid.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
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
int statusWithin(pid_t pid, std::chrono::seconds limit) {
    int raw = 0;
    if (!waitFor([&] { return waitpid(pid, &raw, WNOHANG) == pid; }, limit)) return -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

// An X server of this test's own: the server picks a free display number and says which.
struct XServer {
    pid_t pid = -1;
    std::string name;
    Display* display = nullptr;

    bool start(const char* screen) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return false;
        pid = fork();
        if (pid == 0) {
            // On descriptor 3, as a shell's 3> would give it: the server keeps that one. No reset
            // when the last client leaves: a reset writes the number again, to a closed pipe.
            dup2(pipeFds[1], 3);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-noreset", "-screen", "0", screen, "-ac",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        // The number may come in more than one write: read up to its line end, or the server
        // finds its pipe closed and gives up.
        std::string number;
        char c;
        while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
        close(pipeFds[0]);
        if (number.empty()) return false;
        name = ":" + number;
        display = XOpenDisplay(name.c_str());
        return display != nullptr;
    }

    ~XServer() {
        if (display) XCloseDisplay(display);
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned> pixels; // 0xRRGGBB
};

Picture grab(Display* display, Window window) {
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
double drawnShare(const Picture& picture, unsigned background) {
    if (picture.pixels.empty()) return 0;
    long drawn = 0;
    for (unsigned p : picture.pixels) drawn += p != background;
    return double(drawn) / double(picture.pixels.size());
}

double differingShare(const Picture& a, const Picture& b) {
    if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return 0;
    long differ = 0;
    for (size_t i = 0; i < a.pixels.size(); i++) differ += a.pixels[i] != b.pixels[i];
    return double(differ) / double(a.pixels.size());
}

// The landscape in its colours: sky blue above, and some green or brown below; not black.
bool looksLikeTheLandscape(const Picture& p) {
    if (p.pixels.empty()) return false;
    auto channel = [](unsigned pixel, int shift) { return int(pixel >> shift & 0xFF); };
    const unsigned top = p.pixels[size_t(p.width) / 2];
    const unsigned bottom = p.pixels[size_t(p.height - 1) * size_t(p.width) + size_t(p.width) / 2];
    const bool skyAbove = channel(top, 0) > channel(top, 16) && channel(top, 0) > 80;
    const bool groundBelow = channel(bottom, 0) < channel(bottom, 8) + 40;
    return skyAbove && groundBelow && drawnShare(p, 0x000000) > 0.95;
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
    XServer x;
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
    XServer x;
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
    XServer x;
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
    XServer x;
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

    XServer x;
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
