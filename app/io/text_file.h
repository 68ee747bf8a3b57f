// text_file.h: the whole of a text file the program reads (a flight, a camera path), as one
// string, with the errors a user can meet named.
#pragma once

#include <cstddef>
#include <string>

// Reads path into text. Empty on success, else the words to show: "PATH: cannot read: REASON"
// (a folder included), or "PATH: larger than N MiB: not a KIND file" past maxBytes. Reading stops
// at the first piece holding a NUL byte, which the parsers refuse anyway: an endless device
// such as /dev/zero ends there instead of filling the memory.
std::string readTextFile(const std::string& path, size_t maxBytes, const char* kind,
                         std::string* text);
