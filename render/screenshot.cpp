// screenshot.cpp: the drawn frame to a PNG file. GL reads rows bottom first; PNG wants the
// top row first, so the rows are written in reverse through a negative stride.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "render/gl.h"
#include "render/screenshot.h"

bool writeScreenshot(const char* path, int width, int height) {
    std::vector<unsigned char> pixels(size_t(width) * height * 3);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());

    const int stride = width * 3;
    const unsigned char* topRow = pixels.data() + size_t(height - 1) * stride;
    errno = 0;
    if (!stbi_write_png(path, width, height, 3, topRow, -stride)) {
        std::fprintf(stderr, "cragfield: cannot write %s: %s\n", path,
                     errno ? std::strerror(errno) : "write failed");
        return false;
    }
    return true;
}
