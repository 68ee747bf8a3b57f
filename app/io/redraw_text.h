// redraw_text.h: the command line every saved frame carries in its PNG's text chunk, which
// draws that frame again, headless (--redraw reads it back).
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/core/camera.h"
#include "render/core/quality.h"
#include "render/core/sky_model.h"

// The command line that draws this frame again, headless, into text (a PNG text chunk): every
// setting that decides its pixels, the drawing scale and the quality level among them, and
// light: the options of the frame's light (lightOptions), empty for the designed one.
void describeFrame(char* text, size_t size, uint32_t seed, const Camera& camera, uint32_t ticks,
                   int width, int height, float scale, int quality = designedQuality,
                   const char* light = "");

// The options that draw the light of a frame at hour as a still: " --sun E,A" or
// " --time-of-day H", then --haze and --clouds when not the designed values. Empty when off.
void lightOptions(char* text, size_t size, const DaylightSettings& settings, double hour);
