// screenshot.cpp: the finished frame read back once, and frames to PNG (or JPEG) files. GL reads
// rows bottom first; PNG wants the top row first, so the rows are handed over in reverse through a
// negative stride.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "platform/output_file.h"
#include "render/core/png_text.h"
#include "render/renderer.h"

void reserveFrameCapture(View& view, GLDialect dialect) {
    FrameCapture& capture = view.capture;
    capture.width = view.width;
    capture.height = view.height;
    capture.rgb.resize(size_t(view.width) * view.height * 3);
    if (dialect == GLDialect::gles3) capture.rgba.resize(size_t(view.width) * view.height * 4);
}

const FrameCapture& readBackFrame(View& view) {
    FrameCapture& capture = view.capture;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (capture.rgba.empty()) {
        glReadPixels(0, 0, capture.width, capture.height, GL_RGB, GL_UNSIGNED_BYTE,
                     capture.rgb.data());
        return capture;
    }
    // ES promises only RGBA bytes to a read: the alpha is dropped here.
    glReadPixels(0, 0, capture.width, capture.height, GL_RGBA, GL_UNSIGNED_BYTE,
                 capture.rgba.data());
    const size_t pixels = size_t(capture.width) * capture.height;
    for (size_t i = 0; i < pixels; i++)
        for (size_t c = 0; c < 3; c++) capture.rgb[i * 3 + c] = capture.rgba[i * 4 + c];
    return capture;
}

struct PngOut {
    std::FILE* file;
    const char* text; // the redraw text chunk's, when not empty
};

// stb hands over the whole file at once: the text chunk goes in right after the header.
static void writeToFile(void* context, void* data, int size) {
    const PngOut& out = *static_cast<PngOut*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint8_t chunk[640];
    const size_t chunkSize =
        out.text[0] && size_t(size) > pngHeaderEnd
            ? formatPngTextChunk(chunk, sizeof chunk, pngRedrawKeyword, out.text)
            : 0;
    if (chunkSize == 0) {
        std::fwrite(bytes, 1, size_t(size), out.file);
        return;
    }
    std::fwrite(bytes, 1, pngHeaderEnd, out.file);
    std::fwrite(chunk, 1, chunkSize, out.file);
    std::fwrite(bytes + pngHeaderEnd, 1, size_t(size) - pngHeaderEnd, out.file);
}

// The reason a write failed: to the caller when it asked for it, else to standard error.
static bool failed(std::string* problem, const std::string& text) {
    if (problem)
        *problem = text;
    else
        std::fprintf(stderr, "cragfield: %s\n", text.c_str());
    return false;
}

enum class PictureFormat { png, jpeg, bmp, tga };

static PictureFormat formatNamed(const char* path) {
    std::string name = path;
    for (char& c : name) c = char(std::tolower(uint8_t(c)));
    if (name.ends_with(".jpg") || name.ends_with(".jpeg")) return PictureFormat::jpeg;
    if (name.ends_with(".bmp")) return PictureFormat::bmp;
    if (name.ends_with(".tga")) return PictureFormat::tga;
    return PictureFormat::png;
}

bool saveFrameImage(const FrameCapture& frame, const char* path, const char* redrawText,
                    bool exclusive, std::string* problem) {

    // A new name ("x": fail rather than replace a file that appeared since the name was chosen)
    // is ours to remove if the write fails; any other path goes through a temporary file.
    OutputFile out;
    std::string error;
    if (exclusive) {
        out.path = path;
        out.file = std::fopen(path, "wbx");
        if (!out.file) {
            // A taken name is the caller's to handle when it asked for a new file.
            if (errno == EEXIST) return false;
            return failed(problem,
                          "cannot write " + std::string(path) + ": " + std::strerror(errno));
        }
    } else if (!openOutput(out, path, &error)) {
        return failed(problem, "cannot write " + error);
    }
    const int stride = frame.width * 3;
    const unsigned char* topRow = frame.rgb.data() + size_t(frame.height - 1) * stride;
    bool written;
    const PictureFormat format = formatNamed(path);
    if (format == PictureFormat::png) {
        PngOut png{out.file, redrawText ? redrawText : ""};
        written = stbi_write_png_to_func(writeToFile, &png, frame.width, frame.height, 3, topRow,
                                         -stride) != 0;
    } else {
        // These encoders take no stride: they turn the rows over themselves.
        PngOut plain{out.file, ""};
        const int w = frame.width, h = frame.height;
        const unsigned char* rows = frame.rgb.data();
        stbi_flip_vertically_on_write(1);
        written = format == PictureFormat::jpeg
                      ? stbi_write_jpg_to_func(writeToFile, &plain, w, h, 3, rows, 95) != 0
                  : format == PictureFormat::bmp
                      ? stbi_write_bmp_to_func(writeToFile, &plain, w, h, 3, rows) != 0
                      : stbi_write_tga_to_func(writeToFile, &plain, w, h, 3, rows) != 0;
        stbi_flip_vertically_on_write(0);
    }
    if (!exclusive) {
        if (written && finishOutput(out, &error)) return true;
        if (!written) {
            abandonOutput(out);
            error = std::string(path) + ": the image could not be encoded";
        }
        return failed(problem, "cannot write " + error);
    }
    written = !std::ferror(out.file) && written;
    if (std::fclose(out.file) != 0) written = false;
    if (written) return true;
    const std::string reason = std::strerror(errno);
    std::remove(path);
    return failed(problem, "cannot write " + std::string(path) + ": " + reason);
}

bool saveFramePngUnderNewName(const FrameCapture& frame, const char* redrawText,
                              std::string* problem) {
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
        if (saveFrameImage(frame, path, redrawText, true, problem)) {
            std::printf("Saved %s\n", path);
            flushStandardOutput();
            return true;
        }
        if (errno != EEXIST) return false;
    }
    *problem = "every name for this second's frame is taken, up to " + std::string(path);
    return false;
}
