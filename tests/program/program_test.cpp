// program_test.cpp: the executable as a user runs it: exit statuses, error texts, headless
// screenshots, and a real window on an X server that the test starts itself (Xvfb).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "app/io/camera_path_file.h"
#include "render/core/png_text.h"
#include "tests/x11_screen.h"

struct RunResult {
    int status = -1;
    std::string out, err;
};

static std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

static std::string tempPath(const char* name) {
    return testing::TempDir() + "cragfield-" + std::to_string(getpid()) + "-" + name;
}

// Runs the program through the shell with the given environment prefix and arguments.
static RunResult run(const std::string& env, const std::string& args) {
    std::string out = tempPath("stdout"), err = tempPath("stderr");
    std::string command = "CRAGFIELD_NO_ERROR_BOXES=1 " + env + " timeout 120 " CRAGFIELD_EXE " " +
                          args + " >" + out + " 2>" + err + " </dev/null";
    int raw = std::system(command.c_str());
    RunResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = readFile(out);
    result.err = readFile(err);
    return result;
}

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels; // RGB
};

static Image loadPng(const std::string& path) {
    Image image;
    int channels;
    unsigned char* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 3);
    if (data) image.pixels.assign(data, data + size_t(image.width) * image.height * 3);
    stbi_image_free(data);
    return image;
}

struct PngSize {
    unsigned width = 0, height = 0;
    int colourType = -1, bitDepth = -1;
};

// Width, height, bit depth and colour type from the PNG's header chunk.
static PngSize pngSize(const std::string& path) {
    std::string png = readFile(path);
    PngSize size;
    if (png.size() < 33 || png.compare(1, 3, "PNG") != 0 || png.compare(12, 4, "IHDR") != 0)
        return size;
    auto be32 = [&](size_t at) {
        return unsigned(uint8_t(png[at])) << 24 | unsigned(uint8_t(png[at + 1])) << 16 |
               unsigned(uint8_t(png[at + 2])) << 8 | unsigned(uint8_t(png[at + 3]));
    };
    size.width = be32(16);
    size.height = be32(20);
    size.bitDepth = uint8_t(png[24]);
    size.colourType = uint8_t(png[25]);
    return size;
}

TEST(Program, HeadlessRunWritesItsScreenshotAndExitsZero) {
    std::string shot = tempPath("headless.png");
    RunResult r = run("", "--headless --size 320x180 --frames 3 --screenshot " + shot);
    ASSERT_EQ(r.status, 0) << r.err;
    PngSize size = pngSize(shot);
    EXPECT_EQ(size.width, 320u);
    EXPECT_EQ(size.height, 180u);
    EXPECT_EQ(size.bitDepth, 8);
    EXPECT_EQ(size.colourType, 2) << "8-bit RGB";
}

// Headless there is no Escape: a screenshot alone is one frame, and nothing at all is refused
// (both used to run until killed).
TEST(Program, HeadlessRunWithoutFramesEndsByItself) {
    std::string shot = tempPath("one-frame.png");
    std::remove(shot.c_str());
    RunResult one = run("", "--headless --size 48x27 --screenshot " + shot);
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(pngSize(shot).width, 48u);
    RunResult none = run("", "--headless --size 48x27");
    EXPECT_EQ(none.status, 2) << none.err;
    EXPECT_NE(none.err.find("--headless has nothing to end it"), std::string::npos) << none.err;
}

TEST(Program, BadOptionExitsTwoAndDrawsNothing) {
    std::string shot = tempPath("never.png");
    RunResult r = run("", "--headless --frames 1 --screenshot " + shot + " --size 12");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--size"), std::string::npos) << r.err;
    EXPECT_TRUE(readFile(shot).empty());
}

TEST(Program, UnwritableScreenshotIsAnErrorNotSuccess) {
    RunResult r = run("", "--headless --size 32x32 --frames 1 --screenshot /nonexistent/dir/a.png");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("/nonexistent/dir/a.png"), std::string::npos) << r.err;
}

// A machine that lacks something, as the program meets it: a driver without a feature
// (Mesa's overrides stand in for older drivers), or no display at all. Each ends at once with
// its status and one message saying what is wrong.
TEST(Program, EachMachineFaultEndsWithOneMessageAndItsStatus) {
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
    const std::string gl21 = "MESA_GL_VERSION_OVERRIDE=2.1";
    const std::string headless = "--headless --size 32x32 --frames 1";
    const std::string noDisplayMessage =
        "cragfield: no display (DISPLAY is not set); use --headless to draw without one\n";
    const struct {
        std::string env, args;
        int status;
        std::vector<const char*> says;
        bool whole = false; // what it says is all of standard error
    } cases[] = {
        // No GLSL entry points: libepoxy used to abort at the first shader query.
        {"MESA_GL_VERSION_OVERRIDE=1.5",
         headless,
         1,
         {"It offers OpenGL 1.5", "  - OpenGL 2.0 or later\n",
          "  - the OpenGL functions glGetShaderiv, glGetShaderInfoLog, glGetProgramiv, "
          "glGetProgramInfoLog\n",
          "Cragfield needs OpenGL 2.0 with GLSL 1.20"}},
        {gl21 +
             " MESA_EXTENSION_OVERRIDE=\"-GL_ARB_framebuffer_object -GL_EXT_framebuffer_object\"",
         headless,
         1,
         {"  - framebuffer objects (OpenGL 3.0, GL_ARB_framebuffer_object or "
          "GL_EXT_framebuffer_object)\n",
          "glGenFramebuffersEXT", "glCheckFramebufferStatus\n"}},
        {gl21 + " MESA_EXTENSION_OVERRIDE=-GL_ARB_framebuffer_object",
         headless,
         1,
         {"  - the draw-framebuffer status check of OpenGL 3.0 or GL_ARB_framebuffer_object\n"}},
        {gl21 + " MESA_EXTENSION_OVERRIDE=-GL_ARB_texture_float",
         headless,
         1,
         {"  - 32-bit float colour textures (OpenGL 3.0 or GL_ARB_texture_float)\n"}},
        // A driver that claims 3.0 but cannot render to a float texture: the position buffer
        // is incomplete.
        {"MESA_GL_VERSION_OVERRIDE=4.5 MESA_EXTENSION_OVERRIDE=-GL_ARB_texture_float",
         headless,
         1,
         {"cragfield: The graphics driver cannot render to a 32-bit float texture."}},
        // A size the driver has the limits but not the memory for (2 GiB of float texture).
        {"",
         "--headless --size 16384x8192 --frames 1",
         1,
         {"cragfield: The graphics driver has no memory for a 16384x8192 frame",
          "(GL_OUT_OF_MEMORY)"}},
        // SDL would fall back to its off-screen driver and run an invisible window forever;
        // its drivers' warnings and a box that cannot be shown blamed other things.
        {noDisplay, "--frames 1", 1, {noDisplayMessage.c_str()}, true},
        {noDisplay + " SDL_VIDEODRIVER=x11", "--frames 1", 1, {noDisplayMessage.c_str()}, true},
        {noDisplay + " -u CRAGFIELD_NO_ERROR_BOXES",
         "--window 64x36 --frames 1",
         1,
         {noDisplayMessage.c_str()},
         true},
        // Asked for by name, the off-screen driver is the user's choice.
        {noDisplay + " SDL_VIDEODRIVER=offscreen", "--window 32x32 --frames 1", 0, {}},
        // EGL that cannot draw off-screen: the failing step is named, and it is EGL's. No
        // vendor library at all, then a software driver that is not there.
        {"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json",
         headless,
         1,
         {"cragfield: EGL: no driver offers off-screen drawing without a display (no "
          "EGL_MESA_platform_surfaceless)\n"},
         true},
        {"LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=nonexistent",
         headless,
         1,
         {"cragfield: EGL: the off-screen display cannot be set up (eglInitialize failed, EGL "
          "error "
          "0x3001)\n"}},
        // Where the driver has it all.
        {gl21, headless, 0, {}},
        // The command line's share: refused before any window, with status 2.
        {"", "--headless --frames 0", 2, {"cragfield: --frames: must be at least 1: 0\n"}},
        {"",
         "--headless --frames 99999999999999999999",
         2,
         {"cragfield: --frames: out of range, at most 2147483647"}},
        {"",
         headless + " --camera 1e30,0,0,0,0",
         2,
         {"cragfield: --camera: X = 1e+30 is out of range"}},
        {"",
         headless + " --camera 0,0,0,1e30,0",
         2,
         {"cragfield: --camera: YAW = 1e+30 is out of range"}},
        // A scale on the wall clock would make each run of one headless command differ.
        {"",
         headless + " --target-fps 15",
         2,
         {"cragfield: --target-fps follows the wall clock: not with --headless"}},
        {"",
         "--windw 320x180",
         2,
         {"cragfield: unknown option '--windw'; did you mean '--window'?\n"}},
    };
    for (const auto& c : cases) {
        RunResult r = run(c.env, c.args);
        EXPECT_EQ(r.status, c.status) << c.env << "\n" << r.err;
        for (const char* text : c.says)
            EXPECT_NE(r.err.find(text), std::string::npos) << text << "\n" << r.err;
        if (c.whole) {
            EXPECT_EQ(r.err, c.says.at(0));
        }
        size_t messages = 0;
        for (size_t at = r.err.find("cragfield: "); at != std::string::npos;
             at = r.err.find("cragfield: ", at + 1))
            messages++;
        EXPECT_EQ(messages, c.status != 0 ? 1u : 0u) << c.env << "\n" << r.err;
    }
}

// The smallest driver the program takes, and the one full shading program that stands in
// where the window has no stencil buffer, draw what the default path draws.
TEST(Program, FallbackPathsDrawTheStartViewUnchanged) {
    const std::string args = "--headless --size 320x180 --frames 1 --screenshot ";
    std::string reference = tempPath("default.png");
    RunResult a = run("", args + reference);
    ASSERT_EQ(a.status, 0) << a.err;
    const Image x = loadPng(reference);
    ASSERT_EQ(x.width, 320);
    for (const char* env : {"MESA_GL_VERSION_OVERRIDE=2.1", "CRAGFIELD_NO_VARIANTS=1"}) {
        SCOPED_TRACE(env);
        std::string path = tempPath("fallback.png");
        RunResult b = run(env, args + path);
        ASSERT_EQ(b.status, 0) << b.err;
        const Image y = loadPng(path);
        ASSERT_EQ(x.pixels.size(), y.pixels.size());
        // The same arithmetic on the same rasterizer: only a rounding step of the 8-bit
        // output may differ (measured: none at all).
        int worst = 0;
        for (size_t i = 0; i < x.pixels.size(); i++)
            worst = std::max(worst, std::abs(int(x.pixels[i]) - int(y.pixels[i])));
        EXPECT_LE(worst, 1);
    }
}

TEST(Benchmark, ScriptedFlightDrawsTheSameFramesEveryRun) {
    std::string first = tempPath("bench-a.png"), second = tempPath("bench-b.png");
    RunResult a = run("", "--headless --benchmark --size 160x90 --frames 40 --screenshot " + first);
    RunResult b =
        run("", "--headless --benchmark --size 160x90 --frames 40 --screenshot " + second);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_FALSE(readFile(first).empty());
    EXPECT_TRUE(readFile(first) == readFile(second)) << "two runs drew different frames";

    // The flight moves: its last frame is not the start view.
    std::string still = tempPath("bench-still.png");
    ASSERT_EQ(run("", "--headless --size 160x90 --frames 40 --screenshot " + still).status, 0);
    EXPECT_FALSE(readFile(first) == readFile(still));
}

TEST(Benchmark, ReportsItsFiguresAndWritesEveryFrameAsJson) {
    std::string json = tempPath("bench.json");
    RunResult r =
        run("", "--headless --benchmark --size 160x90 --frames 12 --benchmark-json " + json);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* line :
         {"GL_RENDERER:", "GL_VERSION:", "Size:          160x90", "Frames:        12, 16 ms apart",
          "FrameTime:     median", "5th percentile", "95th",
          "FPS:", "Terrain pass:", "Shading pass:", "Rest:", "Patches drawn:"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;

    nlohmann::json report = nlohmann::json::parse(readFile(json)); // throws if malformed
    EXPECT_EQ(report["width"], 160);
    EXPECT_EQ(report["frames"], 12);
    ASSERT_EQ(report["perFrame"].size(), 12u);
    for (const auto& frame : report["perFrame"]) {
        double total = frame["totalMs"], terrain = frame["terrainMs"];
        double shading = frame["shadingMs"], rest = frame["restMs"];
        EXPECT_GT(terrain, 0);
        EXPECT_GT(shading, 0);
        EXPECT_NEAR(total, terrain + shading + rest, 1e-3);
        EXPECT_GT(frame["patches"].get<int>(), 0);
    }
    double median = report["medianMs"];
    EXPECT_LE(double(report["p5Ms"]), median);
    EXPECT_LE(median, double(report["p95Ms"]));
    EXPECT_NEAR(double(report["fps"]), 1000 / median, 1e-2);
}

TEST(Record, WritesEveryFrameAndRefusesAFolderItCannotWrite) {
    std::string folder = tempPath("recording");
    RunResult r = run("", "--headless --size 64x36 --frames 5 --record " + folder);
    ASSERT_EQ(r.status, 0) << r.err;
    for (int n = 1; n <= 5; n++) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06d.png", n);
        EXPECT_EQ(pngSize(folder + name).width, 64u) << name;
    }
    EXPECT_TRUE(readFile(folder + "/frame-000006.png").empty());

    // Below a regular file no folder can be made, even for root.
    RunResult refused = run("", "--headless --size 64x36 --frames 5 --record /etc/passwd/frames");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("--record"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("/etc/passwd/frames"), std::string::npos) << refused.err;
}

TEST(Fps, PrintsAFrameRateLineOnceASecond) {
    auto start = std::chrono::steady_clock::now();
    RunResult r = run("", "--headless --size 64x36 --frames 150 --fps");
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(r.status, 0) << r.err;
    // About 3 s on llvmpipe; a driver that draws 150 frames within a second prints nothing.
    if (wall < 1.2) GTEST_SKIP() << "the run took under a second";
    long frames = 0;
    double seconds = 0, fps = 0;
    ASSERT_EQ(
        std::sscanf(r.out.c_str(), "%ld frames in %lf seconds = %lf FPS", &frames, &seconds, &fps),
        3)
        << r.out;
    EXPECT_GE(seconds, 1.0);
    EXPECT_LT(seconds, 1.5);
    // The seconds are printed to a tenth: up to 0.05 s in about 1 s, so 5 % of the rate.
    EXPECT_NEAR(fps, double(frames) / seconds, 0.055 * fps);
    // One line for each second that passed, not one per frame.
    long lines = std::count(r.out.begin(), r.out.end(), '\n');
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, long(wall) + 1);
}

static int largestChannelDifference(const Image& a, const Image& b);

// One Xvfb for the window tests, started and ended by the fixture.
class WindowTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // No reset when the last client leaves: a test's program that starts while the server
        // resets after the one before finds no display.
        const x11screen::XServer x = x11screen::startXServer(
            {"Xvfb", "-noreset", "-screen", "0", "640x400x24", "-nolisten", "tcp"},
            100 + getpid() % 400);
        server = x.pid;
        display = x.name;
    }
    static void TearDownTestSuite() {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }
    void SetUp() override {
        if (display.empty()) GTEST_FAIL() << "Xvfb did not start";
    }
    static std::string env() { return "DISPLAY=" + display + " SDL_VIDEODRIVER=x11"; }
    // Shell lines that wait (up to ten seconds) for the program's window and put it in $w.
    static constexpr const char* findWindow =
        "for i in $(seq 100); do\n"
        "  w=$(xdotool search --name 'Cragfield Terrain' 2>/dev/null | head -1)\n"
        "  [ -n \"$w\" ] && break; sleep 0.1\n"
        "done\n";

    static inline pid_t server = -1;
    static inline std::string display;
};

TEST_F(WindowTest, FullScreenWindowCoversTheScreenAndEscapeEndsIt) {
    // The program runs until Escape; xdotool finds its window, measures it, presses Escape.
    std::string geometry = tempPath("geometry"), script = tempPath("press-escape.sh");
    std::ofstream(script) << findWindow
                          << "sleep 0.5\n"
                             "xdotool getwindowgeometry --shell \"$w\" > "
                          << geometry << "\nxdotool key Escape\n";
    std::string helper = "DISPLAY=" + display + " sh " + script + " &";
    ASSERT_EQ(std::system(helper.c_str()), 0);
    RunResult r = run(env(), "--frame-ms 16");
    EXPECT_EQ(r.status, 0) << r.err;
    std::string g = readFile(geometry);
    EXPECT_NE(g.find("WIDTH=640"), std::string::npos) << g;
    EXPECT_NE(g.find("HEIGHT=400"), std::string::npos) << g;
    EXPECT_NE(g.find("X=0"), std::string::npos) << g;
    EXPECT_NE(g.find("Y=0"), std::string::npos) << g;
}

TEST_F(WindowTest, WindowedFrameIsTheHeadlessFrame) {
    std::string windowShot = tempPath("window.png"), headlessShot = tempPath("offscreen.png");
    RunResult w = run(env(), "--window 320x180 --ticks 0 --frames 1 --screenshot " + windowShot);
    ASSERT_EQ(w.status, 0) << w.err;
    RunResult h = run("", "--headless --size 320x180 --frames 1 --screenshot " + headlessShot);
    ASSERT_EQ(h.status, 0) << h.err;
    // Same driver, same options, same frame. llvmpipe rounds to 8 bits on a slightly
    // different path for the window's visual than for the pbuffer (measured: at most one step
    // in about 7 % of the channels), so allow two steps and no more.
    Image a = loadPng(windowShot), b = loadPng(headlessShot);
    ASSERT_EQ(a.width, 320);
    ASSERT_EQ(b.width, 320);
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    int worst = 0;
    for (size_t i = 0; i < a.pixels.size(); i++)
        worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    EXPECT_LE(worst, 2) << "the window's frame differs from the off-screen one";
}

// --vsync on draws the same frames; a driver that refuses the interval (Xvfb's has no swap
// control) is named once, not once a frame.
TEST_F(WindowTest, VsyncOnDrawsTheSameFrameAndNamesARefusalOnce) {
    std::string on = tempPath("vsync-on.png"), off = tempPath("vsync-off.png");
    RunResult a = run(env(), "--window 160x90 --ticks 0 --frames 5 --vsync on --screenshot " + on);
    ASSERT_EQ(a.status, 0) << a.err;
    RunResult b = run(env(), "--window 160x90 --ticks 0 --frames 5 --screenshot " + off);
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(loadPng(on).pixels, loadPng(off).pixels);
    size_t said = 0;
    for (size_t at = a.err.find("--vsync on"); at != std::string::npos;
         at = a.err.find("--vsync on", at + 1))
        said++;
    EXPECT_LE(said, 1u) << a.err;
    EXPECT_EQ(b.err.find("--vsync"), std::string::npos) << "off is today's default: no word";
}

// A scaled window draws what the scaled off-screen image draws, with the same tolerance as an
// unscaled one.
TEST_F(WindowTest, ScaledWindowDrawsTheScaledHeadlessFrame) {
    for (const char* scale : {"0.5", "2"}) {
        std::string windowShot = tempPath("scaled-window.png");
        std::string headlessShot = tempPath("scaled-offscreen.png");
        RunResult w = run(env(), std::string("--window 160x90 --ticks 0 --frames 1 --scale ") +
                                     scale + " --screenshot " + windowShot);
        ASSERT_EQ(w.status, 0) << w.err;
        RunResult h = run("", std::string("--headless --size 160x90 --frames 1 --scale ") + scale +
                                  " --screenshot " + headlessShot);
        ASSERT_EQ(h.status, 0) << h.err;
        Image a = loadPng(windowShot), b = loadPng(headlessShot);
        ASSERT_EQ(a.width, 160);
        ASSERT_EQ(a.pixels.size(), b.pixels.size());
        EXPECT_LE(largestChannelDifference(a, b), 2) << scale;
    }
}

// Largest per-channel difference of two images of one size; -1 when the sizes differ.
static int largestDifference(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return -1;
    int worst = 0;
    for (size_t i = 0; i < a.pixels.size(); i++)
        worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return worst;
}

// --gles draws the same frame as the desktop program: the same texts on the same compiler at
// full float precision, the lattice rounded to bytes as the desktop's upload rounds it, and the
// triangle's coordinates the quad's at every pixel centre (measured: no channel differs). Two
// steps are the window tests' allowance for llvmpipe's rounding on another surface.
TEST(Program, GlesFramesAreTheDesktopFrames) {
    const char* runs[] = {"--frames 1", "--frames 3 --quality low", "--frames 2 --scale 0.75",
                          "--frames 1 --time-of-day dusk"};
    for (const char* options : runs) {
        const std::string desktop = tempPath("desktop.png"), es = tempPath("gles.png");
        const std::string common = std::string("--headless --size 320x180 ") + options;
        RunResult d = run("", common + " --screenshot " + desktop);
        ASSERT_EQ(d.status, 0) << d.err;
        RunResult e = run("", "--gles " + common + " --screenshot " + es);
        ASSERT_EQ(e.status, 0) << options << ": " << e.err;
        EXPECT_LE(largestDifference(loadPng(es), loadPng(desktop)), 2) << options;
        EXPECT_GE(largestDifference(loadPng(es), loadPng(desktop)), 0) << options << ": size";
    }
}

// A window through SDL's ES profile draws the frame the desktop program draws headless.
TEST_F(WindowTest, GlesWindowDrawsTheDesktopFrame) {
    std::string windowShot = tempPath("gles-window.png"), headlessShot = tempPath("desktop.png");
    RunResult w =
        run(env(), "--gles --window 320x180 --ticks 0 --frames 1 --screenshot " + windowShot);
    ASSERT_EQ(w.status, 0) << w.err;
    RunResult h = run("", "--headless --size 320x180 --frames 1 --screenshot " + headlessShot);
    ASSERT_EQ(h.status, 0) << h.err;
    const int worst = largestDifference(loadPng(windowShot), loadPng(headlessShot));
    EXPECT_GE(worst, 0) << "the sizes differ";
    EXPECT_LE(worst, 2) << "the ES window's frame differs from the desktop one";
}

TEST_F(WindowTest, ResizedWindowDrawsAtItsNewSizeAndAHiddenOneDrawsNothing) {
    // Every frame is recorded, on a stopped clock with the camera still: the recording's last
    // frame is the view at the window's last size. While the window is unmapped, the count of
    // recorded frames must not move.
    std::string folder = tempPath("resize-frames"), counts = tempPath("hidden-counts"),
                script = tempPath("resize.sh");
    std::ofstream(script)
        << findWindow
        << "sleep 0.5\n"
           "xdotool windowsize \"$w\" 400 240; sleep 1\n"
           "xdotool windowunmap \"$w\"\n"
           // Settled once two counts half a second apart agree (a busy machine may take
           // a while to deliver the unmap); a window that kept drawing never settles.
           "for i in $(seq 10); do\n"
           "  a=$(ls "
        << folder << " | wc -l); sleep 0.5; b=$(ls " << folder
        << " | wc -l); [ \"$a\" = \"$b\" ] && break\n"
           "done\n"
           "ls "
        << folder << " | wc -l > " << counts
        << "\nsleep 1\n"
           "ls "
        << folder << " | wc -l >> " << counts
        << "\nxdotool windowmap \"$w\"; sleep 1\n"
           "xdotool windowfocus \"$w\" mousemove --window \"$w\" 200 120 key Escape\n";
    std::string helper = "DISPLAY=" + display + " sh " + script + " &";
    ASSERT_EQ(std::system(helper.c_str()), 0);
    const std::string camera = "--camera -536.35,5,150.8,70,-10";
    RunResult r =
        run(env(), "--window 320x180 --ticks 0 --frame-ms 0 --record " + folder + " " + camera);
    ASSERT_EQ(r.status, 0) << r.err;

    int before = -1, after = -1;
    std::sscanf(readFile(counts).c_str(), "%d %d", &before, &after);
    EXPECT_GT(before, 0);
    EXPECT_EQ(before, after) << "frames were drawn while the window was hidden";
    std::vector<std::string> frames;
    for (int n = 1;; n++) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06d.png", n);
        if (readFile(folder + name).empty()) break;
        frames.push_back(folder + name);
    }
    ASSERT_GT(int(frames.size()), after) << "drawing went on once the window was shown again";

    std::string headlessShot = tempPath("resized-offscreen.png");
    ASSERT_EQ(
        run("", "--headless --size 400x240 --frames 1 --screenshot " + headlessShot + " " + camera)
            .status,
        0);
    Image last = loadPng(frames.back()), reference = loadPng(headlessShot);
    EXPECT_EQ(last.width, 400);
    EXPECT_EQ(last.height, 240);
    // The same view at the same size: within two steps, as the window and pbuffer frames are.
    int worst = largestDifference(last, reference);
    EXPECT_GE(worst, 0) << "sizes differ";
    EXPECT_LE(worst, 2);
    std::system(("rm -rf " + folder).c_str());
}

TEST_F(WindowTest, F11AndAltEnterSwitchBetweenTheWindowAndFullScreen) {
    // Full screen is the window manager's business on X: this test brings one of its own. A
    // key sent while it is still taking the window over can be lost, so each switch is
    // pressed again (three tries) until the window's size changes.
    std::string sizes = tempPath("toggle-sizes"), script = tempPath("toggle.sh");
    std::ofstream(script)
        << "openbox >/dev/null 2>&1 & wm=$!\n"
        << findWindow
        << "size() { xdotool getwindowgeometry \"$w\" | sed -n 's/ *Geometry: //p'; }\n"
           "switch() {\n"
           "  before=$(size)\n"
           "  for try in 1 2 3; do\n"
           "    xdotool windowactivate --sync \"$w\" 2>/dev/null; xdotool key \"$1\"\n"
           "    for i in $(seq 20); do [ \"$(size)\" != \"$before\" ] && break 2; sleep 0.1; done\n"
           "  done\n"
           "  sleep 0.3; size >> "
        << sizes
        << "\n}\n"
           "sleep 1; size >> "
        << sizes
        << "\n"
           "switch F11; switch F11; switch alt+Return\n"
           "xdotool windowactivate --sync \"$w\" 2>/dev/null; xdotool key Escape\n"
           "kill $wm 2>/dev/null; wait $wm; echo gone > "
        << sizes << ".done\n";
    std::string helper = "DISPLAY=" + display + " sh " + script + " &";
    ASSERT_EQ(std::system(helper.c_str()), 0);
    RunResult r = run(env(), "--window 320x180 --frame-ms 16");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(sizes), "320x180\n640x400\n320x180\n640x400\n");
    // The window manager leaves with this test: the display's next window is unmanaged again.
    for (int i = 0; i < 100 && readFile(sizes + ".done").empty(); i++) usleep(50000);
}

// Runs a shell command, giving its exit status (-1 when it did not exit) and standard output.
static RunResult shell(const std::string& command) {
    std::string out = tempPath("shell-stdout");
    int raw = std::system((command + " >" + out + " 2>&1").c_str());
    RunResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = readFile(out);
    return result;
}

// The "--camera ..." that a recorded or replayed flight prints where it ends.
static std::string endCamera(const RunResult& r) {
    size_t at = r.out.find("Camera at the end: ");
    return at == std::string::npos ? "" : r.out.substr(at, r.out.find('\n', at) - at);
}

// Frame count and duration of a video, as ffprobe counts them.
static void probeVideo(const std::string& path, long* frames, double* seconds) {
    RunResult r = shell("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                        "stream=nb_read_frames:format=duration -of default=nw=1 " +
                        path);
    *frames = -1;
    *seconds = -1;
    size_t at = r.out.find("nb_read_frames=");
    if (at != std::string::npos) *frames = std::atol(r.out.c_str() + at + 15);
    at = r.out.find("duration=");
    if (at != std::string::npos) *seconds = std::atof(r.out.c_str() + at + 9);
}

static const std::string tourFlight = CRAGFIELD_SOURCE_DIR "/bench/flights/tour.flight";

TEST_F(WindowTest, FlightFlownByHandReplaysHeadlessToTheSameFrames) {
    // xdotool flies: W held, the mouse moved (relative motion: SDL does not see a warp),
    // Shift tapped, then F12 saves a frame and Escape ends the flight.
    std::string folder = tempPath("flight-window"), script = tempPath("fly.sh");
    std::string flight = folder + "/hand.flight";
    ASSERT_EQ(std::system(("rm -rf " + folder + " && mkdir -p " + folder).c_str()), 0);
    std::ofstream(script) << "for i in $(seq 100); do\n"
                             "  w=$(xdotool search --name 'Cragfield Terrain' 2>/dev/null)\n"
                             "  [ -n \"$w\" ] && break; sleep 0.1\n"
                             "done\n"
                             // Input only once frames are being drawn: start-up reads
                             // the cursor last, and a move before that turns nothing.
                             "for i in $(seq 100); do\n"
                             "  grep -q '^f ' "
                          << flight
                          << " 2>/dev/null && break; sleep 0.1\n"
                             "done\n"
                             "sleep 0.3\n"
                             "xdotool keydown w\n"
                             "for i in 1 2 3 4 5 6; do\n"
                             "  xdotool mousemove_relative -- -25 6; sleep 0.1\n"
                             "done\n"
                             "xdotool keydown shift; sleep 0.2; xdotool keyup shift\n"
                             "xdotool keydown space a; sleep 0.3; xdotool keyup space a w\n"
                             "sleep 0.2; xdotool key F12; sleep 0.5; xdotool key Escape\n";
    ASSERT_EQ(std::system(("DISPLAY=" + display + " sh " + script + " &").c_str()), 0);
    RunResult live =
        shell("cd " + folder + " && CRAGFIELD_NO_ERROR_BOXES=1 " + env() +
              " timeout 120 " CRAGFIELD_EXE " --window 160x90 --record-flight " + flight);
    ASSERT_EQ(live.status, 0) << live.out;

    // The input reached the flight: W steps, a moving cursor; F12's frame is known.
    std::ifstream in(flight);
    std::string line, firstCursor;
    long frames = 0, f12Frame = 0, forwardSteps = 0;
    bool cursorMoved = false;
    while (std::getline(in, line)) {
        if (line.rfind("f ", 0) == 0) frames++;
        if (line.rfind("s ", 0) == 0) {
            std::string cursor = line.substr(0, line.find(' ', line.find(' ', 2) + 1));
            if (firstCursor.empty()) firstCursor = cursor;
            cursorMoved = cursorMoved || cursor != firstCursor;
            forwardSteps += line.find('W') != std::string::npos;
        }
        if (line.rfind("k ", 0) == 0 && line.find("f12") != std::string::npos && !f12Frame)
            f12Frame = frames;
    }
    EXPECT_GT(forwardSteps, 0) << "no step saw W";
    EXPECT_TRUE(cursorMoved) << "no step saw the mouse move";
    ASSERT_GT(f12Frame, 0) << "F12 was not recorded";
    size_t saved = live.out.find("Saved ");
    ASSERT_NE(saved, std::string::npos) << live.out;
    std::string liveShot =
        folder + "/" + live.out.substr(saved + 6, live.out.find('\n', saved) - saved - 6);

    // Headless, up to F12's frame: the frame F12 saved, within the window's rounding (see
    // WindowedFrameIsTheHeadlessFrame).
    std::string replayShot = folder + "/replay.png";
    RunResult replay = run("", "--headless --replay " + flight + " --frames " +
                                   std::to_string(f12Frame) + " --screenshot " + replayShot);
    ASSERT_EQ(replay.status, 0) << replay.err;
    Image a = loadPng(liveShot), b = loadPng(replayShot);
    ASSERT_EQ(a.width, 160) << liveShot;
    ASSERT_EQ(b.width, 160);
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    int worst = 0;
    for (size_t i = 0; i < a.pixels.size(); i++)
        worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    EXPECT_LE(worst, 2) << "the replayed frame differs from the one flown";

    // The whole flight, at its own size and at another: the camera ends where it ended live.
    ASSERT_FALSE(endCamera(live).empty()) << live.out;
    for (const char* size : {"", " --size 96x40"}) {
        RunResult whole = run("", "--headless --replay " + flight + size);
        ASSERT_EQ(whole.status, 0) << whole.err;
        EXPECT_EQ(endCamera(whole), endCamera(live)) << size;
    }
}

// Steps of a recorded flight: whether each turned the view (its cursor is not where the
// previous step left it, wrapped or not: a cursor resting at an edge wraps to and fro and
// turns nothing), and whether it flew forward.
struct RecordedStep {
    bool turned = false, forward = false;
    long frame = 0; // the frame it belongs to, counted from 1
};

static std::vector<RecordedStep> recordedSteps(const std::string& flight) {
    std::ifstream in(flight);
    std::string line, left; // where the previous step left the cursor
    std::vector<RecordedStep> steps;
    long frames = 0;
    while (std::getline(in, line)) {
        if (line.rfind("f ", 0) == 0) frames++;
        if (line.rfind("start ", 0) == 0) left = line.substr(line.find(' ', 6) + 1);
        if (line.rfind("s ", 0) != 0) continue;
        const size_t keys = line.find(' ', line.find(' ', 2) + 1);
        const std::string cursor = line.substr(2, keys - 2);
        const size_t moved = line.find(" > ");
        steps.push_back({cursor != left, line.find('W', keys) < moved, frames});
        left = moved == std::string::npos ? cursor : line.substr(moved + 3);
    }
    return steps;
}

// A tablet, a virtual machine's pointer, a remote desktop: the pointer is put at absolute
// places, with no relative motion. It turns the view as a mouse does, in a window and full
// screen, and takes over from the autopilot (whose steps all fly forward: a person's with the
// mouse alone do not).
TEST_F(WindowTest, AbsolutePointerMotionTurnsTheViewLikeRelativeMotion) {
    const struct {
        std::string motion;
        const char* surface; // the options that make it
        bool autopilot;
    } cases[] = {
        {"absolute", "--window 160x90", false},
        {"relative", "--window 160x90", false},
        {"absolute", "", false},
        {"relative", "", false},
        {"absolute", "--window 160x90", true},
        {"absolute", "", true},
    };
    for (const auto& c : cases) {
        const std::string& motion = c.motion;
        SCOPED_TRACE(motion + " " + (*c.surface ? c.surface : "full screen") +
                     (c.autopilot ? " --autopilot" : ""));
        std::string folder = tempPath("pointer"), script = tempPath("pointer.sh");
        std::string flight = folder + "/pointer.flight";
        ASSERT_EQ(std::system(("rm -rf " + folder + " && mkdir -p " + folder).c_str()), 0);
        const std::string move = motion == "absolute"
                                     ? "xdotool mousemove --window \"$w\" $((20 + i * 15)) 30"
                                     : "xdotool mousemove_relative -- 15 0";
        std::ofstream(script) << "openbox >/dev/null 2>&1 & wm=$!\n"
                              << findWindow << "for i in $(seq 100); do\n  grep -q '^f ' " << flight
                              << " 2>/dev/null && break; sleep 0.1\ndone\n"
                                 "timeout 10 xdotool windowactivate --sync \"$w\" 2>/dev/null\n"
                                 "sleep 0.5\n"
                                 "for i in 1 2 3 4 5 6; do "
                              << move
                              << "; sleep 0.1; done\n"
                                 // Escape until this window (by its id: the next case's has
                                 // the same name) is gone: under load a tap may come while
                                 // the focus is still on its way.
                                 "for i in $(seq 30); do\n"
                                 "  xdotool getwindowname \"$w\" >/dev/null 2>&1 || break\n"
                                 "  xdotool key Escape; sleep 1\n"
                                 "done\n"
                                 // The next window manager starts only once this one is gone.
                                 "kill $wm; wait $wm\n";
        const std::string helperPid = tempPath("pointer.pid");
        ASSERT_EQ(
            std::system(
                ("DISPLAY=" + display + " sh " + script + " & echo $! > " + helperPid).c_str()),
            0);
        RunResult r = run(env(), std::string(c.surface) + (c.autopilot ? " --autopilot" : "") +
                                     " --record-flight " + flight);
        // The helper ends its window manager once the window is gone; no tap of its may reach
        // the next case's window, whose id may be this one's again.
        const pid_t helper = pid_t(std::atol(readFile(helperPid).c_str()));
        for (int i = 0; i < 100 && kill(helper, 0) == 0; i++) usleep(50000);
        kill(helper, SIGKILL);
        ASSERT_EQ(r.status, 0) << r.err;
        long turned = 0, byHand = 0;
        for (const RecordedStep& step : recordedSteps(flight)) {
            turned += step.turned;
            byHand += !step.forward;
        }
        EXPECT_GT(turned, 0) << "no step saw the pointer move";
        if (c.autopilot) {
            EXPECT_GT(byHand, 0) << "the autopilot flew on: the motion took nothing over";
        }
    }
}

TEST_F(WindowTest, WindowTakesTheMouseOnlyWhileItHasTheFocus) {
    // A window manager gives the focus; xmessage is the other program that takes it. Focused,
    // the mouse turns the view and stays in the window, and Up flies like W; with the focus
    // elsewhere, the pointer moves freely and turns nothing. SIGTERM ends the run after its
    // frame, the recorded flight closed whole, with status 143.
    std::string folder = tempPath("focus"), script = tempPath("focus.sh");
    std::string flight = folder + "/focus.flight";
    ASSERT_EQ(std::system(("rm -rf " + folder + " && mkdir -p " + folder).c_str()), 0);
    std::ofstream(script)
        << "openbox >/dev/null 2>&1 & wm=$!\n"
        << "xmessage -name other -geometry 200x100+400+250 other >/dev/null 2>&1 & other=$!\n"
        << findWindow << "for i in $(seq 100); do\n  grep -q '^f ' " << flight
        << " 2>/dev/null && break; sleep 0.1\ndone\n"
           "frames() { grep -c '^f ' "
        << flight
        << "; }\n"
           "xdotool windowactivate --sync \"$w\" 2>/dev/null; sleep 0.5\n"
           "xdotool mousemove --window \"$w\" 80 45; sleep 0.3\n"
           "for i in 1 2 3 4 5 6 7 8; do xdotool mousemove_relative -- 60 10; sleep 0.1; done\n"
           "xdotool getmouselocation --shell > "
        << folder << "/focused\n"
        << "xdotool getwindowgeometry --shell \"$w\" >> " << folder << "/focused\n"
        << "xdotool keydown Up; sleep 0.4; xdotool keyup Up; sleep 0.2\n"
           "o=$(xdotool search --name '^other$' | head -1)\n"
           "xdotool windowactivate --sync \"$o\" 2>/dev/null\n"
           // SDL passes the focus going on 200 ms after the X server (grabs flicker it), and
           // the program reads its events once a frame: half a second and then three frames
           // on, it has read it, however slowly frames come.
           "sleep 0.5; f0=$(frames); for i in $(seq 300); do [ $(frames) -ge $((f0 + 3)) ] && "
           "break; "
           "sleep 0.1; done\n"
           "frames > "
        << folder << "/away\n"
        << "xdotool mousemove 300 200; sleep 0.2\n"
           "for i in 1 2 3 4 5 6; do xdotool mousemove_relative -- 40 20; sleep 0.1; done\n"
           "xdotool mousemove 630 390; sleep 0.2; xdotool getmouselocation --shell > "
        << folder << "/unfocused\n"
        << "sleep 0.5; frames >> " << folder << "/away\n"
        << "kill -TERM $(xdotool getwindowpid \"$w\")\n"
           "kill $other $wm 2>/dev/null; wait $wm; echo gone > "
        << folder << "/done\n";
    ASSERT_EQ(std::system(("DISPLAY=" + display + " sh " + script + " &").c_str()), 0);
    RunResult r = run(env(), "--window 160x90 --record-flight " + flight);
    ASSERT_EQ(r.status, 143) << r.err;
    for (int i = 0; i < 100 && readFile(folder + "/done").empty(); i++) usleep(50000);

    // Focused: the pointer stayed inside the window, though moved 480 pixels to the right.
    std::string focused = readFile(folder + "/focused");
    int px = -1, wx = -1, ww = -1;
    for (const char* field : {"X=", "WIDTH="}) ASSERT_NE(focused.find(field), std::string::npos);
    std::sscanf(focused.c_str() + focused.find("X="), "X=%d", &px);
    const size_t window = focused.find("WINDOW=", focused.find("SCREEN="));
    std::sscanf(focused.c_str() + focused.find("X=", window), "X=%d", &wx);
    std::sscanf(focused.c_str() + focused.find("WIDTH="), "WIDTH=%d", &ww);
    EXPECT_GE(px, wx) << focused;
    EXPECT_LT(px, wx + ww) << "the pointer left the focused window\n" << focused;

    // Unfocused: the pointer went where it was moved.
    std::string unfocused = readFile(folder + "/unfocused");
    EXPECT_NE(unfocused.find("X=630\nY=390\n"), std::string::npos) << unfocused;

    long awayFrom = 0, awayTo = 0;
    ASSERT_EQ(std::sscanf(readFile(folder + "/away").c_str(), "%ld %ld", &awayFrom, &awayTo), 2);
    std::vector<RecordedStep> steps = recordedSteps(flight);
    ASSERT_FALSE(steps.empty());
    bool turned = false, forward = false, turnedAway = false;
    for (const RecordedStep& step : steps) {
        turned = turned || step.turned;
        forward = forward || step.forward;
        turnedAway = turnedAway || (step.frame > awayFrom && step.turned);
    }
    EXPECT_TRUE(turned) << "the focused window's mouse turned nothing";
    EXPECT_TRUE(forward) << "Up did not fly forward";
    EXPECT_GT(awayTo, awayFrom) << "no frames were drawn while the focus was elsewhere";
    EXPECT_FALSE(turnedAway) << "the view turned while another program had the focus";
}

TEST(Flight, ReplayAtAnySizeFliesTheSamePathWrapsIncluded) {
    // The tour's cursor reaches the left edge of its 1280-pixel screen after about 160 frames
    // and wraps: a replay that took the drawn screen's width would turn differently there.
    RunResult small = run("", "--headless --size 64x36 --replay " + tourFlight + " --frames 240");
    RunResult other = run("", "--headless --size 50x90 --replay " + tourFlight + " --frames 240");
    ASSERT_EQ(small.status, 0) << small.err;
    ASSERT_EQ(other.status, 0) << other.err;
    EXPECT_FALSE(endCamera(small).empty()) << small.out;
    EXPECT_EQ(endCamera(small), endCamera(other));
}

TEST(Flight, BadFlightFilesAreRefusedWithTheirLineAndStatusTwo) {
    std::string head = "cragfield-flight 1\nscreen 64 36\ncamera 0 5 0 0 0 0\nstart 0 1 1\n";
    struct Case {
        const char* name;
        std::string text; // null file: missing
        const char* what;
    } cases[] = {
        {"missing", "", ": cannot read"},
        // Cut short with no whole frame: the frame at tick 36 runs two camera steps.
        {"truncated", head + "f 36\n", ":6: the flight ends without its end line"},
        {"cut", head + "f 36\ne", ":6: the last line is cut short"},
        {"header-cut", "cragfield-flight 1\nscreen 64 36\ncam", ":3: the last line is cut short"},
        {"version", "cragfield-flight 9\n", ":1: format version 9 is not known"},
        {"garbage", head + "f 12\nwhat is this\n", ":6: unexpected \"what\""},
        {"corrupt", head + "f 12\ns 1 1 W\nend 1 1\n", ":7: the frame at tick 12 runs 0 camera"},
    };
    for (const Case& c : cases) {
        std::string file = tempPath(c.name) + ".flight", shot = tempPath("never-flown.png");
        std::remove(file.c_str());
        std::remove(shot.c_str());
        if (std::string(c.name) != "missing") std::ofstream(file, std::ios::binary) << c.text;
        RunResult r = run("", "--headless --replay " + file + " --screenshot " + shot);
        EXPECT_EQ(r.status, 2) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(file + c.what), std::string::npos) << c.name << ": " << r.err;
        EXPECT_TRUE(readFile(shot).empty()) << c.name << ": a frame was drawn";
    }
}

TEST(Flight, UnwritableRecordingIsRefusedBeforeTheWindowOpens) {
    // No display either: had it gone on, the window's own error would show.
    RunResult r = run("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11",
                      "--record-flight /etc/passwd/flight");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--record-flight: cannot write /etc/passwd/flight"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("Window"), std::string::npos) << r.err;
}

TEST_F(WindowTest, AFlightThatCannotBeWrittenEndsTheRunAtOnce) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs and mknod need root";
    // The "full" device (every write fails with ENOSPC) on a small tmpfs of the test's own.
    std::string disk = tempPath("flight-disk"), full = disk + "/full", shot = disk + "/last.png";
    ASSERT_EQ(std::system(("mkdir -p " + disk + " && mount -t tmpfs -o size=64k tmpfs " + disk +
                           " && mknod " + full + " c 1 7")
                              .c_str()),
              0);
    RunResult r =
        run(env(), "--window 64x36 --frames 300 --record-flight " + full + " --screenshot " + shot);
    const bool lastFrameDrawn = !readFile(shot).empty();
    std::system(("umount " + disk).c_str());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("cragfield: --record-flight: cannot write " + full +
                         ": No space left on device\n"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(lastFrameDrawn) << "the run went on to its last frame";
}

// Started from a menu nobody reads standard error: F12's failure shows in a box over the
// window, and the flight goes on once it is closed. A read-only folder of the test's own (root
// writes anywhere else).
TEST_F(WindowTest, F12ThatCannotSaveSaysWhyInABoxWhenThereIsNoTerminal) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a read-only tmpfs needs root";
    const std::string folder = tempPath("f12-read-only"), seen = tempPath("f12-box");
    const std::string script = tempPath("f12-box.sh");
    ASSERT_EQ(std::system(("mkdir -p " + folder + " && mount -t tmpfs -o ro,size=64k tmpfs " +
                           folder + " && rm -f " + seen)
                              .c_str()),
              0);
    // The box is a window of its own captioned "Cragfield", in a name xdotool cannot read.
    std::ofstream(script)
        << findWindow
        << "box() { xwininfo -root -tree | awk '/\"Cragfield\": /{print $1}'; }\n"
           "sleep 0.5\n"
           "xdotool key --window \"$w\" F12\n"
           "for i in $(seq 100); do\n"
           "  b=$(box); [ -n \"$b\" ] && break; sleep 0.1\n"
           "done\n"
           "[ -n \"$b\" ] && echo box >"
        << seen
        << "\n"
           "sleep 0.3; xdotool windowfocus \"$b\"; sleep 0.3; xdotool key Return\n"
           // Closed, it is gone, and the window takes Escape again.
           "for i in $(seq 50); do\n"
           "  [ -z \"$(box)\" ] && break; sleep 0.1\n"
           "done\n"
           "[ -z \"$(box)\" ] && echo closed >>"
        << seen
        << "\n"
           "sleep 0.3; xdotool windowfocus \"$w\"; xdotool key Escape\n";
    ASSERT_EQ(std::system(("DISPLAY=" + display + " sh " + script + " &").c_str()), 0);
    // A box left open keeps the program waiting: KILL follows TERM.
    RunResult r = shell("cd " + folder + " && env -u CRAGFIELD_NO_ERROR_BOXES " + env() +
                        " timeout -k 5 60 " CRAGFIELD_EXE " --window 160x90 --frame-ms 16 "
                        "</dev/null");
    std::system(("umount " + folder).c_str());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(readFile(seen), "box\nclosed\n") << r.out;
    EXPECT_NE(r.out.find("cragfield: F12 could not save the frame in " + folder +
                         ": cannot write cragfield-"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(".png: Read-only file system\n"), std::string::npos) << r.out;
}

TEST(Flight, BenchmarkFliesARecordedFlight) {
    RunResult r = run("", "--headless --size 64x36 --benchmark " + tourFlight + " --frames 20");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Flight:        " + tourFlight + ", 20 frames, 40 ms apart"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("FrameTime:"), std::string::npos) << r.out;
}

TEST(Video, FramesAndDurationAreWhatFfprobeCounts) {
    struct Case {
        const char* file;
        std::string args;
        long frames;
        double seconds;
    } cases[] = {
        {"ten.mp4", "--frames 10", 10, 10 / 30.0},
        {"five.webm", "--frames 5 --fps-video 10", 5, 0.5},
        // 50 recorded frames 40 ms apart: video instants every 33.3 ms up to 1960 ms, 59 of
        // them, and the last frame: 60, two seconds.
        {"replay.mp4", "--replay " + tourFlight + " --frames 50", 60, 2.0},
        // Twice as fast: up to 980 ms, 30 instants and the last frame.
        {"fast.mp4", "--replay " + tourFlight + " --frames 50 --replay-speed 2", 31, 31 / 30.0},
    };
    for (const Case& c : cases) {
        std::string video = tempPath(c.file);
        std::remove(video.c_str());
        RunResult r = run("", "--headless --size 64x36 " + c.args + " --video " + video);
        ASSERT_EQ(r.status, 0) << c.file << ": " << r.err;
        // Standard error is not a terminal here: no progress line.
        EXPECT_EQ(r.err, "") << c.file;
        long frames;
        double seconds;
        probeVideo(video, &frames, &seconds);
        EXPECT_EQ(frames, c.frames) << c.file;
        // The container rounds its duration to its time base, a millisecond or finer.
        EXPECT_NEAR(seconds, c.seconds, 0.002) << c.file;
    }
}

TEST(Video, MissingOrFailingFfmpegIsAnErrorNotAHang) {
    // PATHs that hold the timeout program, and no ffmpeg or one that dies at once.
    std::string bare = tempPath("bin-without-ffmpeg"), dying = tempPath("bin-dying-ffmpeg");
    std::string setup = "mkdir -p " + bare + " " + dying + " && ln -sf \"$(command -v timeout)\" " +
                        bare + "/timeout && ln -sf \"$(command -v timeout)\" " + dying +
                        "/timeout && printf '#!/bin/sh\\nexit 3\\n' > " + dying +
                        "/ffmpeg && chmod +x " + dying + "/ffmpeg";
    ASSERT_EQ(std::system(setup.c_str()), 0);
    struct Case {
        std::string path;
        const char* what;
    } cases[] = {
        {bare, "--video needs the ffmpeg program"},
        {dying, "--video: ffmpeg"}, // stopped taking frames, or could not write the file
    };
    for (const Case& c : cases) {
        std::string video = tempPath("never.mp4");
        std::remove(video.c_str());
        RunResult r =
            run("PATH=" + c.path, "--headless --size 64x36 --frames 100 --video " + video);
        EXPECT_EQ(r.status, 1) << c.path;
        EXPECT_NE(r.err.find(c.what), std::string::npos) << r.err;
        EXPECT_TRUE(readFile(video).empty());
    }
}

// --autopilot headless over three worlds, --seed random printed, the poses in the JSON, and
// every written PNG redrawn from its text chunk alone, byte for byte.
TEST(Autopilot, FliesTheSameFlightEveryRunAndReportsItsPosesAndSeed) {
    const std::string json = tempPath("autopilot.json"), again = tempPath("autopilot-2.json");
    const std::string args = "--headless --autopilot --benchmark --seed 7 --size 32x18 "
                             "--frames 30 --frame-ms 40 --benchmark-json ";
    RunResult a = run("", args + json);
    RunResult b = run("", args + again);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_NE(a.out.find("Seed:          7"), std::string::npos) << a.out;
    EXPECT_NE(a.out.find("Flight:        autopilot"), std::string::npos) << a.out;
    nlohmann::json ra = nlohmann::json::parse(readFile(json));
    nlohmann::json rb = nlohmann::json::parse(readFile(again));
    EXPECT_EQ(ra["flight"]["seed"], 7);
    EXPECT_EQ(ra["flight"]["autopilot"], true);
    ASSERT_EQ(ra["perFrame"].size(), 30u);
    for (size_t i = 0; i < 30; i++)
        EXPECT_EQ(ra["perFrame"][i]["camera"], rb["perFrame"][i]["camera"]) << i;
    // It flies: the last pose is well away from the first.
    const auto &first = ra["perFrame"][0]["camera"], &last = ra["perFrame"][29]["camera"];
    EXPECT_GT(
        std::hypot(double(last["x"]) - double(first["x"]), double(last["z"]) - double(first["z"])),
        10.0);

    RunResult r = run("", "--headless --seed random --size 32x18 --frames 1");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Seed: ", 0), 0u) << r.out;
}

// --autopilot-speed runs the flight's clock faster or slower: X times the speed over frames
// 40 ms apart is the flight at speed 1 over frames 40 X ms apart, frame for frame, clouds and
// water included (the PNG's redraw text names the camera and the clock: files equal byte for
// byte).
TEST(Autopilot, ItsSpeedPlaysTheSameFlightFasterOrSlower) {
    const std::string folder = tempPath("autopilot-speed");
    ASSERT_EQ(std::system(("rm -rf " + folder + " && mkdir -p " + folder).c_str()), 0);
    const std::string common = "--headless --autopilot --seed 7 --size 48x27 --frames 25 ";
    RunResult usual = run("", common + "--frame-ms 40 --screenshot " + folder + "/usual.png");
    ASSERT_EQ(usual.status, 0) << usual.err;
    const struct {
        const char* speed;
        const char* frameMs;
    } cases[] = {{"2", "20"}, {"0.5", "80"}, {"4", "10"}};
    for (const auto& c : cases) {
        const std::string shot = folder + "/speed-" + c.speed + ".png";
        RunResult r = run("", common + "--autopilot-speed " + c.speed + " --frame-ms " + c.frameMs +
                                  " --screenshot " + shot);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(readFile(shot).empty()) << c.speed;
        EXPECT_TRUE(readFile(shot) == readFile(folder + "/usual.png")) << "speed " << c.speed;
    }
    // And faster is farther: at speed 2 over the same frames the camera is elsewhere.
    RunResult fast =
        run("", common + "--autopilot-speed 2 --frame-ms 40 --screenshot " + folder + "/fast.png");
    ASSERT_EQ(fast.status, 0) << fast.err;
    EXPECT_FALSE(readFile(folder + "/fast.png") == readFile(folder + "/usual.png"));
    // A benchmark of it says at what speed it flew, for comparisons.
    const std::string json = folder + "/fast.json";
    RunResult bench = run("", "--headless --autopilot --size 16x9 --autopilot-speed 2.5 "
                              "--benchmark --frames 3 --benchmark-json " +
                                  json);
    ASSERT_EQ(bench.status, 0) << bench.err;
    EXPECT_NE(bench.out.find("Flight:        autopilot at 2.5 times its speed\n"),
              std::string::npos)
        << bench.out;
    EXPECT_EQ(nlohmann::json::parse(readFile(json))["flight"]["autopilotSpeed"], 2.5);
}

// The README's own pictures carry their redraw text, the scaled ones their scale too: each is
// drawn again from it, byte for byte.
TEST(Redraw, TheReadmePicturesAreRedrawnByteForByte) {
    for (const char* name : {"start.png", "start-scale-0.5.png", "start-scale-2.png"}) {
        const std::string picture = std::string(CRAGFIELD_SOURCE_DIR "/docs/") + name;
        const std::string again = tempPath((std::string("again-") + name).c_str());
        RunResult r = run("", "--redraw " + picture + " --screenshot " + again);
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        const std::string original = readFile(picture);
        EXPECT_FALSE(original.empty()) << name;
        EXPECT_TRUE(readFile(again) == original) << name << " is not drawn again byte for byte";
    }
}

// A frame drawn at a quality level names the level in its redraw text and is drawn again from
// it byte for byte; each level draws its own pixels, and the benchmark report names the level
// in its text, its JSON and each frame's record.
TEST(Redraw, EveryQualityLevelIsNamedAndRedrawnByteForByte) {
    const std::string folder = tempPath("quality");
    ASSERT_EQ(std::system(("rm -rf " + folder + " && mkdir -p " + folder).c_str()), 0);
    std::vector<std::string> pictures;
    for (const char* level : {"designed", "high", "medium", "low"}) {
        const std::string shot = folder + "/" + level + ".png", again = folder + "/again.png";
        RunResult r = run("", std::string("--headless --size 96x54 --frames 1 --quality ") + level +
                                  " --screenshot " + shot);
        ASSERT_EQ(r.status, 0) << level << ": " << r.err;
        const std::string original = readFile(shot);
        const bool named = original.find(std::string("--quality ") + level) != std::string::npos;
        EXPECT_EQ(named, std::string(level) != "designed") << level;
        std::remove(again.c_str());
        RunResult redrawn = run("", "--redraw " + shot + " --screenshot " + again);
        ASSERT_EQ(redrawn.status, 0) << level << ": " << redrawn.err;
        EXPECT_TRUE(readFile(again) == original) << level << " was not redrawn exactly";
        for (const std::string& other : pictures)
            EXPECT_FALSE(other == original) << level << " draws another level's pixels";
        pictures.push_back(original);
    }

    const std::string json = folder + "/medium.json";
    RunResult bench = run(
        "",
        "--headless --size 32x18 --benchmark --frames 3 --quality medium --benchmark-json " + json);
    ASSERT_EQ(bench.status, 0) << bench.err;
    EXPECT_NE(bench.out.find("Quality:       medium\n"), std::string::npos) << bench.out;
    nlohmann::json report = nlohmann::json::parse(readFile(json));
    EXPECT_EQ(report["quality"], "medium");
    ASSERT_EQ(report["perFrame"].size(), 3u);
    for (const auto& frame : report["perFrame"]) EXPECT_EQ(frame["quality"], "medium");
}

TEST(Redraw, EveryWrittenFrameIsRedrawnByteForByteFromItsChunk) {
    const std::string folder = tempPath("redraw");
    ASSERT_EQ(std::system(("rm -rf " + folder + " && mkdir -p " + folder).c_str()), 0);
    // A screenshot in another world, with an odd camera and clock; a recorded autopilot frame.
    RunResult shot = run("", "--headless --seed 99 --size 48x30 --camera 1.1,2.2,3.3,17.5,-7,3 "
                             "--ticks 12345 --frames 2 --frame-ms 40 --screenshot " +
                                 folder + "/shot.png");
    ASSERT_EQ(shot.status, 0) << shot.err;
    RunResult record = run("", "--headless --autopilot --size 40x24 --frames 6 --frame-ms 40 "
                               "--record " +
                                   folder + "/rec");
    ASSERT_EQ(record.status, 0) << record.err;
    // Frames drawn at another scale: the scale decides the pixels as much as the camera does.
    for (const char* scale : {"2", "0.5", "0.75"}) {
        RunResult scaled =
            run("", std::string("--headless --size 48x30 --frames 1 --scale ") + scale +
                        " --screenshot " + folder + "/scale-" + scale + ".png");
        ASSERT_EQ(scaled.status, 0) << scaled.err;
    }
    for (const std::string name : {"shot.png", "rec/frame-000006.png", "rec/frame-000003.png",
                                   "scale-2.png", "scale-0.5.png", "scale-0.75.png"}) {
        const std::string original = folder + "/" + name, again = folder + "/again.png";
        std::remove(again.c_str());
        RunResult r = run("", "--redraw " + original + " --screenshot " + again);
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_FALSE(readFile(original).empty()) << name;
        EXPECT_TRUE(readFile(again) == readFile(original)) << name << " was not redrawn exactly";
    }
    // The redraw uses the chunk only: the same chunk over other pixels draws the same frame.
    RunResult other = run("", "--redraw " + folder + "/rec/frame-000006.png --screenshot " +
                                  folder + "/again6.png");
    ASSERT_EQ(other.status, 0) << other.err;
    EXPECT_FALSE(readFile(folder + "/again6.png") == readFile(folder + "/rec/frame-000003.png"));

    // Refused with status 2: a PNG without the chunk, a file that is no PNG.
    const std::string bare = folder + "/bare.png", text = folder + "/text.png";
    std::ofstream(text) << "not a picture\n";
    const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0,    0,
                                 0,    0,   'I', 'E', 'N',  'D',  0xae, 0x42, 0x60, 0x82};
    std::ofstream(bare, std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
    for (const std::string& bad : {bare, text}) {
        RunResult r = run("", "--redraw " + bad + " --screenshot " + folder + "/never.png");
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("--redraw: " + bad + ": "), std::string::npos) << r.err;
    }
}

// A PNG from elsewhere with its redraw text edited: only the options that decide the pixels
// are taken from it, the frame is always drawn headless, and anything else is refused by the
// PNG's name, with status 2, before anything is written.
TEST(Redraw, APictureDecidesOnlyItsPixels) {
    const std::string folder = tempPath("redraw-edited");
    ASSERT_EQ(std::system(("rm -rf " + folder + " && mkdir -p " + folder).c_str()), 0);
    const std::string original = folder + "/original.png";
    ASSERT_EQ(run("", "--headless --size 48x30 --frames 1 --screenshot " + original).status, 0);
    const std::string bytes = readFile(original);
    std::string text;
    std::string error;
    ASSERT_TRUE(readPngRedrawText(original, &text, &error)) << error;
    // The same picture with another text in its chunk.
    auto edited = [&](const std::string& name, const std::string& newText) {
        const size_t oldLength = (uint32_t(uint8_t(bytes[pngHeaderEnd])) << 24) |
                                 (uint32_t(uint8_t(bytes[pngHeaderEnd + 1])) << 16) |
                                 (uint32_t(uint8_t(bytes[pngHeaderEnd + 2])) << 8) |
                                 uint32_t(uint8_t(bytes[pngHeaderEnd + 3]));
        uint8_t chunk[1024];
        const size_t size =
            formatPngTextChunk(chunk, sizeof chunk, pngRedrawKeyword, newText.c_str());
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary)
            << bytes.substr(0, pngHeaderEnd) << std::string(reinterpret_cast<char*>(chunk), size)
            << bytes.substr(pngHeaderEnd + 12 + oldLength);
        return path;
    };
    auto without = [&](const std::string& word) {
        std::string t = text;
        t.erase(t.find(word), word.size());
        return t;
    };

    // No --headless in the text: still drawn headless (this test has no display), the same frame.
    const std::string windowed = edited("windowed.png", without(" --headless"));
    RunResult r = run("", "--redraw " + windowed + " --screenshot " + folder + "/again.png");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(readFile(folder + "/again.png") == bytes);

    const struct {
        const char* name;
        std::string text;
        const char* says;
    } refused[] = {
        {"record.png", text + " --record " + folder + "/made", "holds --record, which does not"},
        {"video.png", text + " --video " + folder + "/v.mp4", "holds --video"},
        {"replay.png", text + " --replay /etc/passwd", "holds --replay"},
        {"help.png", text + " --help", "holds --help"},
        {"size.png", without(" --size 48x30") + " --size 0x30", "its redraw text: --size: "},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const std::string png = edited(c.name, c.text);
        RunResult bad = run("", "--redraw " + png + " --screenshot " + folder + "/never.png");
        EXPECT_EQ(bad.status, 2);
        EXPECT_NE(bad.err.find("--redraw: " + png + ": "), std::string::npos) << bad.err;
        EXPECT_NE(bad.err.find(c.says), std::string::npos) << bad.err;
    }
    std::ifstream never(folder + "/never.png");
    EXPECT_FALSE(never.good()) << "a refused redraw wrote its screenshot";
    std::ifstream made(folder + "/made");
    EXPECT_FALSE(made.good()) << "a picture made the program create a folder";
}

// Names that would write nothing, and names whose format the program does not write.
TEST(Outputs, EmptyNamesAndUnknownPictureFormatsAreRefused) {
    for (const char* args :
         {"--headless --frames 1 --screenshot ''", "--headless --frames 1 --record ''",
          "--headless --benchmark --frames 1 --benchmark-json ''",
          "--headless --frames 1 --screenshot out.webp", "--headless --frames 1 stray"}) {
        SCOPED_TRACE(args);
        RunResult r = run("", args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind("cragfield: ", 0), 0u) << r.err;
    }
    // A JPEG where the name asks for one.
    const std::string jpeg = tempPath("shot.JPG");
    ASSERT_EQ(run("", "--headless --size 32x18 --screenshot " + jpeg).status, 0);
    const std::string head = readFile(jpeg).substr(0, 3);
    EXPECT_EQ(head, "\xff\xd8\xff");
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(jpeg.c_str(), &w, &h, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 18);
    stbi_image_free(pixels);
}

// At the usual speed and faster: the recording holds the flight's own clock.
TEST_F(WindowTest, AutopilotFlightInAWindowReplaysHeadlessToTheSameLastFrame) {
    for (const std::string speed : {"1", "3"}) {
        SCOPED_TRACE("speed " + speed);
        const std::string folder = tempPath(("autopilot-window-" + speed).c_str());
        ASSERT_EQ(std::system(("rm -rf " + folder + " && mkdir -p " + folder).c_str()), 0);
        const std::string flight = folder + "/auto.flight", live = folder + "/live.png";
        RunResult flown =
            run(env(), "--window 64x36 --autopilot --seed 7 --frame-ms 40 "
                       "--frames 60 --autopilot-speed " +
                           speed + " --record-flight " + flight + " --screenshot " + live);
        ASSERT_EQ(flown.status, 0) << flown.err;
        const std::string text = readFile(flight);
        EXPECT_NE(text.find("seed 7\n"), std::string::npos);
        EXPECT_NE(text.find(" W+"), std::string::npos) << "the autopilot holds W and Space";
        // 60 frames 40 ms apart, the flight's clock running `speed` times as fast.
        EXPECT_NE(text.find("\nf " + std::to_string(std::stoi(speed) * 40 * 60) + "\n"),
                  std::string::npos);
        const std::string replayShot = folder + "/replay.png";
        RunResult replay = run("", "--headless --replay " + flight + " --screenshot " + replayShot);
        ASSERT_EQ(replay.status, 0) << replay.err;
        ASSERT_FALSE(endCamera(flown).empty()) << flown.out;
        EXPECT_EQ(endCamera(replay), endCamera(flown));
        // The window rounds a little differently (WindowedFrameIsTheHeadlessFrame).
        Image a = loadPng(live), b = loadPng(replayShot);
        ASSERT_EQ(a.width, 64);
        EXPECT_GE(largestDifference(a, b), 0);
        EXPECT_LE(largestDifference(a, b), 2);
    }
}

// A day passing in three seconds of the frames' clock: the flight carries the light, and a
// replay (in a window like the recording's, and headless) reaches the same last frame.
TEST_F(WindowTest, ADayLengthFlightReplaysToTheSameLastFrame) {
    const std::string folder = tempPath("day-length");
    ASSERT_EQ(std::system(("rm -rf " + folder + " && mkdir -p " + folder).c_str()), 0);
    const std::string flight = folder + "/day.flight", live = folder + "/live.png";
    RunResult flown = run(env(), "--window 64x36 --autopilot --frame-ms 40 --frames 60 "
                                 "--time-of-day 16 --day-length 0.05 --haze 0.7 --record-flight " +
                                     flight + " --screenshot " + live);
    ASSERT_EQ(flown.status, 0) << flown.err;
    const std::string text = readFile(flight);
    ASSERT_NE(text.find("\nlight day 16 0.050000000000000003 0.69999999999999996 0.5\n"),
              std::string::npos)
        << text.substr(0, 300);

    const std::string again = folder + "/again.png", headless = folder + "/headless.png";
    RunResult windowed = run(env(), "--window 64x36 --replay " + flight + " --screenshot " + again);
    ASSERT_EQ(windowed.status, 0) << windowed.err;
    EXPECT_TRUE(readFile(again) == readFile(live)) << "the windowed replay drew another frame";
    RunResult replay = run("", "--headless --replay " + flight + " --screenshot " + headless);
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(endCamera(replay), endCamera(flown));
    EXPECT_LE(largestDifference(loadPng(live), loadPng(headless)), 2);

    // The light line is what makes it match: without it the same flight ends in another light.
    const std::string unlit = folder + "/unlit.flight", unlitShot = folder + "/unlit.png";
    std::string designed = text;
    designed.erase(designed.find("light day"), designed.find('\n', designed.find("light day")) -
                                                   designed.find("light day") + 1);
    std::ofstream(unlit) << designed;
    RunResult other = run("", "--headless --replay " + unlit + " --screenshot " + unlitShot);
    ASSERT_EQ(other.status, 0) << other.err;
    EXPECT_EQ(endCamera(other), endCamera(flown));
    EXPECT_GT(largestDifference(loadPng(headless), loadPng(unlitShot)), 20);

    // The last frame's redraw text draws it again, headless, with the light it stood in.
    const std::string redrawn = folder + "/redrawn.png";
    RunResult redraw = run("", "--redraw " + headless + " --screenshot " + redrawn);
    ASSERT_EQ(redraw.status, 0) << redraw.err;
    EXPECT_TRUE(readFile(redrawn) == readFile(headless)) << "the redraw drew another frame";
}

// One channel of a frame as floats, rows bottom first as GL draws them.
static float channelAt(const Image& image, int x, int y, int c) {
    const int row = image.height - 1 - y;
    return float(image.pixels[(size_t(row) * image.width + x) * 3 + c]);
}

// The area average of big to small's size: each big pixel counts by the share of the small
// pixel's box that it covers.
static Image areaAverage(const Image& big, int width, int height) {
    Image out{width, height, std::vector<unsigned char>(size_t(width) * height * 3)};
    const double rx = double(big.width) / width, ry = double(big.height) / height;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            for (int c = 0; c < 3; c++) {
                double sum = 0;
                for (int sy = int(y * ry); sy < big.height && sy < (y + 1) * ry; sy++)
                    for (int sx = int(x * rx); sx < big.width && sx < (x + 1) * rx; sx++) {
                        double wx = std::min(sx + 1.0, (x + 1) * rx) - std::max(double(sx), x * rx);
                        double wy = std::min(sy + 1.0, (y + 1) * ry) - std::max(double(sy), y * ry);
                        sum += wx * wy * channelAt(big, sx, sy, c);
                    }
                const int row = height - 1 - y;
                out.pixels[(size_t(row) * width + x) * 3 + c] =
                    (unsigned char)std::lround(sum / (rx * ry));
            }
    return out;
}

// Small enlarged to width x height, bilinear, pixel centres on pixel centres, clamped at the
// edges.
static Image bilinear(const Image& small, int width, int height) {
    Image out{width, height, std::vector<unsigned char>(size_t(width) * height * 3)};
    const double rx = double(small.width) / width, ry = double(small.height) / height;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            double px = std::clamp((x + 0.5) * rx, 0.5, small.width - 0.5) - 0.5;
            double py = std::clamp((y + 0.5) * ry, 0.5, small.height - 0.5) - 0.5;
            int x0 = int(px), y0 = int(py);
            int x1 = std::min(x0 + 1, small.width - 1), y1 = std::min(y0 + 1, small.height - 1);
            double fx = px - x0, fy = py - y0;
            for (int c = 0; c < 3; c++) {
                double v = (1 - fy) * ((1 - fx) * channelAt(small, x0, y0, c) +
                                       fx * channelAt(small, x1, y0, c)) +
                           fy * ((1 - fx) * channelAt(small, x0, y1, c) +
                                 fx * channelAt(small, x1, y1, c));
                out.pixels[(size_t(height - 1 - y) * width + x) * 3 + c] =
                    (unsigned char)std::lround(v);
            }
        }
    return out;
}

static Image nearest(const Image& source, int width, int height) {
    Image out{width, height, std::vector<unsigned char>(size_t(width) * height * 3)};
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            for (int c = 0; c < 3; c++)
                out.pixels[(size_t(height - 1 - y) * width + x) * 3 + c] =
                    (unsigned char)channelAt(source, (x * source.width + source.width / 2) / width,
                                             (y * source.height + source.height / 2) / height, c);
    return out;
}

static int largestChannelDifference(const Image& a, const Image& b) {
    int largest = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); i++)
        largest = std::max(largest, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return largest;
}

// A scaled frame against the unscaled frame drawn at the scaled size, filtered on the CPU.
// Reduced: within 1/255, the shader's float mean and the CPU's each rounded once. Enlarged:
// within 2/255; every weight here is a multiple of 1/8, which 8-bit filtering holds exactly,
// but llvmpipe rounds the horizontal blend to 8 bits before the vertical one.
TEST(Scale, FilteredFrameIsTheCpuFilteredFrameOfTheScaledSize) {
    const struct {
        const char* scale;
        int width, height;  // the window's
        int drawnW, drawnH; // at the scale
    } cases[] = {
        {"2", 320, 180, 640, 360},   {"3", 200, 120, 600, 360},    {"1.5", 400, 240, 600, 360},
        {"0.5", 640, 360, 320, 180}, {"0.75", 640, 360, 480, 270},
    };
    for (const auto& c : cases) {
        const std::string drawn = tempPath("drawn.png"), scaled = tempPath("scaled.png");
        RunResult r = run("", "--headless --frames 1 --size " + std::to_string(c.drawnW) + "x" +
                                  std::to_string(c.drawnH) + " --screenshot " + drawn);
        ASSERT_EQ(r.status, 0) << r.err;
        r = run("", "--headless --frames 1 --size " + std::to_string(c.width) + "x" +
                        std::to_string(c.height) + " --scale " + c.scale + " --screenshot " +
                        scaled);
        ASSERT_EQ(r.status, 0) << r.err;
        const Image big = loadPng(drawn), frame = loadPng(scaled);
        ASSERT_EQ(frame.width, c.width);
        ASSERT_EQ(frame.height, c.height);
        const bool reduced = c.drawnW > c.width;
        const Image expected =
            reduced ? areaAverage(big, c.width, c.height) : bilinear(big, c.width, c.height);
        EXPECT_LE(largestChannelDifference(frame, expected), reduced ? 1 : 2)
            << "scale " << c.scale;
        // The tolerance tells filtering from picking the nearest drawn pixel.
        EXPECT_GT(largestChannelDifference(frame, nearest(big, c.width, c.height)), 8);
    }
}

// What a compared benchmark must carry: the program, the GL, the machine, the date, the flight,
// the size and scale; the warm-up apart from the figures, and the figures in order.
TEST(Benchmark, ReportNamesTheMachineFlightAndScaleAndLeavesTheWarmupOut) {
    std::string json = tempPath("scaled-bench.json");
    RunResult r = run("", "--headless --benchmark --size 160x90 --frames 40 --scale 0.5 "
                          "--benchmark-json " +
                              json);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* line :
         {"Cragfield:     ", "GL_VENDOR:", "CPU:", " threads", "System:", "Date:          20",
          "Flight:        built-in path", "Size:          160x90, scale 0.5",
          "Warm-up:", "Average FPS:", "Min / max:", "1% low:", "Filter pass:"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    EXPECT_EQ(r.err.find("frame 1 of"), std::string::npos) << "no progress line on a pipe";

    nlohmann::json report = nlohmann::json::parse(readFile(json));
    EXPECT_EQ(report["format"], "cragfield-benchmark");
    EXPECT_EQ(report["formatVersion"], 3);
    EXPECT_FALSE(report["programVersion"].get<std::string>().empty());
    EXPECT_FALSE(report["vendor"].get<std::string>().empty());
    EXPECT_GT(report["cpu"]["threads"].get<int>(), 0);
    EXPECT_FALSE(report["system"].get<std::string>().empty());
    EXPECT_EQ(report["flight"]["name"], "built-in path");
    EXPECT_TRUE(report["flight"]["file"].is_null());
    EXPECT_EQ(report["flight"]["seed"], 2323) << "the designed world's";
    EXPECT_EQ(report["flight"]["autopilot"], false);
    EXPECT_EQ(report["scale"], 0.5);
    const long warmup = report["warmup"]["frames"], measured = report["measuredFrames"];
    EXPECT_GE(warmup, 10);
    EXPECT_EQ(warmup + measured, 40);
    long flagged = 0;
    double slowest = 0, fastest = 1e9;
    for (const auto& frame : report["perFrame"]) {
        flagged += frame["warmup"].get<bool>();
        EXPECT_EQ(frame["scale"], 0.5);
        EXPECT_GT(frame["filterMs"].get<double>(), 0);
        EXPECT_NEAR(double(frame["totalMs"]),
                    double(frame["terrainMs"]) + double(frame["shadingMs"]) +
                        double(frame["filterMs"]) + double(frame["restMs"]),
                    1e-3);
        if (!frame["warmup"].get<bool>()) {
            slowest = std::max(slowest, double(frame["totalMs"]));
            fastest = std::min(fastest, double(frame["totalMs"]));
        }
    }
    EXPECT_EQ(flagged, warmup);
    EXPECT_NEAR(double(report["maxMs"]), slowest, 1e-3);
    EXPECT_NEAR(double(report["minMs"]), fastest, 1e-3);
    EXPECT_LE(double(report["medianMs"]), double(report["p99Ms"]));
    EXPECT_LE(double(report["p99Ms"]), double(report["maxMs"]));
    EXPECT_NEAR(double(report["averageFps"]),
                double(report["measuredFrames"]) / double(report["wallSeconds"]), 1e-2);
}

// How often name appears as a key in a JSON text.
size_t keyCount(const std::string& text, const std::string& name) {
    size_t n = 0;
    for (size_t at = text.find("\"" + name + "\":"); at != std::string::npos;
         at = text.find("\"" + name + "\":", at + 1))
        n++;
    return n;
}

// What runs are compared by: where the frames were drawn, the machine's clock, the run's peak
// memory, each key once; with --target-fps the frames within budget, the warm-up's too, and
// where the scale first stepped down, as the frames themselves show. JSON sent to standard
// output stays JSON: the text report goes to standard error then. A frame rate is held on the
// wall clock only, so in a window.
TEST_F(WindowTest, BenchmarkReportSaysWhereItRanAndHowTheBudgetWasKept) {
    RunResult r = run(env(), "--window 160x90 --benchmark --frames 40 --target-fps 1000 "
                             "--scale-min 0.5 --benchmark-json /dev/stdout");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(nlohmann::json::accept(r.out)) << r.out.substr(0, 400);
    const nlohmann::json report = nlohmann::json::parse(r.out);
    for (const char* line :
         {"Surface:       window\n", ", clock ", "Peak memory:   ",
          "Size:          160x90, scale follows the frame time to hold 1000 FPS, between 0.5 "
          "and 1 (median ",
          "Budget:        1.10 ms (1000 FPS + 10 %): ", "Scale steps:   first down at frame ",
          "Score:         none: only the standard run has one (cragfield --headless "
          "--benchmark)\n"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    EXPECT_EQ(r.err.find("CPU:           unknown, 0 threads, clock unknown"), std::string::npos);
    for (const char* key : {"seed", "autopilot", "surface", "peakMemoryBytes", "score"})
        EXPECT_EQ(keyCount(r.out, key), 1u) << key;
    EXPECT_EQ(report["surface"], "window");
    EXPECT_GT(report["peakMemoryBytes"].get<double>(), 1e6);
    EXPECT_TRUE(report["score"].is_null());

    // The budget's figures, from the frames' own times and scales.
    const double budget = report["budget"]["ms"];
    EXPECT_NEAR(budget, 1.1, 1e-4);
    long within = 0, firstDown = 0, frame = 0;
    double previous = 0;
    for (const auto& f : report["perFrame"]) {
        frame++;
        within += double(f["totalMs"]) <= budget;
        if (!firstDown && frame > 1 && double(f["scale"]) < previous) firstDown = frame;
        previous = f["scale"];
    }
    EXPECT_NEAR(double(report["budget"]["withinAllPercent"]), 100.0 * double(within) / 40, 0.01);
    EXPECT_GT(firstDown, 0);
    EXPECT_EQ(report["budget"]["firstScaleDownFrame"], firstDown);
}

// cragfield-compare: each figure of two reports with its ratio, and a warning naming each way
// the runs differ that their figures cannot be compared across; a report set beside itself
// is comparable.
TEST(Benchmark, CompareShowsRatiosAndWarnsWhenRunsDiffer) {
    const std::string a = tempPath("compare-a.json"), b = tempPath("compare-b.json");
    RunResult r = run("", "--headless --benchmark --size 32x18 --frames 20 --benchmark-json " + a);
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json original = nlohmann::json::parse(readFile(a));
    const struct {
        const char* name;
        std::function<void(nlohmann::json&)> change;
        const char* warning; // null: comparable
    } cases[] = {
        {"itself", [](nlohmann::json&) {}, nullptr},
        {"a faster machine",
         [](nlohmann::json& j) {
             j["averageFps"] = double(j["averageFps"]) * 2;
             j["cpu"]["model"] = "another";
         },
         nullptr},
        {"version", [](nlohmann::json& j) { j["programVersion"] = "0.0.1"; },
         "the program version differs: programVersion "},
        {"size", [](nlohmann::json& j) { j["width"] = 64; },
         "the size differs: width 32 against "
         "width 64"},
        {"scale", [](nlohmann::json& j) { j["scale"] = 0.5; }, "the scale differs: scale 1 "},
        {"flight", [](nlohmann::json& j) { j["flight"]["seed"] = 7; },
         "the flight differs: seed 2323 against seed 7"},
        {"surface", [](nlohmann::json& j) { j["surface"] = "window"; },
         "the surface differs: surface headless against surface window"},
        {"renderer", [](nlohmann::json& j) { j["renderer"] = "another GPU"; },
         "the renderer differs: renderer "},
        {"quality", [](nlohmann::json& j) { j["quality"] = "low"; },
         "the quality level differs: quality designed against quality low"},
        {"light", [](nlohmann::json& j) { j["flight"]["light"] = "daylight (18.05 h)"; },
         "the light differs: light designed against light daylight (18.05 h)"},
        {"autopilot", [](nlohmann::json& j) { j["flight"]["autopilot"] = true; },
         "the flight differs: autopilot false against autopilot true"},
    };
    const std::string out = tempPath("compare-out");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json changed = original;
        c.change(changed);
        std::ofstream(b) << changed.dump(2);
        const int raw = std::system(
            (std::string(CRAGFIELD_COMPARE_EXE " ") + a + " " + b + " >" + out + " 2>&1").c_str());
        ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
        const std::string text = readFile(out);
        // The ratio of the average FPS, from the two reports' own figures.
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%.3f",
                      double(changed["averageFps"]) / double(original["averageFps"]));
        const size_t line = text.find("Average FPS");
        ASSERT_NE(line, std::string::npos) << text;
        EXPECT_NE(text.substr(line, text.find('\n', line) - line).find(ratio), std::string::npos)
            << text;
        if (c.warning) {
            EXPECT_NE(text.find("Warning: these runs are not comparable"), std::string::npos)
                << text;
            EXPECT_NE(text.find(c.warning), std::string::npos) << text;
        } else {
            EXPECT_NE(text.find("The runs are comparable"), std::string::npos) << text;
            EXPECT_EQ(text.find("Warning"), std::string::npos) << text;
        }
    }
    // A time within the runs' own spread is neither better nor worse; the machines are named
    // when they differ.
    nlohmann::json near = original;
    const double spread =
        (double(original["p95Ms"]) - double(original["p5Ms"])) / (2 * double(original["medianMs"]));
    near["medianMs"] = double(original["medianMs"]) * (1 + spread / 2);
    near["cpu"]["model"] = "another CPU";
    std::ofstream(b) << near.dump(2);
    std::system(
        (std::string(CRAGFIELD_COMPARE_EXE " ") + a + " " + b + " >" + out + " 2>&1").c_str());
    std::string text = readFile(out);
    const size_t median = text.find("Median frame");
    ASSERT_NE(median, std::string::npos) << text;
    const std::string medianLine = text.substr(median, text.find('\n', median) - median);
    if (spread > 0) {
        EXPECT_NE(medianLine.find("within the spread"), std::string::npos) << text;
    }
    EXPECT_EQ(medianLine.find("better"), std::string::npos) << text;
    EXPECT_EQ(medianLine.find("worse"), std::string::npos) << text;
    EXPECT_NE(text.find("Machine B: another CPU"), std::string::npos) << text;

    // Not a report, or no file: refused with status 2 and why; --help is no mistake.
    std::ofstream(b) << "{}";
    int raw = std::system(
        (std::string(CRAGFIELD_COMPARE_EXE " ") + a + " " + b + " >" + out + " 2>&1").c_str());
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    raw = std::system(
        (std::string(CRAGFIELD_COMPARE_EXE " ") + a + " /nonexistent.json >" + out + " 2>&1")
            .c_str());
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    EXPECT_NE(readFile(out).find("cannot read /nonexistent.json: No such file or directory"),
              std::string::npos)
        << readFile(out);
    raw = std::system((std::string(CRAGFIELD_COMPARE_EXE " --help >") + out + " 2>&1").c_str());
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    EXPECT_NE(readFile(out).find("usage: cragfield-compare"), std::string::npos);
}

TEST(Benchmark, UnwritableReportIsRefusedBeforeTheFirstFrame) {
    const std::string json = tempPath("no-such-folder") + "/bench.json";
    RunResult r =
        run("", "--headless --benchmark --size 64x36 --frames 3 --benchmark-json " + json);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--benchmark-json: cannot write " + json), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("GL_RENDERER"), std::string::npos) << "nothing was drawn";

    // A writable one that was not there is not left behind by the check alone.
    const std::string fresh = tempPath("fresh.json");
    std::remove(fresh.c_str());
    r = run("", "--headless --benchmark --size 64x36 --frames 3 --benchmark-json " + fresh);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(nlohmann::json::parse(readFile(fresh)).empty());
}

// --target-fps with a budget no frame can meet takes the quality to its lowest level and the
// scale to --scale-min within a few frames; drawn into a part of targets sized for scale 1, the
// frame is the one --scale draws at that level with targets of its own size. The scale follows
// the wall clock, so the run is a window's; a replay gives it the recorded clock, so its frames
// are the headless replay's.
TEST_F(WindowTest, TargetFpsDrawsIntoAPartOfItsTargetsAsAFixedScaleDraws) {
    const std::string following = tempPath("following.png"), fixed = tempPath("fixed.png");
    const std::string replay = " --replay " + tourFlight + " --frames 12 --screenshot ";
    RunResult r =
        run(env(), "--window 320x180 --target-fps 1000 --scale-min 0.5" + replay + following);
    ASSERT_EQ(r.status, 0) << r.err;
    r = run("", "--headless --size 320x180 --scale 0.5 --quality low" + replay + fixed);
    ASSERT_EQ(r.status, 0) << r.err;
    const Image a = loadPng(following), b = loadPng(fixed);
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    EXPECT_LE(largestChannelDifference(a, b), 1);
    // Unscaled, the frame differs: the test tells the scales apart.
    r = run("", "--headless --size 320x180" + replay + fixed);
    EXPECT_GT(largestChannelDifference(a, loadPng(fixed)), 8);
}

// ---- Camera paths ----

// Four keys near the start, high enough that the ground lifts none of them, two with hours: at
// 30 frames a second they fall on frames 1, 16, 40 and 61.
static const char* const testPathText = "cragfield path 1\n"
                                        "seed 7\n"
                                        "0 -536.35,40,150.8,70,0 hour 15\n"
                                        "0.5 -520,55,130,85,-8,3\n"
                                        "1.3 -490,70,118,112.5,-12 hour 17.5\n"
                                        "2 -470,60,100,140,-4,-2\n";

static std::string writeTestPath() {
    const std::string file = tempPath("test.path");
    std::ofstream(file) << testPathText;
    return file;
}

TEST(Paths, AHeadlessPathPassesEveryKeyAtItsMomentInItsWorld) {
    const std::string file = writeTestPath(), json = tempPath("path.json");
    CameraPathFile keys;
    ASSERT_EQ(readCameraPathFile(file, &keys), "");
    const RunResult r =
        run("", "--headless --size 64x36 --path " + file + " --benchmark --benchmark-json " + json);
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json out = nlohmann::json::parse(readFile(json));
    EXPECT_EQ(out["flight"]["seed"], 7) << "the file's seed";
    const nlohmann::json& frames = out["perFrame"];
    ASSERT_EQ(frames.size(), 61u) << "2 s at 30 frames a second, both ends included";
    auto cameraOf = [&](size_t index) {
        const nlohmann::json& c = frames[index]["camera"];
        return CameraStart{{c["x"].get<double>(), c["y"].get<double>(), c["z"].get<double>()},
                           c["yaw"].get<float>(),
                           c["pitch"].get<float>(),
                           c["roll"].get<float>()};
    };
    for (const CameraKey& key : keys.keys) {
        const size_t index = size_t(std::lround(key.time * 30));
        SCOPED_TRACE("the key at " + std::to_string(key.time) + " s");
        const CameraStart c = cameraOf(index);
        // Written in the redraw text's digits, which read back to the same bits.
        EXPECT_EQ(c.position.x, key.camera.position.x);
        EXPECT_EQ(c.position.y, key.camera.position.y);
        EXPECT_EQ(c.position.z, key.camera.position.z);
        EXPECT_EQ(c.yaw, key.camera.yaw);
        EXPECT_EQ(c.pitch, key.camera.pitch);
        EXPECT_EQ(c.roll, key.camera.roll);
    }
    // Between two keys the camera is at neither.
    const CameraStart between = cameraOf(8);
    EXPECT_GT(between.position.x, keys.keys[0].camera.position.x);
    EXPECT_LT(between.position.x, keys.keys[1].camera.position.x);

    // --seed outweighs the file's.
    const RunResult seeded = run("", "--headless --size 16x9 --path " + file +
                                         " --seed 9 --benchmark --benchmark-json " + json);
    ASSERT_EQ(seeded.status, 0) << seeded.err;
    EXPECT_EQ(nlohmann::json::parse(readFile(json))["flight"]["seed"], 9);
}

// A farm's range of a path is the whole run's frames to the byte, and a frame's redraw text
// draws it again: the camera, the clock and the hour of the light between two keyed hours.
TEST(Paths, ARangeIsTheWholeRunsFramesAndAFrameRedrawsItself) {
    const std::string file = writeTestPath();
    const std::string whole = tempPath("path-whole"), part = tempPath("path-part");
    ASSERT_EQ(std::system(("rm -rf " + whole + " " + part).c_str()), 0);
    const std::string common = "--headless --size 64x36 --path " + file + " --record ";
    RunResult r = run("", common + whole);
    ASSERT_EQ(r.status, 0) << r.err;
    r = run("", common + part + " --frame-range 30-45");
    ASSERT_EQ(r.status, 0) << r.err;
    int compared = 0;
    for (int n = 1; n <= 61; n++) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06d.png", n);
        const std::string a = readFile(whole + name), b = readFile(part + name);
        ASSERT_FALSE(a.empty()) << name;
        if (n < 30 || n > 45) {
            EXPECT_TRUE(b.empty()) << name << " is outside the range";
            continue;
        }
        EXPECT_EQ(a, b) << name;
        compared++;
    }
    EXPECT_EQ(compared, 16);

    const std::string again = tempPath("path-redrawn.png");
    r = run("", "--redraw " + whole + "/frame-000033.png --screenshot " + again);
    ASSERT_EQ(r.status, 0) << r.err;
    const Image drawn = loadPng(whole + "/frame-000033.png"), redrawn = loadPng(again);
    ASSERT_EQ(drawn.width, 64);
    EXPECT_EQ(drawn.pixels, redrawn.pixels);
}

TEST(Paths, AVideoOfAPathHasTheFramesItsTimeGives) {
    const std::string file = writeTestPath(), video = tempPath("path.mp4");
    std::remove(video.c_str());
    CameraPathFile keys;
    ASSERT_EQ(readCameraPathFile(file, &keys), "");
    const CameraPath path = buildCameraPath(keys.keys);
    const RunResult r =
        run("", "--headless --size 64x36 --path " + file + " --fps-video 24 --video " + video);
    ASSERT_EQ(r.status, 0) << r.err;
    long frames;
    double seconds;
    probeVideo(video, &frames, &seconds);
    EXPECT_EQ(frames, cameraPathFrameCount(path, 24));
    EXPECT_EQ(frames, 49);
}

TEST(Paths, ABadFileIsRefusedWithItsLineBeforeAnythingIsDrawn) {
    const struct {
        const char* name;
        const char* text; // null: no file there
        const char* says; // after "cragfield: FILE"
    } cases[] = {
        {"times that do not increase", "cragfield path 1\n0 1,2,3,4,5\n0 1,2,3,4,6\n",
         ":3: the time 0 does not come after the key before it, at 0: times must increase"},
        {"one key", "cragfield path 1\n0 1,2,3,4,5\n",
         ":3: a path needs at least two keys; this one has 1"},
        {"no file", nullptr, ": cannot read: No such file or directory"},
    };
    const std::string file = tempPath("bad.path"), shot = tempPath("bad-path.png");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(file.c_str());
        std::remove(shot.c_str());
        if (c.text) std::ofstream(file) << c.text;
        const RunResult r =
            run("", "--headless --size 16x9 --path " + file + " --screenshot " + shot);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "cragfield: " + file + c.says);
        EXPECT_TRUE(readFile(shot).empty()) << "nothing is drawn";
    }
}

// K three times and Backspace once leave two keys, a step apart, the file whole at each change
// and a line for each; the path then flies in the window and ends by itself at its last key.
TEST_F(WindowTest, KeysPlacedWithKAndTakenBackWithBackspaceMakeAPathThatFlies) {
    const std::string file = tempPath("placed.path"), script = tempPath("place-keys.sh");
    std::remove(file.c_str());
    std::ofstream(script) << findWindow
                          << "sleep 0.5\n"
                             "xdotool windowactivate --sync \"$w\" 2>/dev/null\n"
                             "for k in k k k BackSpace; do xdotool key $k; sleep 0.3; done\n"
                             "xdotool key Escape\n";
    ASSERT_EQ(std::system(("DISPLAY=" + display + " sh " + script + " &").c_str()), 0);
    RunResult r = run(env(), "--window 160x90 --record-path " + file + " --key-seconds 0.5");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "path: 1 key, at 0 s: " + file +
                         " (not yet a path: it needs a second key)\n"
                         "path: 2 keys, 0 to 0.5 s: " +
                         file +
                         "\n"
                         "path: 3 keys, 0 to 1 s: " +
                         file +
                         "\n"
                         "path: 2 keys, 0 to 0.5 s: " +
                         file + "\n");
    CameraPathFile placed;
    ASSERT_EQ(readCameraPathFile(file, &placed), "");
    ASSERT_EQ(placed.keys.size(), 2u);
    EXPECT_EQ(placed.keys[0].time, 0);
    EXPECT_EQ(placed.keys[1].time, 0.5);
    EXPECT_TRUE(placed.hasSeed);
    EXPECT_EQ(placed.seed, latticeSeed);

    // No key is pressed now: only the path's end ends the run (a timeout's status is 124).
    r = run(env(), "--window 160x90 --path " + file);
    EXPECT_EQ(r.status, 0) << r.err;
}

// A new user's path: five keys placed while flying (W held between the K presses, so each key
// is somewhere else), rendered headless as a video of the path's length, whose frames at the
// keys' moments carry the keys' cameras to the file's digits, and whose speed runs on through
// every inner key.
TEST_F(WindowTest, FiveKeysPlacedWhileFlyingMakeAPathWhoseVideoPassesEachAtItsMoment) {
    const std::string file = tempPath("flown.path"), script = tempPath("fly-and-place.sh");
    const std::string video = tempPath("flown.mp4"), json = tempPath("flown.json");
    std::remove(file.c_str());
    std::remove(video.c_str());
    std::ofstream(script) << findWindow
                          << "sleep 0.5\n"
                             "xdotool windowactivate --sync \"$w\" 2>/dev/null\n"
                             "xdotool key k; sleep 0.3\n"
                             "for i in 1 2 3 4; do\n"
                             "  xdotool keydown w; sleep 0.4; xdotool keyup w; sleep 0.2\n"
                             "  xdotool key k; sleep 0.3\n"
                             "done\n"
                             "xdotool key Escape\n";
    ASSERT_EQ(std::system(("DISPLAY=" + display + " sh " + script + " &").c_str()), 0);
    RunResult r = run(env(), "--window 160x90 --record-path " + file + " --key-seconds 0.5");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("path: 5 keys, 0 to 2 s: " + file + "\n"), std::string::npos) << r.out;
    CameraPathFile placed;
    ASSERT_EQ(readCameraPathFile(file, &placed), "");
    ASSERT_EQ(placed.keys.size(), 5u);
    for (size_t k = 1; k < placed.keys.size(); k++) {
        const CameraKey &a = placed.keys[k - 1], &b = placed.keys[k];
        const double dx = b.camera.position.x - a.camera.position.x,
                     dy = b.camera.position.y - a.camera.position.y,
                     dz = b.camera.position.z - a.camera.position.z;
        // W held 0.4 s between two keys carries the camera well over a unit.
        EXPECT_GT(std::sqrt(dx * dx + dy * dy + dz * dz), 1) << "keys " << k - 1 << " and " << k;
    }

    // The video: the path's frames at 30 a second, both ends included.
    const CameraPath path = buildCameraPath(placed.keys);
    const double span = placed.keys.back().time - placed.keys.front().time;
    r = run("", "--headless --size 64x36 --path " + file + " --video " + video);
    ASSERT_EQ(r.status, 0) << r.err;
    long frames;
    double seconds;
    probeVideo(video, &frames, &seconds);
    EXPECT_EQ(frames, std::lround(span * 30) + 1);
    EXPECT_EQ(frames, cameraPathFrameCount(path, 30));

    // The same path's frames, each with its camera.
    r = run("", "--headless --size 64x36 --path " + file + " --benchmark --benchmark-json " + json);
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json perFrame = nlohmann::json::parse(readFile(json))["perFrame"];
    ASSERT_EQ(long(perFrame.size()), frames);
    auto position = [&](size_t index) {
        const nlohmann::json& c = perFrame[index]["camera"];
        return std::vector<double>{c["x"].get<double>(), c["y"].get<double>(),
                                   c["z"].get<double>()};
    };
    // The speed at frame index from the two frames before it, or (step 1) after it: a second
    // order one-sided difference, whose error is of the curve's third derivative, so the two
    // sides agree where the speed is continuous however the camera accelerates through it.
    auto speed = [&](size_t index, int step) {
        const std::vector<double> a = position(index), b = position(index + step),
                                  c = position(index + 2 * step);
        double squared = 0;
        for (int axis = 0; axis < 3; axis++) {
            const double v = (-3 * a[axis] + 4 * b[axis] - c[axis]) * 30 / 2;
            squared += v * v;
        }
        return std::sqrt(squared);
    };
    for (size_t k = 0; k < placed.keys.size(); k++) {
        const CameraKey& key = placed.keys[k];
        const size_t index = size_t(std::lround((key.time - placed.keys.front().time) * 30));
        SCOPED_TRACE("the key at " + std::to_string(key.time) + " s, frame " +
                     std::to_string(index + 1));
        const nlohmann::json& c = perFrame[index]["camera"];
        EXPECT_EQ(c["x"].get<double>(), key.camera.position.x);
        EXPECT_EQ(c["y"].get<double>(), key.camera.position.y);
        EXPECT_EQ(c["z"].get<double>(), key.camera.position.z);
        EXPECT_EQ(c["yaw"].get<float>(), key.camera.yaw);
        EXPECT_EQ(c["pitch"].get<float>(), key.camera.pitch);
        EXPECT_EQ(c["roll"].get<float>(), key.camera.roll);
        if (k == 0 || k + 1 == placed.keys.size()) continue;
        const double in = speed(index, -1), out = speed(index, 1);
        EXPECT_GT(in, 1) << "the camera moves through the key";
        EXPECT_LE(std::fabs(in - out), 0.02 * std::max(in, out)) << in << " in, " << out << " out";
    }
}
