// web_platform.cpp: the backend in a browser, on Emscripten's HTML5 API: the page's canvas and
// its WebGL 2 context, keys, the mouse under pointer lock, touch, the Fullscreen API (F11), the
// tab's visibility and the context's loss. Also what the system answers elsewhere: the clock,
// the debugger line and the end of the process.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/platform_internal.h"
#include "platform/web/web_platform.h"

namespace {

constexpr const char* canvasId = "#canvas";

// Everything the backend keeps between the browser's events.
struct WebState {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    bool down[256] = {};
    int width = 0, height = 0; // the drawing buffer
    bool resized = false;
    bool hidden = false;
    bool contextLost = false;
    bool contextRestored = false; // given back, not yet rebuilt on
    int32_t lookX = 0, lookY = 0; // the cursor the camera reads: moved by the pointer or a drag
    bool pointerLocked = false;
    int touchId = -1; // the finger that turns
    int32_t touchX = 0, touchY = 0;
    int fingers = 0;
};
WebState web;

// The size the canvas shows at, in device pixels: what the drawing buffer follows unless the
// address fixes it.
void shownSize(int* width, int* height) {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(canvasId, &cssWidth, &cssHeight);
    const double ratio = emscripten_get_device_pixel_ratio();
    *width = std::max(1, int(std::lround(cssWidth * ratio)));
    *height = std::max(1, int(std::lround(cssHeight * ratio)));
}

bool fixedSize() {
    return platformConfig.width > 0 && platformConfig.height > 0;
}

void keepInside(int32_t* value, int size) {
    if (size > 0) *value = ((*value % size) + size) % size;
}

// The browser's key codes for letters, F-keys and Shift are the values of Key; the arrows fly
// as the keys their list names.
bool keyOfCode(unsigned long code, Key* key) {
    static constexpr struct {
        unsigned long code;
        Arrow arrow;
    } arrows[] = {{37, Arrow::left}, {38, Arrow::up}, {39, Arrow::right}, {40, Arrow::down}};
    for (const KeyInfo& info : keyList)
        if (uint8_t(info.key) == code) {
            *key = info.key;
            return true;
        }
    for (const auto& a : arrows)
        if (a.code == code)
            for (const KeyInfo& info : keyList)
                if (info.arrow == a.arrow) {
                    *key = info.key;
                    return true;
                }
    return false;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* event, void*) {
    const bool pressed = type == EMSCRIPTEN_EVENT_KEYDOWN;
    if (pressed && event->keyCode == 122) { // F11
        EmscriptenFullscreenChangeEvent now;
        if (emscripten_get_fullscreen_status(&now) == EMSCRIPTEN_RESULT_SUCCESS && now.isFullscreen)
            emscripten_exit_fullscreen();
        else
            emscripten_request_fullscreen(canvasId, false);
        return true;
    }
    Key key;
    if (!keyOfCode(event->keyCode, &key)) {
        if (pressed) noteAnyPress();
        return false; // the browser's own keys stay the browser's
    }
    web.down[uint8_t(key)] = pressed;
    if (pressed && !event->repeat) notePress(key);
    return true;
}

EM_BOOL onMouseDown(int, const EmscriptenMouseEvent*, void*) {
    noteAnyPress();
    if (!web.pointerLocked) emscripten_request_pointerlock(canvasId, false);
    return false;
}

EM_BOOL onMouseMove(int, const EmscriptenMouseEvent* event, void*) {
    if (!web.pointerLocked) return false;
    web.lookX += int32_t(event->movementX);
    web.lookY += int32_t(event->movementY);
    keepInside(&web.lookX, web.width);
    keepInside(&web.lookY, web.height);
    return true;
}

EM_BOOL onPointerLock(int, const EmscriptenPointerlockChangeEvent* event, void*) {
    web.pointerLocked = event->isActive;
    return false;
}

// A drag turns as the mouse does; a second finger down flies forward (W) while it stays.
EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void*) {
    web.fingers = 0;
    for (int i = 0; i < event->numTouches; i++) {
        const EmscriptenTouchPoint& t = event->touches[i];
        const bool gone = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
        if (!(gone && t.isChanged)) web.fingers++;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART && t.isChanged && web.touchId < 0) {
            web.touchId = t.identifier;
            web.touchX = t.targetX;
            web.touchY = t.targetY;
        } else if (t.identifier == web.touchId && t.isChanged) {
            if (gone) {
                web.touchId = -1;
                continue;
            }
            const double ratio = emscripten_get_device_pixel_ratio();
            web.lookX += int32_t(std::lround((t.targetX - web.touchX) * ratio));
            web.lookY += int32_t(std::lround((t.targetY - web.touchY) * ratio));
            keepInside(&web.lookX, web.width);
            keepInside(&web.lookY, web.height);
            web.touchX = t.targetX;
            web.touchY = t.targetY;
        }
    }
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) noteAnyPress();
    const bool flying = web.fingers >= 2;
    if (flying && !web.down[uint8_t(Key::W)]) notePress(Key::W);
    web.down[uint8_t(Key::W)] = flying;
    return true;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
    if (fixedSize() || !web.context) return false;
    int width, height;
    shownSize(&width, &height);
    if (width == web.width && height == web.height) return false;
    web.width = width;
    web.height = height;
    emscripten_set_canvas_element_size(canvasId, width, height);
    web.resized = true;
    return false;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    web.hidden = event->hidden;
    return false;
}

EM_BOOL onContextLost(int, const void*, void*) {
    web.contextLost = true;
    return true; // the browser then offers it back
}

// A restored context is a new one behind the same handle: its extensions are off again.
void enableExtensions() {
    emscripten_webgl_enable_extension(web.context, "EXT_color_buffer_float");
    emscripten_webgl_enable_extension(web.context, "EXT_float_blend");
    emscripten_webgl_enable_extension(web.context, "OES_texture_float_linear");
}

EM_BOOL onContextRestored(int, const void*, void*) {
    web.contextLost = false;
    web.contextRestored = true;
    emscripten_webgl_make_context_current(web.context);
    enableExtensions();
    return false;
}

void listen() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, onKey);
    emscripten_set_mousedown_callback(canvasId, nullptr, true, onMouseDown);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, onMouseMove);
    emscripten_set_pointerlockchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true,
                                              onPointerLock);
    emscripten_set_touchstart_callback(canvasId, nullptr, true, onTouch);
    emscripten_set_touchmove_callback(canvasId, nullptr, true, onTouch);
    emscripten_set_touchend_callback(canvasId, nullptr, true, onTouch);
    emscripten_set_touchcancel_callback(canvasId, nullptr, true, onTouch);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, onResize);
    emscripten_set_visibilitychange_callback(nullptr, true, onVisibility);
    emscripten_set_webglcontextlost_callback(canvasId, nullptr, true, onContextLost);
    emscripten_set_webglcontextrestored_callback(canvasId, nullptr, true, onContextRestored);
}

int displayWidth() {
    if (fixedSize()) return platformConfig.width;
    if (web.width) return web.width;
    int width, height;
    shownSize(&width, &height);
    return width;
}

int displayHeight() {
    if (fixedSize()) return platformConfig.height;
    if (web.height) return web.height;
    int width, height;
    shownSize(&width, &height);
    return height;
}

bool createGLWindow(int width, int height) {
    web.width = width;
    web.height = height;
    emscripten_set_canvas_element_size(canvasId, width, height);
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = false;
    attributes.antialias = false;
    attributes.depth = true;
    attributes.stencil = false;
    // Frames are drawn from the animation-frame callback; the canvas keeps the last one shown
    // once the run has ended (frames=N) without keeping every buffer.
    attributes.preserveDrawingBuffer = false;
    web.context = emscripten_webgl_create_context(canvasId, &attributes);
    if (web.context <= 0) {
        showErrorBox("this browser offers no WebGL 2 context on the page's canvas");
        return false;
    }
    emscripten_webgl_make_context_current(web.context);
    // What the program reads as extensions must be switched on in WebGL first.
    enableExtensions();
    web.lookX = width / 2;
    web.lookY = height / 2;
    listen();
    return true;
}

// The browser paces the animation frames itself.
bool setSwapInterval(int interval) {
    return interval == 0;
}

// The browser shows what was drawn when the callback returns.
void presentFrame() {}

void pumpEvents() {}

bool closeRequested() {
    return false;
}

bool keyDown(Key key) {
    return web.down[uint8_t(key)];
}

void cursorPosition(int32_t* x, int32_t* y) {
    *x = web.lookX;
    *y = web.lookY;
}

void setCursorPosition(int32_t x, int32_t y) {
    web.lookX = x;
    web.lookY = y;
}

bool takeResize(int* width, int* height) {
    if (!web.resized) return false;
    web.resized = false;
    *width = web.width;
    *height = web.height;
    return true;
}

const PlatformBackend webBackend = {
    .displayWidth = displayWidth,
    .displayHeight = displayHeight,
    .createGLWindow = createGLWindow,
    .setSwapInterval = setSwapInterval,
    .presentFrame = presentFrame,
    .pumpEvents = pumpEvents,
    .closeRequested = closeRequested,
    .keyDown = keyDown,
    .cursorPosition = cursorPosition,
    .setCursorPosition = setCursorPosition,
    .takeResize = takeResize,
};

} // namespace

const PlatformBackend& chooseBackend(const PlatformConfig&) {
    return webBackend;
}

bool platformOffersHeadless() {
    return false;
}

// WebGL 2 is OpenGL ES 3.0's dialect: the page always draws through it.
bool platformOffersGLES() {
    return true;
}

bool webTabHidden() {
    return web.hidden;
}

bool webContextLost() {
    return web.contextLost;
}

bool webTakeContextRestored() {
    const bool restored = web.contextRestored;
    web.contextRestored = false;
    return restored;
}

uint32_t systemTickCount() {
    static const double start = emscripten_get_now();
    return uint32_t(emscripten_get_now() - start);
}

void debugOutput(const char* line) {
    std::fputs(line, stderr);
}

void exitProcess(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}

std::vector<std::string> unresolvedGLEntryPoints() {
    return {};
}
