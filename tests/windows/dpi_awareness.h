// dpi_awareness.h: what a process's manifest made of its DPI awareness, for the tests of the
// manifest: the settings the loader put into the process's activation context, and the
// awareness user32 reports.
#pragma once

#include <windows.h>

#include <string>

// A windowsSettings value of the process's activation context; empty when it has none.
inline std::wstring activationContextSetting(const wchar_t* ns, const wchar_t* name) {
    wchar_t value[128] = {};
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, nullptr, ns, name, value, 128, &written)) return {};
    return value;
}

inline std::wstring manifestDpiAwareness() {
    return activationContextSetting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                                    L"dpiAwareness");
}

inline std::wstring manifestDpiAware() {
    return activationContextSetting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings",
                                    L"dpiAware");
}

// The calling thread's DPI_AWARENESS, or -1 where user32 lacks the functions (they came with
// Windows 10 1607, so they are looked up at run time).
inline int threadDpiAwareness() {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    using GetContext = DPI_AWARENESS_CONTEXT(WINAPI*)();
    using GetAwareness = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
    // Through void*: FARPROC's own signature does not match, which GCC reports as a bad cast.
    auto getContext = reinterpret_cast<GetContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
    auto getAwareness = reinterpret_cast<GetAwareness>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
    if (!getContext || !getAwareness) return -1;
    return getAwareness(getContext());
}
