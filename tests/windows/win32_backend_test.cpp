// win32_backend_test.cpp: the Windows backend against the real Win32 API, run under Wine on
// an X server: window class, styles and client area, failure texts without a box, the message
// queue, asynchronous keys, cursor, swap interval, lazy GL entry points and the resources.
// A process creates its window once, so ctest runs every test in a process of its own.
#include <windows.h>

#include "platform/gl.h"

#include <GL/wglext.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/win32_window.h"
#include "render/gl_requirements.h"
#include "tests/shader_resources_check.h"
#include "tests/windows/dpi_awareness.h"

// The machine's readings, for the tests that pump events only for what the pump does besides.
static InputState machine;

static void configure(int width, int height) {
    PlatformConfig config;
    config.width = width;
    config.height = height;
    config.errorBoxes = false; // a box would wait for a user that CI does not have
    configurePlatform(config);
}

// The X screen's size as the script that started the server gave it: a measure that does not
// pass through the backend.
static bool screenSize(int* width, int* height) {
    const char* text = std::getenv("CRAGFIELD_SCREEN");
    return text && std::sscanf(text, "%dx%d", width, height) == 2;
}

static bool createWindowed(int width, int height) {
    configure(width, height);
    return createGLWindow(displayWidth(), displayHeight());
}

static LONG windowStyle() {
    return GetWindowLongW(win32Handles().window, GWL_STYLE);
}

static LONG windowExStyle() {
    return GetWindowLongW(win32Handles().window, GWL_EXSTYLE);
}

TEST(Win32Window, ClassTitlePixelFormatContextAndHiddenCursor) {
    ASSERT_TRUE(createWindowed(200, 100));
    wchar_t name[32] = {};
    GetClassNameW(win32Handles().window, name, 32);
    EXPECT_STREQ(name, L"OpenGL");
    EXPECT_EQ(GetClassLongPtrW(win32Handles().window, GCL_STYLE),
              ULONG_PTR(CS_HREDRAW | CS_VREDRAW | CS_OWNDC));
    EXPECT_EQ(GetClassLongPtrW(win32Handles().window, GCLP_WNDPROC), ULONG_PTR(windowProc));
    EXPECT_EQ(GetClassLongPtrW(win32Handles().window, GCLP_HBRBACKGROUND), 0u);
    EXPECT_EQ(GetClassLongPtrW(win32Handles().window, GCLP_HICON),
              ULONG_PTR(LoadIconW(nullptr, MAKEINTRESOURCEW(32517))));
    wchar_t title[64] = {};
    GetWindowTextW(win32Handles().window, title, 64);
    EXPECT_STREQ(title, L"Cragfield Terrain");
    EXPECT_TRUE(IsWindowVisible(win32Handles().window));

    EXPECT_EQ(wglGetCurrentContext(), win32Handles().renderingContext);
    EXPECT_EQ(wglGetCurrentDC(), win32Handles().deviceContext);
    PIXELFORMATDESCRIPTOR format = {};
    ASSERT_NE(DescribePixelFormat(win32Handles().deviceContext,
                                  GetPixelFormat(win32Handles().deviceContext), sizeof format,
                                  &format),
              0);
    const DWORD wanted = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    EXPECT_EQ(format.dwFlags & wanted, wanted);
    EXPECT_EQ(format.iPixelType, PFD_TYPE_RGBA);
    EXPECT_GE(format.cColorBits, 24);

    CURSORINFO cursor = {};
    cursor.cbSize = sizeof cursor;
    ASSERT_TRUE(GetCursorInfo(&cursor));
    EXPECT_EQ(cursor.flags & CURSOR_SHOWING, 0u) << "the cursor is hidden";
}

TEST(Win32Window, FullScreenClientAreaIsTheScreen) {
    int width, height;
    ASSERT_TRUE(screenSize(&width, &height)) << "CRAGFIELD_SCREEN=WxH is not set";
    configure(0, 0);
    ASSERT_EQ(displayWidth(), width);
    ASSERT_EQ(displayHeight(), height);

    // Whether the display takes the 32-bit mode decides the styles; asked without a change.
    DEVMODEW mode = {};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    mode.dmBitsPerPel = 32;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    bool modeTaken = ChangeDisplaySettingsW(&mode, CDS_TEST) == DISP_CHANGE_SUCCESSFUL;

    ASSERT_TRUE(createGLWindow(width, height));
    RECT client, outer;
    GetClientRect(win32Handles().window, &client);
    GetWindowRect(win32Handles().window, &outer);
    EXPECT_EQ(client.right, width);
    EXPECT_EQ(client.bottom, height);
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.top, 0);
    if (modeTaken) {
        EXPECT_EQ(windowStyle() & (WS_POPUP | WS_CAPTION), WS_POPUP);
        EXPECT_EQ(outer.right, width) << "a pop-up exactly covering the screen";
        EXPECT_EQ(outer.bottom, height);
        EXPECT_EQ(windowExStyle() & (WS_EX_APPWINDOW | WS_EX_WINDOWEDGE), WS_EX_APPWINDOW);
    } else {
        EXPECT_EQ(windowStyle() & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
        EXPECT_EQ(windowExStyle() & (WS_EX_APPWINDOW | WS_EX_WINDOWEDGE),
                  WS_EX_APPWINDOW | WS_EX_WINDOWEDGE);
    }
    EXPECT_EQ(windowStyle() & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
              WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
}

TEST(Win32Window, WindowedClientAreaIsExactlyTheRequestedSize) {
    ASSERT_TRUE(createWindowed(320, 180));
    RECT client, outer;
    GetClientRect(win32Handles().window, &client);
    GetWindowRect(win32Handles().window, &outer);
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 180);
    // The frame starts at the screen origin and surrounds the client area.
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.top, 0);
    POINT origin = {0, 0};
    ClientToScreen(win32Handles().window, &origin);
    EXPECT_GT(origin.x, 0);
    EXPECT_GT(origin.y, 0) << "below a title bar";
    EXPECT_GT(outer.right, origin.x + 320);
    EXPECT_GT(outer.bottom, origin.y + 180);
    EXPECT_EQ(windowStyle() & (WS_OVERLAPPEDWINDOW | WS_POPUP), WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(windowExStyle() & (WS_EX_APPWINDOW | WS_EX_WINDOWEDGE),
              WS_EX_APPWINDOW | WS_EX_WINDOWEDGE);
}

TEST(Win32Window, FailedStepWritesItsTextAndShowsNoBox) {
    // A class of the same name already registered: the first step fails. A box would leave
    // this process waiting until ctest's timeout.
    WNDCLASSW taken = {};
    taken.lpfnWndProc = DefWindowProcW;
    taken.hInstance = GetModuleHandleW(nullptr);
    taken.lpszClassName = L"OpenGL";
    ASSERT_NE(RegisterClassW(&taken), 0);

    configure(320, 180);
    testing::internal::CaptureStderr();
    bool created = createGLWindow(320, 180);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(created);
    EXPECT_EQ(err, "cragfield: Failed To Register The Window Class.\n");
    EXPECT_EQ(FindWindowW(nullptr, L"Cragfield Terrain"), nullptr) << "no window after a failure";
}

TEST(Win32Messages, CloseRequestIsSeenAfterTheQueueIsReadAndKeepsTheWindow) {
    ASSERT_TRUE(createWindowed(160, 90));
    pumpEvents(machine);
    EXPECT_FALSE(closeRequested());
    PostMessageW(win32Handles().window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(closeRequested()) << "only reading the queue sees it";
    pumpEvents(machine);
    EXPECT_TRUE(closeRequested());
    EXPECT_TRUE(IsWindow(win32Handles().window)) << "never destroyed: the process ends with it";
}

TEST(Win32Messages, QuitMessageCountsAsACloseRequest) {
    ASSERT_TRUE(createWindowed(160, 90));
    PostQuitMessage(0);
    pumpEvents(machine);
    EXPECT_TRUE(closeRequested());
}

TEST(Win32Messages, PaintValidatesTheWindow) {
    ASSERT_TRUE(createWindowed(160, 90));
    InvalidateRect(win32Handles().window, nullptr, FALSE);
    ASSERT_TRUE(GetUpdateRect(win32Handles().window, nullptr, FALSE));
    // Straight to the window procedure first: left invalid, the window would get WM_PAINT
    // again at every read of the queue, and pumpEvents would never return.
    SendMessageW(win32Handles().window, WM_PAINT, 0, 0);
    ASSERT_FALSE(GetUpdateRect(win32Handles().window, nullptr, FALSE));
    InvalidateRect(win32Handles().window, nullptr, FALSE);
    pumpEvents(machine);
    EXPECT_FALSE(GetUpdateRect(win32Handles().window, nullptr, FALSE));
    EXPECT_FALSE(closeRequested());
}

// One press and release, both over before the next query.
static void tap(WORD key) {
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = inputs[1].ki.wVk = key;
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(2, inputs, sizeof(INPUT)), 2u);
}

static void press(WORD key, bool down) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(1, &input, sizeof(INPUT)), 1u);
}

TEST(Win32Keys, APressCountsInTheNextReadingOnlyAndAHeldKeyInEvery) {
    ASSERT_TRUE(createWindowed(160, 90));
    InputState input;
    pumpEvents(input); // settles what earlier input left behind
    pumpEvents(input);
    EXPECT_FALSE(input.held(Key::Escape));

    tap(VK_ESCAPE);
    pumpEvents(input);
    EXPECT_TRUE(input.held(Key::Escape)) << "released again, but pressed since the last reading";
    EXPECT_FALSE(input.down[uint8_t(Key::Escape)]);
    pumpEvents(input);
    EXPECT_FALSE(input.held(Key::Escape)) << "a tap counts for one reading only";

    tap('W');
    pumpEvents(input);
    EXPECT_FALSE(input.held(Key::A)) << "a tap belongs to its own key";
    EXPECT_TRUE(input.held(Key::W));

    press('A', true);
    pumpEvents(input);
    EXPECT_TRUE(input.down[uint8_t(Key::A)]);
    pumpEvents(input);
    EXPECT_TRUE(input.down[uint8_t(Key::A)]) << "a held key counts at every reading";
    press('A', false);
    pumpEvents(input);
    EXPECT_FALSE(input.held(Key::A)) << "the press was already counted";
}

// Each key of the program's list, pressed by its virtual-key code, is read as itself and as
// no other.
TEST(Win32Keys, EveryKeyOfTheListIsReadByItsOwnCode) {
    ASSERT_TRUE(createWindowed(160, 90));
    InputState input;
    for (const KeyInfo& pressed : keyList) {
        pumpEvents(input); // settles what the key before left behind
        press(WORD(pressed.key), true);
        pumpEvents(input);
        for (const KeyInfo& info : keyList) {
            EXPECT_EQ(input.down[uint8_t(info.key)], info.key == pressed.key)
                << pressed.name << " held, " << info.name;
        }
        press(WORD(pressed.key), false);
        pumpEvents(input);
        EXPECT_FALSE(input.down[uint8_t(pressed.key)]) << pressed.name << " let go";
    }
}

TEST(Win32Keys, ArrowKeysFlyAsWASD) {
    ASSERT_TRUE(createWindowed(160, 90));
    const struct {
        WORD arrow;
        Key key;
    } cases[] = {{VK_UP, Key::W}, {VK_LEFT, Key::A}, {VK_DOWN, Key::S}, {VK_RIGHT, Key::D}};
    InputState input;
    for (const auto& c : cases) {
        pumpEvents(input); // settles what the case before left behind
        press(c.arrow, true);
        pumpEvents(input);
        for (Key key : {Key::W, Key::A, Key::S, Key::D})
            EXPECT_EQ(input.held(key), key == c.key) << c.arrow << " held, key " << int(key);
        press(c.arrow, false);
        pumpEvents(input);
        tap(c.arrow);
        pumpEvents(input);
        EXPECT_TRUE(input.held(c.key)) << c.arrow << ": a tap counts once";
        pumpEvents(input);
        EXPECT_FALSE(input.held(c.key)) << c.arrow;
    }
}

TEST(Win32Cursor, AWindowReadsTheCursorOnlyWhileItHasTheFocusAndKeepsItInside) {
    ASSERT_TRUE(createWindowed(320, 180));
    POINT origin = {0, 0};
    ClientToScreen(win32Handles().window, &origin);
    ASSERT_EQ(GetForegroundWindow(), win32Handles().window);
    setCursorPosition(40, 30);
    InputState input;
    pumpEvents(input);
    EXPECT_EQ(input.cursorX, 40);
    // Focused: the cursor is kept to the client area.
    SetCursorPos(origin.x + 1000, origin.y + 10);
    pumpEvents(input);
    EXPECT_EQ(input.cursorX, 319) << "the cursor left the focused window";
    EXPECT_EQ(input.cursorY, 10);

    // Another window takes the focus: the cursor moves freely and the camera sees none of it.
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 300,
                                 100, 60, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    SetForegroundWindow(other);
    ASSERT_EQ(GetForegroundWindow(), other);
    pumpEvents(input);
    SetCursorPos(origin.x + 1000, origin.y + 100);
    pumpEvents(input);
    EXPECT_EQ(input.cursorX, 319) << "the view turned while another window had the focus";
    EXPECT_EQ(input.cursorY, 10);
    POINT screen = {};
    GetCursorPos(&screen);
    EXPECT_GT(screen.x, origin.x + 319) << "the cursor was not given back";
    DestroyWindow(other);
}

TEST(Win32Cursor, WindowedPositionsAreClientPixels) {
    ASSERT_TRUE(createWindowed(320, 180));
    POINT origin = {0, 0};
    ClientToScreen(win32Handles().window, &origin);
    setCursorPosition(40, 30);
    POINT screen = {};
    GetCursorPos(&screen);
    EXPECT_EQ(screen.x, origin.x + 40);
    EXPECT_EQ(screen.y, origin.y + 30);
    InputState input;
    pumpEvents(input);
    EXPECT_EQ(input.cursorX, 40);
    EXPECT_EQ(input.cursorY, 30);
}

TEST(Win32Context, SwapIntervalIsZeroAfterDisableVSync) {
    ASSERT_TRUE(createWindowed(160, 90));
    auto swapInterval = reinterpret_cast<PFNWGLGETSWAPINTERVALEXTPROC>(
        reinterpret_cast<void (*)()>(wglGetProcAddress("wglGetSwapIntervalEXT")));
    ASSERT_NE(swapInterval, nullptr);
    EXPECT_EQ(swapInterval(), 1) << "the driver's default waits for the retrace";
    disableVSync();
    EXPECT_EQ(swapInterval(), 0);
}

TEST(Win32Context, EnableVSyncAsksForAnIntervalOfOneOrTheAdaptiveOne) {
    ASSERT_TRUE(createWindowed(160, 90));
    auto swapInterval = reinterpret_cast<PFNWGLGETSWAPINTERVALEXTPROC>(
        reinterpret_cast<void (*)()>(wglGetProcAddress("wglGetSwapIntervalEXT")));
    ASSERT_NE(swapInterval, nullptr);
    disableVSync();
    ASSERT_EQ(swapInterval(), 0);
    const VSync vsync = enableVSync();
    ASSERT_NE(vsync, VSync::Refused);
    EXPECT_EQ(swapInterval(), vsync == VSync::Adaptive ? -1 : 1);
}

TEST(Win32Context, EntryPointsResolveOnTheirFirstCall) {
    ASSERT_TRUE(createWindowed(160, 90));
    auto driver = reinterpret_cast<void (*)()>(wglGetProcAddress("glCreateShader"));
    ASSERT_NE(driver, nullptr);
    EXPECT_NE(reinterpret_cast<void (*)()>(glCreateShader), driver) << "not resolved before use";
    GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    EXPECT_NE(shader, 0u);
    EXPECT_EQ(reinterpret_cast<void (*)()>(glCreateShader), driver);
    // The same pointer serves the next call without another lookup.
    EXPECT_NE(glCreateShader(GL_FRAGMENT_SHADER), 0u);
}

// A function no driver has, resolved like the program's own.
using MadeUpFunction = GLuint(APIENTRY*)(GLenum);
static constexpr char madeUpName[] = "glCragfieldMadeUpFunction";
static MadeUpFunction glMadeUp = LazyGLEntry<MadeUpFunction>::firstCall<&glMadeUp, madeUpName>;

TEST(Win32Context, MissingEntryPointIsReportedOnceAndDoesNothing) {
    ASSERT_TRUE(createWindowed(160, 90));
    testing::internal::CaptureStderr();
    EXPECT_EQ(glMadeUp(GL_VERTEX_SHADER), 0u);
    EXPECT_EQ(glMadeUp(GL_VERTEX_SHADER), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "OpenGL entry point glCragfieldMadeUpFunction is missing.\n");
}

// A driver that lacks two of the program's functions.
static GLEntryPoint driverLackingTwo(const char* name) {
    if (std::strcmp(name, "glGetShaderiv") == 0 ||
        std::strcmp(name, "glCheckFramebufferStatus") == 0)
        return nullptr;
    return lookUpGLEntryPoint(name);
}

TEST(Win32Context, StartUpResolvesEveryEntryPointAndTheCheckNamesTheMissingOnes) {
    ASSERT_TRUE(createWindowed(160, 90));
    EXPECT_EQ(unresolvedGLEntryPoints(), std::vector<std::string>{}) << "Wine's driver has all";
    // Resolved at once, not on first use.
    EXPECT_EQ(reinterpret_cast<GLEntryPoint>(glUseProgram), lookUpGLEntryPoint("glUseProgram"));
    EXPECT_TRUE(checkGLRequirements());

    testing::internal::CaptureStderr();
    std::vector<std::string> missing = resolveGLEntryPoints(driverLackingTwo);
    EXPECT_EQ(missing, (std::vector<std::string>{"glGetShaderiv", "glCheckFramebufferStatus"}));
    EXPECT_EQ(reinterpret_cast<GLEntryPoint>(glGetShaderiv),
              reinterpret_cast<GLEntryPoint>(LazyGLEntry<PFNGLGETSHADERIVPROC>::missing));
    // The stand-ins do nothing, and say nothing more: the check has named them already.
    GLint status = 7;
    glGetShaderiv(0, GL_COMPILE_STATUS, &status);
    EXPECT_EQ(status, 7);
    EXPECT_EQ(glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    GLDriverFacts facts = readGLDriverFacts(); // resolves afresh, through the real driver
    facts.unresolved = missing;
    std::string text = glRequirementsMessage(facts, missingGLRequirements(facts));
    EXPECT_NE(text.find("  - the OpenGL functions glGetShaderiv, glCheckFramebufferStatus\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(reinterpret_cast<GLEntryPoint>(glGetShaderiv), lookUpGLEntryPoint("glGetShaderiv"));
}

// A Unix path to the sources works: Wine maps the root of the current drive (Z:) to /.
TEST(Win32Resources, ShaderTextsComeBackByteForByte) {
    expectShaderTextsEmbedded();
}

TEST(Win32Debug, DebugOutputAlsoReachesStandardError) {
    testing::internal::CaptureStderr();
    debugOutput("Mistake in Vertex! 0:1(1): error\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Mistake in Vertex! 0:1(1): error\n");
}

TEST(Win32Window, ResizeAndF11ReachTheFrameLoopAsNewSizes) {
    ASSERT_TRUE(createWindowed(320, 180));
    int width = 0, height = 0;
    pumpEvents(machine);
    EXPECT_FALSE(takeResize(&width, &height)) << "the first size is no resize";

    // A bigger frame: the client area the frame loop hears of is the new one.
    RECT outer;
    GetWindowRect(win32Handles().window, &outer);
    SetWindowPos(win32Handles().window, nullptr, 0, 0, outer.right - outer.left + 80,
                 outer.bottom - outer.top + 60, SWP_NOMOVE | SWP_NOZORDER);
    pumpEvents(machine);
    ASSERT_TRUE(takeResize(&width, &height));
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 240);
    EXPECT_EQ(displayWidth(), 400);
    EXPECT_EQ(displayHeight(), 240);
    EXPECT_FALSE(takeResize(&width, &height)) << "reported once";

    // F11: a pop-up over the whole screen; F11 again: the framed window as it was.
    SendMessageW(win32Handles().window, WM_KEYDOWN, VK_F11, 0);
    pumpEvents(machine);
    ASSERT_TRUE(takeResize(&width, &height));
    EXPECT_EQ(width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(height, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(windowStyle() & (WS_POPUP | WS_CAPTION), WS_POPUP);
    SendMessageW(win32Handles().window, WM_SYSKEYDOWN, VK_RETURN, 1 << 29); // Alt+Enter
    pumpEvents(machine);
    ASSERT_TRUE(takeResize(&width, &height));
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 240);
    EXPECT_EQ(windowStyle() & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
}

// The control for win32_package_tests, whose process carries cragfield.exe's manifest: this
// one has none, so its activation context holds no DPI settings. (Wine 8 reports every
// process per-monitor aware, with a manifest or without, so the awareness itself cannot
// serve as the control.)
TEST(Win32Process, WithoutAManifestTheActivationContextHasNoDpiSettings) {
    EXPECT_EQ(manifestDpiAwareness(), L"");
    EXPECT_EQ(manifestDpiAware(), L"");
}

TEST(Win32Window, ScreensaverIsATopmostPopUpOverThePrimaryMonitorAtTheDisplaysPace) {
    PlatformConfig config;
    config.screensaver = true;
    config.errorBoxes = false;
    configurePlatform(config);
    ASSERT_TRUE(createGLWindow(displayWidth(), displayHeight()));
    RECT outer;
    GetWindowRect(win32Handles().window, &outer);
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.top, 0);
    EXPECT_EQ(outer.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(outer.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(windowStyle() & (WS_POPUP | WS_CAPTION), WS_POPUP);
    EXPECT_EQ(windowExStyle() & WS_EX_TOPMOST, WS_EX_TOPMOST) << "above every window";
    auto swapInterval = reinterpret_cast<PFNWGLGETSWAPINTERVALEXTPROC>(
        reinterpret_cast<void (*)()>(wglGetProcAddress("wglGetSwapIntervalEXT")));
    ASSERT_NE(swapInterval, nullptr);
    // A screensaver's run asks for the display's pace (its plan's choice, unless --vsync off).
    const VSync vsync = enableVSync();
    ASSERT_NE(vsync, VSync::Refused);
    EXPECT_EQ(swapInterval(), vsync == VSync::Adaptive ? -1 : 1);
}

// The handed-over window of this process here; win32_screensaver_tests hands over one of
// another process, as Windows does.
TEST(Win32Host, ChildOfTheGivenWindowReadsNoInputFollowsItsSizeAndEndsWithIt) {
    WNDCLASSW parentClass = {};
    parentClass.lpfnWndProc = DefWindowProcW;
    parentClass.hInstance = GetModuleHandleW(nullptr);
    parentClass.lpszClassName = L"Host";
    ASSERT_NE(RegisterClassW(&parentClass), 0);
    HWND parent = CreateWindowW(L"Host", L"host", WS_POPUP | WS_VISIBLE, 10, 10, 120, 90, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    PlatformConfig config;
    config.hostWindow = uint64_t(uintptr_t(parent));
    config.errorBoxes = false;
    configurePlatform(config);
    EXPECT_EQ(displayWidth(), 120);
    EXPECT_EQ(displayHeight(), 90);
    ASSERT_TRUE(createGLWindow(displayWidth(), displayHeight()));
    EXPECT_EQ(GetParent(win32Handles().window), parent);
    EXPECT_EQ(windowStyle() & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);

    InputState input;
    pumpEvents(input);
    tap(VK_ESCAPE);
    SetCursorPos(3, 4);
    pumpEvents(input);
    EXPECT_FALSE(input.held(Key::Escape)) << "the keyboard is the window owner's";
    EXPECT_EQ(input.cursorX, 60) << "the cursor rests mid-window";
    EXPECT_EQ(input.cursorY, 45);

    int width = 0, height = 0;
    EXPECT_FALSE(takeResize(&width, &height));
    SetWindowPos(parent, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
    pumpEvents(input);
    ASSERT_TRUE(takeResize(&width, &height));
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 150);
    EXPECT_FALSE(closeRequested());
    SendMessageW(win32Handles().window, WM_KEYDOWN, VK_F11, 0);
    EXPECT_EQ(windowStyle() & (WS_CHILD | WS_POPUP), WS_CHILD) << "F11 keeps it in its window";

    DestroyWindow(parent);
    pumpEvents(input);
    EXPECT_TRUE(closeRequested());
}
