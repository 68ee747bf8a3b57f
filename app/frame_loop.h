// frame_loop.h: the program's spine: start-up in its fixed order, then one frame after
// another until Escape: the frame's input, camera steps, the view, the terrain pass, the
// shading pass, present.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/app.h"
#include "app/io/options.h"

// Window and context, then the renderer, the first input state and the camera. False after a
// failure has been reported; the caller exits with status 1.
bool startUp(App& app, const Options& options);

// One step from the replayed flight or from the frame's input state. A wrapped cursor is put
// where the step left it, in the frame's state and, when the input is the machine's, on the
// screen. True when it wrapped.
bool runCameraStep(Camera& camera, FrameInput& input, FlightRun& flight, InputSource source);

// The steps due at this tick reading, then the once-a-frame clamps and the new orientation.
void advanceCamera(App& app, uint32_t frameTicks);

// The frame's input state from its producer: the machine's last reading, or the benchmark's
// path for frame n (from 1).
void produceFrameInput(App& app, long frame);

// The command line that draws this frame again, headless, into text (a PNG text chunk); a
// scale other than 1 is part of it.
void describeFrame(char* text, size_t size, uint32_t seed, const Camera& camera, uint32_t ticks,
                   int width, int height, float scale = 1);

// One frame up to, not including, presenting it, from the frame's input state.
void drawFrame(App& app);

// F12, read from the frame's input: saves the frame about to be presented under a new name in
// the current folder, before presenting, because only then can the frame still be read. True
// when F12 counted as pressed.
bool pollScreenshotKey(Renderer& renderer, const InputState& input);

// Frames until Escape, a close request or the requested count; returns the exit status.
int runFrameLoop(App& app, const Options& options);
