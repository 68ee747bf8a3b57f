// png_text.cpp: the redraw text chunk: written into a PNG after its header, found again by
// walking the chunks.
#include "render/core/png_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

// Inverting on entry and on exit lets a running CRC be passed back in, so pngCrc32(b, nb,
// pngCrc32(a, na)) equals the CRC of a and b joined; the default 0 starts a fresh one.
uint32_t pngCrc32(const uint8_t* bytes, size_t size, uint32_t crc) {
    crc = ~crc;
    // Bit by bit: a chunk of a few hundred bytes a frame needs no table.
    for (size_t i = 0; i < size; i++) {
        crc ^= bytes[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the reflected
        // polynomial is XORed in without a branch.
        for (int bit = 0; bit < 8; bit++) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

static void putBigEndian(uint8_t* out, uint32_t value) {
    out[0] = uint8_t(value >> 24);
    out[1] = uint8_t(value >> 16);
    out[2] = uint8_t(value >> 8);
    out[3] = uint8_t(value);
}

static uint32_t getBigEndian(const uint8_t* in) {
    return uint32_t(in[0]) << 24 | uint32_t(in[1]) << 16 | uint32_t(in[2]) << 8 | uint32_t(in[3]);
}

// Layout: 4 length bytes, 4 type bytes, keyword, NUL, text, 4 CRC bytes. For example, keyword
// "Cragfield redraw" (16 bytes) and text "cragfield" (9) give dataSize 26 and total 38. An empty
// keyword or one over 79 bytes also yields 0.
size_t formatPngTextChunk(uint8_t* out, size_t capacity, const char* keyword, const char* text) {
    const size_t keywordSize = std::strlen(keyword), textSize = std::strlen(text);
    const size_t dataSize = keywordSize + 1 + textSize;
    const size_t total = 12 + dataSize;
    if (total > capacity || keywordSize < 1 || keywordSize > 79) return 0;
    putBigEndian(out, uint32_t(dataSize));
    std::memcpy(out + 4, "tEXt", 4);
    std::memcpy(out + 8, keyword, keywordSize);
    out[8 + keywordSize] = 0;
    std::memcpy(out + 9 + keywordSize, text, textSize);
    // The CRC covers the type and the data, not the length.
    putBigEndian(out + 8 + dataSize, pngCrc32(out + 4, 4 + dataSize));
    return total;
}

static const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool findPngText(const std::vector<uint8_t>& png, const char* keyword, std::string* text,
                 std::string* error) {
    if (png.size() < 8 || std::memcmp(png.data(), pngSignature, 8) != 0) {
        *error = "not a PNG file";
        return false;
    }
    const size_t keywordSize = std::strlen(keyword);
    size_t at = 8;
    // Each chunk carries 12 bytes of its own (length, type, CRC) around its data, so fewer than 12
    // bytes left cannot hold another chunk.
    while (at + 12 <= png.size()) {
        const uint32_t length = getBigEndian(&png[at]);
        // Subtracting from the size, rather than adding length to at, keeps a huge length from
        // wrapping around; a truncated chunk ends the walk and is reported as no chunk found.
        if (length > png.size() - at - 12) break;
        const uint8_t* type = &png[at + 4];
        const uint8_t* data = type + 4;
        if (getBigEndian(data + length) != pngCrc32(type, 4 + size_t(length))) {
            *error = "a damaged chunk (its CRC does not match)";
            return false;
        }
        // length > keywordSize keeps the NUL test inside the data, and the NUL test rejects a
        // keyword that merely begins with this one.
        if (std::memcmp(type, "tEXt", 4) == 0 && length > keywordSize &&
            std::memcmp(data, keyword, keywordSize) == 0 && data[keywordSize] == 0) {
            text->assign(reinterpret_cast<const char*>(data) + keywordSize + 1,
                         length - keywordSize - 1);
            return true;
        }
        // Chunks after IEND are never looked at.
        if (std::memcmp(type, "IEND", 4) == 0) break;
        at += 12 + size_t(length);
    }
    *error = "no redraw text chunk: not a frame this program wrote";
    return false;
}

bool readPngRedrawText(const std::string& path, std::string* text, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError) {
        *error = "cannot read " + path;
        return false;
    }
    if (!findPngText(bytes, pngRedrawKeyword, text, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

bool splitRedrawText(const std::string& text, std::vector<std::string>* args) {
    args->clear();
    size_t at = 0;
    while (at < text.size()) {
        // find gives npos once no space is left, which min clamps to the end; runs of spaces yield
        // empty pieces, which are skipped.
        const size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) args->push_back(text.substr(at, end - at));
        at = end + 1;
    }
    // The first word must be exactly "cragfield", and any argument beginning with --redraw is
    // refused, so a redraw text cannot ask for another redraw.
    if (args->empty() || (*args)[0] != "cragfield") return false;
    for (const std::string& a : *args)
        if (a.rfind("--redraw", 0) == 0) return false;
    return true;
}
