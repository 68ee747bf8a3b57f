// win32_platform.cpp: the Windows backend: a full-screen window (or --window) with a WGL
// context, asynchronous key state, the cursor, the tick count and the executable's resources.
#include <windows.h>

#include <GL/gl.h>
#include <GL/wglext.h>
#include <cstdio>
#include <cstring>

#include "platform/platform_internal.h"
#include "platform/win32/win32_window.h"

HWND hWnd;
HDC hDC;
HGLRC hRC;

namespace win32 {

static bool closeWasRequested;

// The mode request and the descriptor go to the system by size; these are their documented ones.
static_assert(sizeof(DEVMODEW) == 220);
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);

static bool fullScreen() {
    return platformConfig.width == 0 || platformConfig.height == 0;
}

static int displayWidth() {
    return fullScreen() ? GetSystemMetrics(SM_CXSCREEN) : platformConfig.width;
}

static int displayHeight() {
    return fullScreen() ? GetSystemMetrics(SM_CYSCREEN) : platformConfig.height;
}

// Texts are ASCII; a longer one than the buffer is cut rather than dropped.
static void widen(const char* text, wchar_t* out, int capacity) {
    int length = int(std::strlen(text));
    if (length > capacity - 1) length = capacity - 1;
    int written = MultiByteToWideChar(CP_UTF8, 0, text, length, out, capacity - 1);
    out[written > 0 ? written : 0] = L'\0';
}

static void showErrorBox(const char* text) {
    wchar_t wide[1024];
    widen(text, wide, 1024);
    MessageBoxW(nullptr, wide, L"ERROR", MB_OK | MB_ICONEXCLAMATION);
}

static bool fail(const char* text) {
    ::showErrorBox(text);
    return false;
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
        win32::closeWasRequested = true;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

namespace win32 {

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

    // --window skips the display change and takes the styles of its refusal.
    LONG displayChange = DISP_CHANGE_FAILED;
    if (fullScreen()) {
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
    if (displayChange == DISP_CHANGE_SUCCESSFUL) {
        exStyle = WS_EX_APPWINDOW;
        style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    } else {
        exStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
        style = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    }

    ShowCursor(FALSE);

    // Grown by the frame, so that the client area is exactly width by height.
    RECT rect = {0, 0, width, height};
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);

    hWnd = CreateWindowExW(exStyle, L"OpenGL", L"Cragfield Terrain", style, 0, 0,
                           rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                           instance, nullptr);
    if (!hWnd) return fail("Window Creation Error.");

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
        0, // stencil
        0, // auxiliary buffers
        PFD_MAIN_PLANE,
        0,
        0,
        0,
        0};

    hDC = GetDC(hWnd);
    if (!hDC) return fail("Can't Create A GL Device Context.");
    int format = ChoosePixelFormat(hDC, &descriptor);
    if (format == 0) return fail("Can't Find A Suitable PixelFormat.");
    if (!SetPixelFormat(hDC, format, &descriptor)) return fail("Can't Set The PixelFormat.");
    hRC = wglCreateContext(hDC);
    if (!hRC) return fail("Can't Create A GL Rendering Context.");
    if (!wglMakeCurrent(hDC, hRC)) return fail("Can't Activate The GL Rendering Context.");

    ShowWindow(hWnd, SW_SHOW);
    SetForegroundWindow(hWnd);
    SetFocus(hWnd);
    return true;
}

static void disableVSync() {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // A plain substring search: a longer name that begins with this one also counts.
    if (!extensions || !std::strstr(extensions, "WGL_EXT_swap_control")) return;
    auto swapInterval = reinterpret_cast<PFNWGLSWAPINTERVALEXTPROC>(
        reinterpret_cast<void (*)()>(wglGetProcAddress("wglSwapIntervalEXT")));
    if (swapInterval) swapInterval(0);
}

static void presentFrame() {
    SwapBuffers(hDC);
}

// Read once per frame so that the system never takes the window for hung. No message drives
// the program except a close request; keys and mouse are polled, not received.
static void pumpEvents() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) closeWasRequested = true;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

static bool closeRequested() {
    return closeWasRequested;
}

// Any nonzero state counts: down now (high bit) or pressed since the previous query (low bit).
static bool keyDown(Key key) {
    return GetAsyncKeyState(int(key)) != 0;
}

// Full screen: screen pixels, the client area being the screen. --window: the client area's
// pixels, so that the cursor wraps at the window's edges rather than somewhere inside it.
static void cursorPosition(int32_t* x, int32_t* y) {
    POINT point = {0, 0};
    GetCursorPos(&point);
    if (!fullScreen() && hWnd) ScreenToClient(hWnd, &point);
    *x = point.x;
    *y = point.y;
}

static void setCursorPosition(int32_t x, int32_t y) {
    POINT point = {x, y};
    if (!fullScreen() && hWnd) ClientToScreen(hWnd, &point);
    SetCursorPos(point.x, point.y);
}

} // namespace win32

// The only backend: this build cannot draw off-screen.
const PlatformBackend& chooseBackend(const PlatformConfig&) {
    static const PlatformBackend backend = {
        win32::displayWidth,   win32::displayHeight,     win32::createGLWindow, win32::disableVSync,
        win32::presentFrame,   win32::pumpEvents,        win32::closeRequested, win32::keyDown,
        win32::cursorPosition, win32::setCursorPosition, win32::showErrorBox,
    };
    return backend;
}

bool platformOffersHeadless() {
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
