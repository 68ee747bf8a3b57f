// frame_capture.h: a finished frame's pixels as read back from the GL (8-bit RGB, rows bottom
// first), and the image files made from them. No GL here: the read-back is the renderer's.
#pragma once

#include <string>
#include <vector>

struct FrameCapture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // width * height * 3, bottom row first
    std::vector<unsigned char> rgba; // ES only: what the read gives, before its alpha is dropped
};

// Writes the frame to path in the format its name ends in, in any case: .jpg or .jpeg (a
// JPEG, quality 95), .bmp or .tga; otherwise an 8-bit RGB PNG with redrawText (when not
// empty) in its text chunk, the command line that draws it again (only a PNG carries it).
// exclusive: never replace an existing file (a taken name fails with errno EEXIST and no message).
// False when the file cannot be written, with the reason in *problem, or on standard error when
// problem is null.
bool saveFrameImage(const FrameCapture& frame, const char* path, const char* redrawText,
                    bool exclusive = false, std::string* problem = nullptr);

// Saves the frame in the current folder as cragfield-YYYYMMDD-HHMMSS.png (with -2, -3, ...
// where that name is taken) and says where on standard output; false with the reason in
// *problem when it cannot.
bool saveFramePngUnderNewName(const FrameCapture& frame, const char* redrawText,
                              std::string* problem);
