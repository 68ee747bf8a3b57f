// gl_entry_points.cpp: the lazy resolver behind gl_entry_points.h. Every pointer starts at a
// stub that asks wglGetProcAddress once, stores the answer in the pointer and forwards the call.
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "platform/platform.h"
#include "platform/win32/gl_entry_points.h"

// Some drivers answer an unknown name with 1, 2, 3 or -1 instead of null.
static PROC lookUp(const char* name) {
    PROC found = wglGetProcAddress(name);
    intptr_t value = reinterpret_cast<intptr_t>(found);
    return value >= -1 && value <= 3 ? nullptr : found;
}

template <typename Pointer> struct LazyEntry;

template <typename Result, typename... Args> struct LazyEntry<Result(APIENTRY*)(Args...)> {
    using Pointer = Result(APIENTRY*)(Args...);

    // Stands in for a function the driver lacks: the call has no effect, like any failing GL
    // call, and returns zero.
    static Result APIENTRY missing(Args...) { return Result(); }

    template <Pointer* slot, const char* name> static Result APIENTRY firstCall(Args... args) {
        PROC found = lookUp(name);
        if (found) {
            // Through void (*)(), the one pointer type every function pointer converts to
            // without a cast warning.
            *slot = reinterpret_cast<Pointer>(reinterpret_cast<void (*)()>(found));
        } else {
            char line[128];
            std::snprintf(line, sizeof line, "OpenGL entry point %s is missing.\n", name);
            debugOutput(line);
            *slot = missing;
        }
        return (*slot)(args...);
    }
};

#define CRAGFIELD_DEFINE_GL_ENTRY(type, name)                                                     \
    static constexpr char name##Name[] = #name;                                                    \
    type name = LazyEntry<type>::firstCall<&name, name##Name>;
CRAGFIELD_GL_ENTRY_POINTS(CRAGFIELD_DEFINE_GL_ENTRY)
