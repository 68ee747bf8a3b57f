// embedded_resources.cpp: finds a resource in the table the build embeds into the executable.
#include <cstring>

#include "platform/embedded_resources.h"
#include "platform/platform.h"

ResourceBytes findResource(const char* type, int id) {
    for (int i = 0; i < embeddedResourceCount; i++) {
        const EmbeddedResource& r = embeddedResources[i];
        if (r.id == id && std::strcmp(r.type, type) == 0) return {r.bytes, r.size};
    }
    return {};
}
