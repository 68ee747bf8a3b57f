// text_file.cpp: a text file read whole, in pieces.
#include "app/io/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

std::string readTextFile(const std::string& path, size_t maxBytes, const char* kind,
                         std::string* text) {
    // A folder opens as a file on some systems and fails only at the first read.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return path + ": cannot read: " + std::strerror(EISDIR);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return path + ": cannot read: " + std::strerror(errno);
    text->clear();
    char piece[65536];
    size_t got;
    while ((got = std::fread(piece, 1, sizeof piece, in)) > 0) {
        text->append(piece, got);
        if (std::memchr(piece, 0, got)) break;
        if (text->size() > maxBytes) {
            std::fclose(in);
            return path + ": larger than " + std::to_string(maxBytes >> 20) + " MiB: not a " +
                   kind + " file";
        }
    }
    const int code = std::ferror(in) ? (errno ? errno : EIO) : 0;
    std::fclose(in);
    if (code) return path + ": cannot read: " + std::strerror(code);
    return {};
}
