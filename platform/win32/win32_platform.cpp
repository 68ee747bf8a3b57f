// win32_platform.cpp: the Windows backend: a full-screen window (or --window) with a WGL
// context, asynchronous key state, the cursor, the tick count and the executable's resources.
#include <windows.h>

#include <GL/gl.h>
#include <GL/wglext.h>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/platform_internal.h"
#include "platform/win32/win32_window.h"

namespace win32 {

struct Win32State {
    Win32Handles handles;
    bool closeWasRequested = false;
    int clientWidth = 0, clientHeight = 0; // the window's client area, once it exists
    bool sizeChanged = false;
    bool minimised = false;
    bool displayChanged = false;  // full screen by a display mode change, undone on leaving it
    RECT windowedRect = {};       // where the window goes back to when full screen ends
    int32_t lastX = 0, lastY = 0; // the cursor's last reading while the window had the focus
    // wglSwapIntervalEXT, looked up at the first request (null: the driver has none), and
    // whether it takes the adaptive interval.
    bool swapControlLookedUp = false;
    PFNWGLSWAPINTERVALEXTPROC swapInterval = nullptr;
    bool adaptive = false;
    // A screensaver's other monitors, a pop-up each with the main window's pixel format: views
    // drawn through the same context, or black (MonitorUse::primary).
    struct Other {
        HWND window;
        HDC deviceContext;
    };
    std::vector<Other> others;
    bool othersBlack = false;
};
static Win32State state;

// The mode request and the descriptor go to the system by size; these are their documented ones.
static_assert(sizeof(DEVMODEW) == 220);
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);

static bool fullScreen() {
    return platformConfig.width == 0 || platformConfig.height == 0;
}

// The window handed over (a screensaver's preview), or null.
static HWND hostParent() {
    return reinterpret_cast<HWND>(uintptr_t(platformConfig.hostWindow));
}

// The handed-over window's client area, at least a pixel each way; 0 x 0 once it is gone.
static SIZE hostSize() {
    RECT r = {};
    if (!GetClientRect(hostParent(), &r)) return {0, 0};
    return {r.right > 1 ? r.right : 1, r.bottom > 1 ? r.bottom : 1};
}

// A screensaver on a desktop of several monitors covers them all, in the way it was asked to.
static bool coversSeveralMonitors() {
    return platformConfig.screensaver && !hostParent() && GetSystemMetrics(SM_CMONITORS) > 1;
}

static bool spans() {
    return platformConfig.monitors == MonitorUse::span && coversSeveralMonitors();
}

static int displayWidth() {
    if (state.clientWidth > 0) return state.clientWidth;
    if (hostParent()) return hostSize().cx;
    if (spans()) return GetSystemMetrics(SM_CXVIRTUALSCREEN);
    return fullScreen() ? GetSystemMetrics(SM_CXSCREEN) : platformConfig.width;
}

static int displayHeight() {
    if (state.clientHeight > 0) return state.clientHeight;
    if (hostParent()) return hostSize().cy;
    if (spans()) return GetSystemMetrics(SM_CYVIRTUALSCREEN);
    return fullScreen() ? GetSystemMetrics(SM_CYSCREEN) : platformConfig.height;
}

// Texts are ASCII; a longer one than the buffer is cut rather than dropped.
static void widen(const char* text, wchar_t* out, int capacity) {
    int length = int(std::strlen(text));
    if (length > capacity - 1) length = capacity - 1;
    int written = MultiByteToWideChar(CP_UTF8, 0, text, length, out, capacity - 1);
    out[written > 0 ? written : 0] = L'\0';
}

static void showBox(const char* caption, const char* text) {
    wchar_t wideCaption[64], wide[1024];
    widen(caption, wideCaption, 64);
    widen(text, wide, 1024);
    MessageBoxW(nullptr, wide, wideCaption, MB_OK | MB_ICONEXCLAMATION);
}

static bool fail(const char* text) {
    ::showErrorBox(text);
    return false;
}

// Full screen as a pop-up over the whole monitor (no mode change), or back to the framed
// window it was; the resize that follows reaches the frame loop through WM_SIZE.
static void toggleFullScreen(HWND window) {
    if (hostParent()) return; // a child stays in the window it was given
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    if (style & WS_POPUP) {
        if (state.displayChanged) ChangeDisplaySettingsW(nullptr, 0);
        state.displayChanged = false;
        if (IsRectEmpty(&state.windowedRect)) {
            const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
            state.windowedRect = {w / 8, h / 8, w * 7 / 8, h * 7 / 8};
        }
        SetWindowLongW(window, GWL_STYLE, (style & ~WS_POPUP) | WS_OVERLAPPEDWINDOW);
        const RECT& r = state.windowedRect;
        SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOOWNERZORDER);
    } else {
        GetWindowRect(window, &state.windowedRect);
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
        SetWindowLongW(window, GWL_STYLE, (style & ~WS_OVERLAPPEDWINDOW) | WS_POPUP);
        const RECT& r = monitor.rcMonitor;
        SetWindowPos(window, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    }
}

} // namespace win32

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_PAINT:
        // Validated, or the system would post WM_PAINT again at every read of the queue; the
        // frame loop draws the whole window anyway.
        ValidateRect(window, nullptr);
        return 0;
    case WM_CLOSE:
        // Ends the program like Escape, after the frame; the window is never destroyed.
        win32::state.closeWasRequested = true;
        return 0;
    case WM_SIZE: {
        using namespace win32;
        if (window != state.handles.window) return 0; // another monitor's: its size stays
        state.minimised = wParam == SIZE_MINIMIZED;
        const int width = LOWORD(lParam), height = HIWORD(lParam);
        if (!state.minimised && width > 0 && height > 0 &&
            (width != state.clientWidth || height != state.clientHeight)) {
            state.clientWidth = width;
            state.clientHeight = height;
            state.sizeChanged = true;
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        noteAnyPress();
        break;
    case WM_KEYDOWN:
        // Bit 30: the key was already down, an auto-repeat.
        if (!(lParam & (1 << 30))) noteAnyPress();
        if (wParam == VK_F11 && !(lParam & (1 << 30))) {
            win32::toggleFullScreen(window);
            return 0;
        }
        break;
    case WM_SYSKEYDOWN:
        if (!(lParam & (1 << 30))) noteAnyPress();
        // Bit 29: Alt is held.
        if (wParam == VK_RETURN && (lParam & (1 << 29)) && !(lParam & (1 << 30))) {
            win32::toggleFullScreen(window);
            return 0;
        }
        break;
    case WM_SYSCHAR:
        if (wParam == VK_RETURN) return 0; // no beep for Alt+Enter
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

namespace win32 {

// Each monitor but the primary one gets a topmost pop-up over it, with the main window's pixel
// format so that the one context draws into it.
static BOOL CALLBACK addOtherMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM formatParam) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info) || (info.dwFlags & MONITORINFOF_PRIMARY)) return TRUE;
    const RECT& r = info.rcMonitor;
    const HWND window = CreateWindowExW(WS_EX_TOPMOST, L"OpenGL", L"Cragfield Terrain",
                                        WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, r.left, r.top,
                                        r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    if (!window) return FALSE;
    const HDC deviceContext = GetDC(window);
    const auto* format =
        reinterpret_cast<const std::pair<int, const PIXELFORMATDESCRIPTOR*>*>(formatParam);
    if (!deviceContext || !SetPixelFormat(deviceContext, format->first, format->second))
        return FALSE;
    state.others.push_back({window, deviceContext});
    ShowWindow(window, SW_SHOW);
    return TRUE;
}

static bool createOtherWindows(int format, const PIXELFORMATDESCRIPTOR& descriptor) {
    state.othersBlack = platformConfig.monitors == MonitorUse::primary;
    const std::pair<int, const PIXELFORMATDESCRIPTOR*> pixelFormat{format, &descriptor};
    if (!EnumDisplayMonitors(nullptr, nullptr, addOtherMonitor,
                             reinterpret_cast<LPARAM>(&pixelFormat)))
        return fail("Can't Cover The Other Monitors.");
    return true;
}

static bool createGLWindow(int width, int height) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = windowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    // IDI_WINLOGO and IDC_ARROW, spelled wide: this build does not define UNICODE.
    windowClass.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32517));
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = L"OpenGL";
    if (!RegisterClassW(&windowClass)) return fail("Failed To Register The Window Class.");

    // --window skips the display change and takes the styles of its refusal. A screensaver
    // leaves the desktop's mode alone: it covers the primary monitor, above everything.
    const HWND parent = hostParent();
    LONG displayChange = DISP_CHANGE_FAILED;
    if (fullScreen() && !parent && !platformConfig.screensaver) {
        DEVMODEW mode;
        std::memset(&mode, 0, sizeof mode);
        mode.dmSize = sizeof mode;
        mode.dmPelsWidth = DWORD(width);
        mode.dmPelsHeight = DWORD(height);
        mode.dmBitsPerPel = 32;
        mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
        // Temporary: the desktop gets its mode back when the process ends.
        displayChange = ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN);
    }
    DWORD exStyle, style;
    if (parent) {
        if (!IsWindow(parent)) return fail("The window to draw into is not there.");
        exStyle = 0;
        style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    } else if (platformConfig.screensaver) {
        exStyle = WS_EX_TOPMOST;
        style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    } else if (displayChange == DISP_CHANGE_SUCCESSFUL) {
        exStyle = WS_EX_APPWINDOW;
        style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    } else {
        exStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
        style = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    }

    // The cursor over a handed-over window is its owner's.
    if (!parent) ShowCursor(FALSE);

    // Grown by the frame, so that the client area is exactly width by height.
    RECT rect = {0, 0, width, height};
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);

    // Spanning, the window starts where the leftmost and topmost monitor does.
    const int left = spans() ? GetSystemMetrics(SM_XVIRTUALSCREEN) : 0;
    const int top = spans() ? GetSystemMetrics(SM_YVIRTUALSCREEN) : 0;
    state.handles.window = CreateWindowExW(exStyle, L"OpenGL", L"Cragfield Terrain", style, left,
                                           top, rect.right - rect.left, rect.bottom - rect.top,
                                           parent, nullptr, instance, nullptr);
    if (!state.handles.window) return fail("Window Creation Error.");

    // 32 colour bits, double-buffered, and no depth buffer: the only depth test is the
    // off-screen position buffer's.
    static const PIXELFORMATDESCRIPTOR descriptor = {
        sizeof(PIXELFORMATDESCRIPTOR),
        1,
        PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER,
        PFD_TYPE_RGBA,
        32,
        0,
        0,
        0,
        0,
        0,
        0, // colour bits and shifts: the driver's choice
        0,
        0, // alpha
        0,
        0,
        0,
        0,
        0, // accumulation
        0, // depth
        8, // stencil: routes each pixel to the shading of its class
        0, // auxiliary buffers
        PFD_MAIN_PLANE,
        0,
        0,
        0,
        0};

    state.handles.deviceContext = GetDC(state.handles.window);
    if (!state.handles.deviceContext) return fail("Can't Create A GL Device Context.");
    int format = ChoosePixelFormat(state.handles.deviceContext, &descriptor);
    if (format == 0) return fail("Can't Find A Suitable PixelFormat.");
    if (!SetPixelFormat(state.handles.deviceContext, format, &descriptor))
        return fail("Can't Set The PixelFormat.");
    state.handles.renderingContext = wglCreateContext(state.handles.deviceContext);
    if (!state.handles.renderingContext) return fail("Can't Create A GL Rendering Context.");
    if (!wglMakeCurrent(state.handles.deviceContext, state.handles.renderingContext))
        return fail("Can't Activate The GL Rendering Context.");

    if (coversSeveralMonitors() && !spans() && !createOtherWindows(format, descriptor))
        return false;
    ShowWindow(state.handles.window, SW_SHOW);
    if (!parent) {
        SetForegroundWindow(state.handles.window);
        SetFocus(state.handles.window);
    }
    // From here on the client area is the size: WM_SIZE reports it when it changes.
    RECT client;
    GetClientRect(state.handles.window, &client);
    state.clientWidth = client.right;
    state.clientHeight = client.bottom;
    state.sizeChanged = false;
    state.displayChanged = displayChange == DISP_CHANGE_SUCCESSFUL;
    return true;
}

// Looked up at the first request, in the context current then (the only one).
static void lookUpSwapControl() {
    if (state.swapControlLookedUp) return;
    state.swapControlLookedUp = true;
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // A plain substring search: a longer name that begins with this one also counts.
    if (!extensions || !std::strstr(extensions, "WGL_EXT_swap_control")) return;
    state.swapInterval = reinterpret_cast<PFNWGLSWAPINTERVALEXTPROC>(
        reinterpret_cast<void (*)()>(wglGetProcAddress("wglSwapIntervalEXT")));
    // A negative interval is the adaptive one, offered with WGL_EXT_swap_control_tear.
    state.adaptive = std::strstr(extensions, "WGL_EXT_swap_control_tear") != nullptr;
}

// The main window keeps the pace: the other views are shown at once after it.
static bool setSwapInterval(int interval) {
    lookUpSwapControl();
    if (!state.swapInterval || (interval < 0 && !state.adaptive)) return false;
    for (const Win32State::Other& other : state.others) {
        wglMakeCurrent(other.deviceContext, state.handles.renderingContext);
        state.swapInterval(0);
    }
    if (!state.others.empty())
        wglMakeCurrent(state.handles.deviceContext, state.handles.renderingContext);
    return state.swapInterval(interval);
}

// The view drawn into.
static void presentFrame() {
    SwapBuffers(wglGetCurrentDC());
}

static int otherViewCount() {
    return int(state.others.size());
}

static OtherView otherView(int view) {
    RECT client = {};
    GetClientRect(state.others[size_t(view - 1)].window, &client);
    return {client.right, client.bottom, state.othersBlack};
}

static void drawIntoView(int view) {
    const HDC deviceContext =
        view == 0 ? state.handles.deviceContext : state.others[size_t(view - 1)].deviceContext;
    wglMakeCurrent(deviceContext, state.handles.renderingContext);
}

// Read once per frame so that the system never takes the window for hung. No message drives
// the program except a close request; keys and mouse are read after it, not received.
// A minimised window waits here for its next message: nothing to draw, no time burnt.
static void pumpEvents() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) state.closeWasRequested = true;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // A handed-over window belongs to another process: it may go away, or change size, without
    // a message to this one. The child follows it; its WM_SIZE reports the new size.
    if (HWND parent = hostParent(); parent && !state.closeWasRequested) {
        const SIZE size = hostSize();
        if (!IsWindow(parent) || size.cx == 0) {
            state.closeWasRequested = true;
        } else if (size.cx != state.clientWidth || size.cy != state.clientHeight) {
            SetWindowPos(state.handles.window, nullptr, 0, 0, size.cx, size.cy,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    while (state.minimised && !state.closeWasRequested) {
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
            state.closeWasRequested = true;
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

static bool takeResize(int* width, int* height) {
    if (!state.sizeChanged) return false;
    state.sizeChanged = false;
    *width = state.clientWidth;
    *height = state.clientHeight;
    return true;
}

static bool closeRequested() {
    return state.closeWasRequested;
}

static constexpr int virtualKeyOf(Arrow arrow) {
    switch (arrow) {
    case Arrow::up:
        return VK_UP;
    case Arrow::down:
        return VK_DOWN;
    case Arrow::left:
        return VK_LEFT;
    case Arrow::right:
        return VK_RIGHT;
    case Arrow::none:
        break;
    }
    return 0;
}

// The virtual-key codes of each key the program reads: its own (the key's value) and its
// arrow's, or 0.
struct Win32Key {
    Key key;
    int code, arrow;
};
static constexpr Win32Key win32Keys[] = {
#define CRAGFIELD_WIN32_KEY(name, code, sdl, arrow) {Key::name, code, virtualKeyOf(Arrow::arrow)},
    CRAGFIELD_KEYS(CRAGFIELD_WIN32_KEY)
#undef CRAGFIELD_WIN32_KEY
};

// Asked once a pump for each key and its arrow: the high bit is down now, the low bit a press
// since the previous question, which counts for the next input state as a press.
static bool keyDown(Key key) {
    for (const Win32Key& entry : win32Keys) {
        if (entry.key != key) continue;
        bool down = false;
        for (int code : {entry.code, entry.arrow}) {
            if (!code) continue;
            const SHORT bits = GetAsyncKeyState(code);
            if (bits & 1) notePress(key);
            down = down || (bits & 0x8000) != 0;
        }
        return down;
    }
    return false;
}

// Client pixels, so that in a window the cursor wraps at its edges rather than somewhere inside
// it; in full screen the client area is the screen, and they are screen pixels.
// In a window (--window) the cursor is the camera's only while the window has the focus: kept
// inside its client area then, and left alone, turning nothing, while another has it.
static void cursorPosition(int32_t* x, int32_t* y) {
    const bool windowed = state.handles.window && !fullScreen() &&
                          !(GetWindowLongW(state.handles.window, GWL_STYLE) & WS_POPUP);
    if (windowed && GetForegroundWindow() != state.handles.window) {
        ClipCursor(nullptr);
        *x = state.lastX;
        *y = state.lastY;
        return;
    }
    if (windowed) {
        RECT client;
        GetClientRect(state.handles.window, &client);
        MapWindowPoints(state.handles.window, nullptr, reinterpret_cast<POINT*>(&client), 2);
        ClipCursor(&client);
    }
    POINT point = {0, 0};
    GetCursorPos(&point);
    if (state.handles.window) ScreenToClient(state.handles.window, &point);
    *x = state.lastX = point.x;
    *y = state.lastY = point.y;
}

static void setCursorPosition(int32_t x, int32_t y) {
    POINT point = {x, y};
    if (state.handles.window) ClientToScreen(state.handles.window, &point);
    SetCursorPos(point.x, point.y);
}

} // namespace win32

const Win32Handles& win32Handles() {
    return win32::state.handles;
}

// The only backend: this build cannot draw off-screen.
const PlatformBackend& chooseBackend(const PlatformConfig&) {
    static const PlatformBackend backend = {
        .displayWidth = win32::displayWidth,
        .displayHeight = win32::displayHeight,
        .createGLWindow = win32::createGLWindow,
        .setSwapInterval = win32::setSwapInterval,
        .presentFrame = win32::presentFrame,
        .pumpEvents = win32::pumpEvents,
        .closeRequested = win32::closeRequested,
        .keyDown = win32::keyDown,
        .cursorPosition = win32::cursorPosition,
        .setCursorPosition = win32::setCursorPosition,
        .showBox = win32::showBox,
        .takeResize = win32::takeResize,
        .otherViewCount = win32::otherViewCount,
        .otherView = win32::otherView,
        .drawIntoView = win32::drawIntoView,
    };
    return backend;
}

bool platformOffersHeadless() {
    return false;
}

// WGL makes desktop contexts only.
bool platformOffersGLES() {
    return false;
}

// Read before anything else runs: the ticks count from program start, as on Linux.
static const DWORD startTicks = GetTickCount();
uint32_t systemTickCount() {
    return uint32_t(GetTickCount() - startTicks);
}

// The debugger sees it; standard error too, where the process has one (a console, a pipe).
void debugOutput(const char* line) {
    OutputDebugStringA(line);
    std::fputs(line, stderr);
    std::fflush(stderr);
}

ResourceBytes findResource(const char* type, int id) {
    wchar_t wideType[32];
    win32::widen(type, wideType, 32);
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), wideType);
    if (!resource) return {};
    DWORD size = SizeofResource(module, resource);
    HGLOBAL loaded = LoadResource(module, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return {};
    return {static_cast<const unsigned char*>(bytes), size_t(size)};
}

void exitProcess(int status) {
    // ExitProcess runs no C library shutdown: flush what is buffered first.
    std::fflush(stdout);
    std::fflush(stderr);
    ExitProcess(UINT(status));
}
