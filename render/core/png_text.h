// png_text.h: the text chunk that lets anyone redraw a frame the program saved: the command
// line that draws it again, in a PNG tEXt chunk right after the header. Plain bytes, no GL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The chunk's keyword.
inline constexpr const char* pngRedrawKeyword = "Cragfield redraw";

// The PNG CRC-32 (ISO 3309) of the bytes.
uint32_t pngCrc32(const uint8_t* bytes, size_t size, uint32_t crc = 0);

// A whole tEXt chunk (length, type, keyword, NUL, text, CRC) into out; its size in bytes, or 0
// when it does not fit in capacity.
size_t formatPngTextChunk(uint8_t* out, size_t capacity, const char* keyword, const char* text);

// Where a chunk may go after the signature and the header chunk: 8 + 25 bytes into the file.
inline constexpr size_t pngHeaderEnd = 33;

// The redraw text of a PNG file; false with what is wrong ("FILE: not a PNG file", "FILE: no
// redraw text chunk", ...). Only the chunks are read; the pixels play no part.
bool readPngRedrawText(const std::string& path, std::string* text, std::string* error);
// The same from the file's bytes.
bool findPngText(const std::vector<uint8_t>& png, const char* keyword, std::string* text,
                 std::string* error);

// Splits the text at spaces into a command line; false unless it is one of this program's
// ("cragfield ...") and asks for no redraw itself.
bool splitRedrawText(const std::string& text, std::vector<std::string>* args);
