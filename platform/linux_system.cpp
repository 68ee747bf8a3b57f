// linux_system.cpp: what the Linux build asks of the system whichever backend draws: the
// choice between the SDL window, the EGL off-screen backend and a window handed over, the
// clock, the debugger line and the process exit.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/headless/egl_headless.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/x11/x11_host.h"

const PlatformBackend& chooseBackend(const PlatformConfig& config) {
    if (config.headless) return headlessBackend;
    return config.hostWindow || config.hostRoot ? x11HostBackend : sdlBackend;
}

bool platformOffersHeadless() {
    return true;
}

bool platformOffersGLES() {
    return true;
}

// Counted from program start, not from boot: the water's float clock would coarsen visibly
// after days of uptime.
static const auto programStart = std::chrono::steady_clock::now();
uint32_t systemTickCount() {
    auto elapsed = std::chrono::steady_clock::now() - programStart;
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void debugOutput(const char* line) {
    std::fputs(line, stderr);
    std::fflush(stderr);
}

void exitProcess(int status) {
    std::fflush(stdout);
    std::exit(status);
}
