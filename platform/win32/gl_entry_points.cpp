// gl_entry_points.cpp: the pointers of gl_entry_points.h, each starting at its lazy stub, and
// the lookup behind them.
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "platform/platform.h"
#include "platform/win32/gl_entry_points.h"

GLEntryPoint lookUpGLEntryPoint(const char* name) {
    PROC found = wglGetProcAddress(name);
    // Some drivers answer an unknown name with 1, 2, 3 or -1 instead of null.
    intptr_t value = reinterpret_cast<intptr_t>(found);
    if (value >= -1 && value <= 3) return nullptr;
    // Through void (*)(), the one pointer type every function pointer converts to and from
    // without a cast warning.
    return reinterpret_cast<GLEntryPoint>(found);
}

void reportMissingGLEntryPoint(const char* name) {
    char line[128];
    std::snprintf(line, sizeof line, "OpenGL entry point %s is missing.\n", name);
    debugOutput(line);
}

#define CRAGFIELD_DEFINE_GL_ENTRY(type, name)                                                      \
    static constexpr char name##Name[] = #name;                                                    \
    type name = LazyGLEntry<type>::firstCall<&name, name##Name>;
CRAGFIELD_GL_ENTRY_POINTS(CRAGFIELD_DEFINE_GL_ENTRY)

std::vector<std::string> resolveGLEntryPoints(GLEntryPoint (*lookUp)(const char*)) {
    std::vector<std::string> missing;
#define CRAGFIELD_RESOLVE_GL_ENTRY(type, name)                                                     \
    if (!LazyGLEntry<type>::fill(&name, lookUp(#name))) missing.push_back(#name);
    CRAGFIELD_GL_ENTRY_POINTS(CRAGFIELD_RESOLVE_GL_ENTRY)
#undef CRAGFIELD_RESOLVE_GL_ENTRY
    return missing;
}

std::vector<std::string> unresolvedGLEntryPoints() {
    return resolveGLEntryPoints(lookUpGLEntryPoint);
}
