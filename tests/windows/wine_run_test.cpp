// wine_run_test.cpp: cragfield.exe as a user runs it, under Wine on the X server that
// scripts/windows.sh started: full screen at the screen's size, Escape from the keyboard,
// the refused --headless, its picture against the Linux build's for the same options, and
// cragfield.scr /s: full screen, ended by the mouse, or failing without a box; and on a
// desktop of two monitors (an X server scripts/windows.sh starts for it), both covered.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "tests/x11_screen.h"

struct Outcome {
    int status = -1;
    std::string out, err;
    double seconds = 0;
    std::string args, env; // of a run of the .exe
};

static std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

static std::string tempPath(const char* name) {
    return testing::TempDir() + "cragfield-wine-" + std::to_string(getpid()) + "-" + name;
}

static std::string fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Runs a command line through the shell, never for longer than a minute: Wine with a box or
// a crash dialog on screen would otherwise wait for a user forever.
static Outcome run(const std::string& program, const std::string& args) {
    std::string out = tempPath("stdout"), err = tempPath("stderr");
    std::string command = "CRAGFIELD_NO_ERROR_BOXES=1 timeout 60 " + program + " " + args + " >" +
                          out + " 2>" + err + " </dev/null";
    auto start = std::chrono::steady_clock::now();
    int raw = std::system(command.c_str());
    Outcome result;
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = readFile(out);
    result.err = readFile(err);
    return result;
}

// Whether the X server of DISPLAY accepts a connection on its socket.
static bool displayAnswers() {
    const std::string display = fromEnvironment("DISPLAY");
    if (display.size() < 2 || display[0] != ':') return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%d",
                  std::atoi(display.c_str() + 1));
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    bool answers = s >= 0 && connect(s, (sockaddr*)&address, sizeof address) == 0;
    if (s >= 0) close(s);
    return answers;
}

// Whether the prefix's wineserver listens: its socket is named after the prefix's device and
// inode.
static bool wineserverAnswers() {
    struct stat prefix;
    if (stat(fromEnvironment("WINEPREFIX").c_str(), &prefix) != 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path,
                  "/tmp/.wine-%u/server-%llx-%llx/socket", unsigned(getuid()),
                  (unsigned long long)prefix.st_dev, (unsigned long long)prefix.st_ino);
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    bool answers = s >= 0 && connect(s, (sockaddr*)&address, sizeof address) == 0;
    if (s >= 0) close(s);
    return answers;
}

// Everything known about a run of the .exe that ended otherwise than expected: its status and
// what it wrote, whether the X server and the wineserver still answer, and what Wine itself
// says when the same run is made again with its error messages on (they are off, so that
// standard error is the program's alone).
static std::string why(const Outcome& r, const std::string& args, const std::string& env);

static Outcome runWindows(const std::string& args, const std::string& env = "") {
    Outcome r = run("env " + env + " wine " + fromEnvironment("CRAGFIELD_WINDOWS_EXE"), args);
    r.args = args;
    r.env = env;
    return r;
}

static std::string why(const Outcome& r, const std::string& args, const std::string& env) {
    char head[200];
    const char* meaning = r.status == 124  ? "still running when the timeout struck"
                          : r.status == 5  ? "a crash (Wine's debugger is off)"
                          : r.status == 1  ? "the program's start-up failure, or Wine could not "
                                             "start it"
                          : r.status == 2  ? "the program refused its command line"
                          : r.status == -1 ? "killed by a signal"
                                           : "";
    std::snprintf(head, sizeof head, "cragfield.exe %s: status %d (%s) after %.0f ms\n",
                  args.c_str(), r.status, meaning, r.seconds * 1000);
    std::string text = head;
    text += "standard error: " + (r.err.empty() ? std::string("(nothing)") : r.err) + "\n";
    if (!r.out.empty()) text += "standard output: " + r.out + "\n";
    text += std::string("X server on DISPLAY=") + fromEnvironment("DISPLAY") +
            (displayAnswers() ? " answers" : " does NOT answer") + "; the prefix's wineserver " +
            (wineserverAnswers() ? "answers" : "does NOT answer") + "\n";
    Outcome again = run("env " + env + " WINEDEBUG=err+all,fixme-all wine " +
                            fromEnvironment("CRAGFIELD_WINDOWS_EXE"),
                        args);
    std::string wine;
    size_t at = 0;
    for (size_t end; (end = again.err.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = again.err.substr(at, end + 1 - at);
        if (line.find("err:") != std::string::npos || line.rfind("wine:", 0) == 0) wine += line;
    }
    char rerun[80];
    std::snprintf(rerun, sizeof rerun, "run again with Wine's errors on: status %d; ",
                  again.status);
    text += rerun + (wine.empty() ? std::string("Wine said nothing\n") : "Wine said:\n" + wine);
    return text;
}

static std::string why(const Outcome& r) {
    return why(r, r.args, r.env);
}

struct Image {
    int width = 0, height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};
};

static Image load(const std::string& path) {
    Image image;
    int channels = 0;
    image.pixels.reset(stbi_load(path.c_str(), &image.width, &image.height, &channels, 3));
    return image;
}

class WineRun : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(fromEnvironment("CRAGFIELD_WINDOWS_EXE").empty())
            << "run through scripts/windows.sh, which builds the .exe and sets up Wine";
        ASSERT_EQ(std::sscanf(fromEnvironment("CRAGFIELD_SCREEN").c_str(), "%dx%d", &screenWidth,
                              &screenHeight),
                  2);
    }
    int screenWidth = 0, screenHeight = 0;
};

TEST_F(WineRun, FullScreenFramesHaveTheScreensSize) {
    std::string shot = tempPath("full.png");
    Outcome r = runWindows("--ticks 0 --frames 3 --screenshot " + shot);
    ASSERT_EQ(r.status, 0) << why(r);
    std::printf("start-up and 3 frames at %dx%d under Wine: %.2f s\n", screenWidth, screenHeight,
                r.seconds);
    Image image = load(shot);
    ASSERT_NE(image.pixels, nullptr) << shot;
    EXPECT_EQ(image.width, screenWidth);
    EXPECT_EQ(image.height, screenHeight);
}

TEST_F(WineRun, FrameMatchesTheLinuxBuildsFrame) {
    const std::string options = "--ticks 0 --frames 3 --screenshot ";
    std::string windowsShot = tempPath("windows.png"), linuxShot = tempPath("linux.png");
    Outcome w = runWindows("--window 320x180 " + options + windowsShot);
    ASSERT_EQ(w.status, 0) << why(w);
    Outcome l = run(CRAGFIELD_EXE, "--headless --size 320x180 " + options + linuxShot);
    ASSERT_EQ(l.status, 0) << l.err;

    Image a = load(windowsShot), b = load(linuxShot);
    ASSERT_NE(a.pixels, nullptr);
    ASSERT_NE(b.pixels, nullptr);
    ASSERT_EQ(a.width, 320) << "the window's client area is the size asked for";
    ASSERT_EQ(a.height, 180);
    ASSERT_EQ(b.width, a.width);
    ASSERT_EQ(b.height, a.height);

    // Both draw with Mesa's llvmpipe from the same texts and numbers, Wine's through WGL on
    // GLX, Linux's through EGL; only rounding in the driver's paths may differ (measured: no
    // channel off by more than 1 step of 1/255). Allowed: 3 steps, the tolerance of an 8-bit
    // channel in piglit, with a few stray pixels; a missing pass, a shifted or flipped image
    // or a wrong uniform moves a large part of the picture by far more.
    const int count = a.width * a.height * 3;
    long sum = 0;
    int largest = 0, beyond = 0;
    int low = 255, high = 0;
    for (int i = 0; i < count; i++) {
        int difference = std::abs(int(a.pixels.get()[i]) - int(b.pixels.get()[i]));
        sum += difference;
        largest = std::max(largest, difference);
        if (difference > 3) beyond++;
        low = std::min(low, int(b.pixels.get()[i]));
        high = std::max(high, int(b.pixels.get()[i]));
    }
    std::printf("Windows against Linux, 320x180: mean %.4f, largest %d, %d of %d channels > 3\n",
                double(sum) / count, largest, beyond, count);
    EXPECT_GT(high - low, 100) << "the Linux frame is a landscape, not one flat colour";
    EXPECT_LE(double(sum) / count, 0.25);
    EXPECT_LE(beyond, count / 1000);
}

TEST_F(WineRun, EscapeFromTheKeyboardEndsItWithStatusZeroAndTheWindowCoversTheScreen) {
    // A helper waits for the window, measures it and taps Escape; the program polls the key
    // once a frame, after presenting, and ends with status 0. On a loaded machine Wine may take
    // long to show the window, and a tap before the first frame is not seen: the helper waits
    // as long as the run may take and taps until this window is gone (by its id: a later
    // test's window has the same name).
    std::string geometry = tempPath("geometry"), helper = tempPath("helper.sh");
    std::ofstream(helper)
        << "for i in $(seq 500); do\n"
           "  w=$(xdotool search --name 'Cragfield Terrain' 2>/dev/null | head -1)\n"
           "  [ -n \"$w\" ] && break; sleep 0.1\n"
           "done\n"
           "sleep 1\n"
           "xdotool getwindowgeometry --shell \"$w\" > "
        << geometry
        << "\nfor i in $(seq 20); do\n"
           "  xdotool getwindowname \"$w\" >/dev/null 2>&1 || break\n"
           "  xdotool key Escape; sleep 2\n"
           "done\n";
    const std::string helperPid = tempPath("helper.pid");
    ASSERT_EQ(std::system(("sh " + helper + " & echo $! > " + helperPid).c_str()), 0);
    Outcome r = runWindows("--frame-ms 16");
    // No tap may reach a later test's window (a window id can come again).
    kill(pid_t(std::atol(readFile(helperPid).c_str())), SIGKILL);
    EXPECT_EQ(r.status, 0) << why(r);
    std::string g = readFile(geometry);
    EXPECT_NE(g.find("WIDTH=" + std::to_string(screenWidth) + "\n"), std::string::npos) << g;
    EXPECT_NE(g.find("HEIGHT=" + std::to_string(screenHeight) + "\n"), std::string::npos) << g;
    EXPECT_NE(g.find("X=0\n"), std::string::npos) << g;
    EXPECT_NE(g.find("Y=0\n"), std::string::npos) << g;
}

// cragfield.com, the console's face of the window program: typed in cmd.exe or PowerShell it
// runs cragfield.exe on the same console and ends with its status, so the program's text is
// there and the prompt comes after it.
TEST_F(WineRun, TheConsoleTwinShowsTheProgramsTextAndEndsWithItsStatus) {
    std::string twin = fromEnvironment("CRAGFIELD_WINDOWS_EXE");
    twin.replace(twin.size() - 4, 4, ".com");
    const struct {
        const char* args;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {"--version", 0, "cragfield ", ""},
        {"--help", 0, "--window WxH", ""},
        {"--windw 800x600", 2, "", "unknown option '--windw'; did you mean '--window'?"},
        {"--headless --frames 1", 2, "", "--headless is not offered on this platform"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = run("wine " + twin, c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // Through cmd.exe: the prompt's next command runs after the program's text.
    std::string windowsPath = "Z:" + twin;
    for (char& c : windowsPath)
        if (c == '/') c = '\\';
    const Outcome shell = run("wine cmd /c", "'" + windowsPath + " --version & echo PROMPT'");
    EXPECT_EQ(shell.status, 0) << shell.err;
    const size_t text = shell.out.find("cragfield "), prompt = shell.out.find("PROMPT");
    ASSERT_NE(text, std::string::npos) << shell.out;
    EXPECT_LT(text, prompt) << shell.out;
}

TEST_F(WineRun, HeadlessIsRefusedWithStatusTwo) {
    Outcome r = runWindows("--headless --frames 1");
    EXPECT_EQ(r.status, 2) << why(r);
    EXPECT_NE(r.err.find("--headless is not offered on this platform"), std::string::npos) << r.err;
}

// Wine's wglGetProcAddress answers only for what the driver's version and extensions offer,
// so Mesa's overrides make drivers that lack functions: the start-up resolution finds them
// all at once and the check names them, before any of them is called.
TEST_F(WineRun, DriverThatLacksSomethingIsNamedAtStartUpWithStatusOne) {
    const struct {
        const char* env;
        std::vector<const char*> says;
    } cases[] = {
        // The table alone would let GL_ARB_shader_objects stand in for glCreateShader; the
        // resolver knows better.
        {"MESA_GL_VERSION_OVERRIDE=1.5",
         {"It offers OpenGL 1.5", "  - OpenGL 2.0 or later\n",
          "  - the OpenGL functions glCreateShader, glShaderSource, ", "glVertexAttribPointer\n"}},
        {"MESA_GL_VERSION_OVERRIDE=2.1 MESA_EXTENSION_OVERRIDE=-GL_ARB_texture_float",
         {"  - 32-bit float colour textures (OpenGL 3.0 or GL_ARB_texture_float)\n"}},
    };
    for (const auto& c : cases) {
        Outcome r = runWindows("--window 64x36 --frames 1", c.env);
        // Standard error in text mode: each line ends in CR LF.
        r.err.erase(std::remove(r.err.begin(), r.err.end(), '\r'), r.err.end());
        EXPECT_EQ(r.status, 1) << why(r);
        EXPECT_EQ(r.err.find("cragfield: The graphics driver lacks what Cragfield needs."), 0u)
            << r.err;
        EXPECT_EQ(r.err.find("cragfield: ", 1), std::string::npos) << "one message\n" << r.err;
        for (const char* text : c.says) EXPECT_NE(r.err.find(text), std::string::npos) << text;
    }
    // The smallest driver the program takes still runs.
    Outcome ok = runWindows("--window 64x36 --frames 1", "MESA_GL_VERSION_OVERRIDE=2.1");
    EXPECT_EQ(ok.status, 0) << why(ok);
}

// cragfield.scr beside the .exe: the same program under the screensaver's name.
static std::string saverFile() {
    std::string exe = fromEnvironment("CRAGFIELD_WINDOWS_EXE");
    return exe.substr(0, exe.size() - 4) + ".scr";
}

TEST_F(WineRun, ScreensaverCoversTheScreenAndAMouseMovementEndsItWithStatusZero) {
    // The cursor rests mid-screen; a helper waits for the window, measures it, notes that it
    // is still there, then moves the mouse by 30 pixels each way.
    ASSERT_EQ(std::system("xdotool mousemove 200 150"), 0);
    std::string geometry = tempPath("saver-geometry"), alive = tempPath("saver-alive"),
                helper = tempPath("saver-helper.sh");
    std::remove(alive.c_str());
    std::ofstream(helper) << "for i in $(seq 300); do\n"
                             "  w=$(xdotool search --name 'Cragfield Terrain' 2>/dev/null | "
                             "head -1)\n"
                             "  [ -n \"$w\" ] && break; sleep 0.1\n"
                             "done\n"
                             "sleep 2\n"
                             "xdotool getwindowgeometry --shell \"$w\" > "
                          << geometry
                          << "\nxdotool search --name 'Cragfield Terrain' >/dev/null && "
                          << "touch " << alive << "\nxdotool mousemove_relative 30 30\n";
    ASSERT_EQ(std::system(("sh " + helper + " &").c_str()), 0);
    Outcome r = run("env wine " + saverFile(), "/s");
    EXPECT_EQ(r.status, 0) << "124: still running when the timeout struck\n" << r.err;
    EXPECT_TRUE(std::ifstream(alive).good()) << "it ended before the mouse moved\n" << r.err;
    std::string g = readFile(geometry);
    EXPECT_NE(g.find("WIDTH=" + std::to_string(screenWidth) + "\n"), std::string::npos) << g;
    EXPECT_NE(g.find("HEIGHT=" + std::to_string(screenHeight) + "\n"), std::string::npos) << g;
    EXPECT_NE(g.find("X=0\n"), std::string::npos) << g;
    EXPECT_NE(g.find("Y=0\n"), std::string::npos) << g;
}

// A screensaver that cannot start says why on standard error and ends, status 1: never a box
// waiting on a screen nobody watches (the environment's switch for boxes is taken away here).
TEST_F(WineRun, ScreensaverWithoutASuitableDriverEndsWithStatusOneAndNoBox) {
    Outcome r = run(
        "env -u CRAGFIELD_NO_ERROR_BOXES MESA_GL_VERSION_OVERRIDE=1.5 wine " + saverFile(), "-S");
    EXPECT_EQ(r.status, 1) << "124: a box or a hang\n" << r.err;
    EXPECT_NE(r.err.find("cragfield: The graphics driver lacks what Cragfield needs."),
              std::string::npos)
        << r.err;
}

// CRAGFIELD_TWO_MONITORS names the desktop scripts/windows.sh made for this test, "W1xH1,W2xH2":
// the primary monitor at the origin and the second right of it. cragfield.scr /s covers both
// by default; --monitors primary leaves the second black, span draws one view over both. Every
// pixel of both monitors is covered, and a motion on the second ends it.
TEST(WineTwoMonitors, TheScreensaverCoversBothAndAMotionOnTheSecondEndsIt) {
    using namespace x11screen;
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    if (std::sscanf(fromEnvironment("CRAGFIELD_TWO_MONITORS").c_str(), "%dx%d,%dx%d", &w1, &h1, &w2,
                    &h2) != 4)
        GTEST_SKIP() << "no desktop of two monitors (CRAGFIELD_TWO_MONITORS)";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window root = DefaultRootWindow(display);
    constexpr unsigned background = 0xFF00FF;
    const std::string exe = fromEnvironment("CRAGFIELD_WINDOWS_EXE");
    const struct {
        std::vector<std::string> command;
        bool secondShowsLandscape;
        const char* stir; // xdotool's words, the pointer resting on the second monitor
    } cases[] = {
        {{"wine", saverFile(), "/s"}, true, "mousemove_relative -- 0 -12"},
        {{"wine", exe, "--screensaver", "--seed", "2323", "--monitors", "primary"},
         false,
         "mousemove_relative 12 0"},
        {{"wine", exe, "--screensaver", "--seed", "2323", "--monitors", "span"},
         true,
         "mousemove_relative 0 12"},
    };
    const std::string log = tempPath("monitors.log");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command[1] + " " + c.command[2]);
        XSetWindowBackground(display, root, background);
        XClearWindow(display, root);
        XWarpPointer(display, None, root, 0, 0, 0, 0, w1 + w2 / 2, h2 / 2);
        XSync(display, False);
        std::vector<std::string> command = {"timeout", "60"};
        command.insert(command.end(), c.command.begin(), c.command.end());
        const pid_t pid = spawn(command, {"CRAGFIELD_NO_ERROR_BOXES=1"}, log);
        auto first = [&] { return part(grab(display, root), 0, 0, w1, h1); };
        auto second = [&] { return part(grab(display, root), w1, 0, w2, h2); };
        // A screensaver flies over a new world each time: the sky and the ground are seen
        // from a test that a random world may fail, so the designed one is asked for except
        // where the .scr's own defaults are the point.
        auto covered = [&](const Picture& p) { return drawnShare(p, background) == 1.0; };
        ASSERT_TRUE(waitFor(
            [&] {
                const Picture a = first(), b = second();
                return covered(a) && covered(b) && drawnShare(a, 0x000000) > 0.95 &&
                       (c.secondShowsLandscape ? drawnShare(b, 0x000000) > 0.95
                                               : drawnShare(b, 0x000000) == 0);
            },
            50s))
            << "first monitor covered: " << drawnShare(first(), background)
            << ", second: " << drawnShare(second(), background) << "\n"
            << readFile(log);
        if (c.command[1] != saverFile()) {
            EXPECT_TRUE(looksLikeTheLandscape(first()));
            if (c.secondShowsLandscape) {
                EXPECT_TRUE(looksLikeTheLandscape(second()));
            }
        }
        ASSERT_EQ(std::system(("xdotool " + std::string(c.stir)).c_str()), 0);
        EXPECT_EQ(statusWithin(pid, 30s), 0) << "a motion on the second monitor did not end it\n"
                                             << readFile(log);
    }
    XCloseDisplay(display);
}
