// embedded_resources.h: the table of files the build embeds into the executable, where the
// platform has no resource section of its own.
#pragma once

#include <cstddef>

struct EmbeddedResource {
    const char* type;
    int id;
    const unsigned char* bytes;
    size_t size;
};

extern const EmbeddedResource embeddedResources[];
extern const int embeddedResourceCount;
