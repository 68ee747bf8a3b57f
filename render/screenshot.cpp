// screenshot.cpp: frames to PNG files. GL reads rows bottom first; PNG wants the top row first,
// so the rows are handed over in reverse through a negative stride.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "app/io/output_file.h"
#include "render/renderer.h"

void reserveFrameCapture(Renderer& renderer) {
    renderer.capture.resize(size_t(renderer.width) * renderer.height * 3);
}

static void writeToFile(void* file, void* data, int size) {
    std::fwrite(data, 1, size_t(size), static_cast<std::FILE*>(file));
}

bool saveFrame(Renderer& renderer, const char* path, bool exclusive) {
    const int captureWidth = renderer.width, captureHeight = renderer.height;
    std::vector<unsigned char>& capture = renderer.capture;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, captureWidth, captureHeight, GL_RGB, GL_UNSIGNED_BYTE, capture.data());

    // A new name ("x": fail rather than replace a file that appeared since the name was chosen)
    // is ours to remove if the write fails; any other path goes through a temporary file.
    OutputFile out;
    std::string error;
    if (exclusive) {
        out.path = path;
        out.file = std::fopen(path, "wbx");
        if (!out.file) {
            // A taken name is the caller's to handle when it asked for a new file.
            if (errno != EEXIST)
                std::fprintf(stderr, "cragfield: cannot write %s: %s\n", path,
                             std::strerror(errno));
            return false;
        }
    } else if (!openOutput(out, path, &error)) {
        std::fprintf(stderr, "cragfield: cannot write %s\n", error.c_str());
        return false;
    }
    const int stride = captureWidth * 3;
    const unsigned char* topRow = capture.data() + size_t(captureHeight - 1) * stride;
    bool written = stbi_write_png_to_func(writeToFile, out.file, captureWidth, captureHeight, 3,
                                          topRow, -stride) != 0;
    if (!exclusive) {
        if (written && finishOutput(out, &error)) return true;
        if (!written) {
            abandonOutput(out);
            error = std::string(path) + ": the PNG could not be encoded";
        }
        std::fprintf(stderr, "cragfield: cannot write %s\n", error.c_str());
        return false;
    }
    written = !std::ferror(out.file) && written;
    if (std::fclose(out.file) != 0) written = false;
    if (!written) {
        std::fprintf(stderr, "cragfield: cannot write %s: %s\n", path, std::strerror(errno));
        std::remove(path);
    }
    return written;
}

bool saveFrameUnderNewName(Renderer& renderer) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    char path[64];
    for (int n = 1; n < 1000; n++) {
        if (n == 1)
            std::snprintf(path, sizeof path, "cragfield-%s.png", stamp);
        else
            std::snprintf(path, sizeof path, "cragfield-%s-%d.png", stamp, n);
        errno = 0;
        if (saveFrame(renderer, path, true)) {
            std::printf("Saved %s\n", path);
            flushStandardOutput();
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}
