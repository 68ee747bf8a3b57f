// screenshot.h: reads the frame just drawn back from the window's framebuffer and writes it
// as an 8-bit RGB PNG, top row first.
#pragma once

// False, with the reason on standard error, when the file cannot be written.
bool writeScreenshot(const char* path, int width, int height);
