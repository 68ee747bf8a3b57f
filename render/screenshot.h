// screenshot.h: reads a frame back from the window's framebuffer and writes it as an 8-bit
// RGB PNG, top row first: --screenshot, --record and the F12 key.
#pragma once

// The read-back buffer, allocated once at start-up so no frame allocates it.
void reserveFrameCapture(int width, int height);

// Writes the frame just drawn, not yet presented, to path: after presenting, a double-buffered
// window's back buffer is undefined, and llvmpipe keeps no front buffer to read. exclusive: never
// replace an existing file. False, with the reason on standard error, when the file cannot be
// written.
bool saveFrame(const char* path, bool exclusive = false);

// Saves the frame in the current folder as cragfield-YYYYMMDD-HHMMSS.png (with -2,
// -3, ... where that name is taken) and says where on standard output.
bool saveFrameUnderNewName();
