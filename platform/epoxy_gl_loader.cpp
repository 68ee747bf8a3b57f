// epoxy_gl_loader.cpp: the Linux build reaches GL through libepoxy, which picks each
// function's provider from the context's version and extensions when it is first called.
#include "platform/platform.h"

std::vector<std::string> unresolvedGLEntryPoints() {
    return {};
}
