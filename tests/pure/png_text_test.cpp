// png_text_test.cpp: the redraw text chunk: its bytes and CRC, finding it among other chunks,
// and refusing files that are no PNG, carry no such chunk or are damaged.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/core/png_text.h"

namespace {

// Builds a PNG chunk: a 4-byte big-endian data length, the 4-byte type, the data, and a big-endian
// CRC. Empty data gives 12 bytes.
std::vector<uint8_t> chunk(const char* type, const std::string& data) {
    std::vector<uint8_t> c(12 + data.size());
    const uint32_t n = uint32_t(data.size());
    c[0] = uint8_t(n >> 24), c[1] = uint8_t(n >> 16), c[2] = uint8_t(n >> 8), c[3] = uint8_t(n);
    std::memcpy(&c[4], type, 4);
    std::memcpy(&c[8], data.data(), data.size());
    // The CRC covers the type and the data but not the length field.
    const uint32_t crc = pngCrc32(&c[4], 4 + data.size());
    c[8 + n] = uint8_t(crc >> 24), c[9 + n] = uint8_t(crc >> 16), c[10 + n] = uint8_t(crc >> 8);
    c[11 + n] = uint8_t(crc);
    return c;
}

// Signature, a 13-byte header, the given chunks, the end.
std::vector<uint8_t> png(const std::vector<std::vector<uint8_t>>& chunks) {
    // The eight-byte PNG signature.
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The header chunk carries thirteen filler bytes; only its framing and CRC are well formed.
    const std::vector<uint8_t> header = chunk("IHDR", std::string(13, '\1'));
    file.insert(file.end(), header.begin(), header.end());
    for (const auto& c : chunks) file.insert(file.end(), c.begin(), c.end());
    const std::vector<uint8_t> end = chunk("IEND", "");
    file.insert(file.end(), end.begin(), end.end());
    return file;
}

TEST(PngText, CrcIsThePngOne) {
    // The IEND chunk's CRC, fixed by the PNG standard, and the check value of "123456789".
    EXPECT_EQ(pngCrc32(reinterpret_cast<const uint8_t*>("IEND"), 4), 0xae426082u);
    EXPECT_EQ(pngCrc32(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xcbf43926u);
}

TEST(PngText, ChunkIsLengthTypeKeywordTextAndCrc) {
    uint8_t out[64];
    const size_t n = formatPngTextChunk(out, sizeof out, "Key", "a b");
    // 12 bytes of framing plus "Key" (3), the NUL separator (1) and "a b" (3) make 19.
    ASSERT_EQ(n, 12u + 7u);
    const std::vector<uint8_t> expected = chunk("tEXt", std::string("Key\0a b", 7));
    EXPECT_EQ(std::vector<uint8_t>(out, out + n), expected);
    // 18 bytes is one short of the 19 the chunk needs, so nothing is written and 0 is returned.
    EXPECT_EQ(formatPngTextChunk(out, 18, "Key", "a b"), 0u) << "one byte short must not fit";
    EXPECT_EQ(formatPngTextChunk(out, sizeof out, "", "a"), 0u) << "a keyword is required";
}

TEST(PngText, FoundAmongOtherChunksOrRefusedWithTheReason) {
    const std::string ours = std::string(pngRedrawKeyword) + '\0' + "cragfield --headless";
    const auto other = chunk("tEXt", std::string("Comment\0hello", 13));
    // The keyword followed by an extra 'x' must not count as a match, so a prefix match alone is
    // not enough.
    const auto prefixed = chunk("tEXt", std::string(pngRedrawKeyword) + "x" + '\0' + "no");
    std::vector<uint8_t> damaged = png({chunk("tEXt", ours)});
    // 8 signature bytes plus the 25-byte header put the text chunk at offset 33. Offset 40 is then
    // the last byte of its type, which the CRC covers, so the stored CRC no longer matches.
    damaged[40] ^= 1;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* text;  // what is found, or null
        const char* error; // otherwise part of the reason
    } cases[] = {
        {"right after the header", png({chunk("tEXt", ours)}), "cragfield --headless", nullptr},
        {"after other text", png({other, prefixed, chunk("tEXt", ours)}), "cragfield --headless",
         nullptr},
        {"none of ours", png({other, prefixed}), nullptr, "no redraw text chunk"},
        {"after the end",
         [&] {
             // A text chunk placed after IEND is outside the image and is expected not to be
             // found.
             auto f = png({});
             const auto c = chunk("tEXt", ours);
             f.insert(f.end(), c.begin(), c.end());
             return f;
         }(),
         nullptr, "no redraw text chunk"},
        {"damaged", damaged, nullptr, "CRC"},
        {"not a PNG", std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0}, nullptr,
         "not a PNG file"},
        {"empty", {}, nullptr, "not a PNG file"},
    };
    for (const auto& c : cases) {
        std::string text, error;
        // The error is only checked by substring, so its exact wording may change around the named
        // reason.
        const bool found = findPngText(c.bytes, pngRedrawKeyword, &text, &error);
        EXPECT_EQ(found, c.text != nullptr) << c.what;
        if (c.text) {
            EXPECT_EQ(text, c.text) << c.what;
        }
        if (c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        }
    }
}

TEST(PngText, OnlyThisProgramsCommandLinesAreSplit) {
    std::vector<std::string> args;
    // The double space before --frames yields no empty argument.
    ASSERT_TRUE(splitRedrawText("cragfield --headless --seed 7  --frames 1", &args));
    EXPECT_EQ(args, (std::vector<std::string>{"cragfield", "--headless", "--seed", "7", "--frames",
                                              "1"}));
    EXPECT_FALSE(splitRedrawText("", &args));
    // A text whose first word is not the program's name is refused.
    EXPECT_FALSE(splitRedrawText("rm -rf /", &args));
    EXPECT_FALSE(splitRedrawText("cragfield --redraw x.png", &args)) << "no redraw of a redraw";
}

} // namespace
