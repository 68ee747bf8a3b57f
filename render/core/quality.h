// quality.h: the picture's quality levels, from the designed picture down to the cheapest one
// a frame-rate hold may walk to before it draws fewer pixels. Each level keeps the cheaper
// choices of the one above it:
//   high:   the normal's two neighbour heights from each coarse octave's own derivatives, one
//           sample where the designed form takes three (fine octaves as designed)
//   medium: fewer octaves where the fog takes most of the colour; the patches drawn nearest
//           first
//   low:    every octave to first order, at most eight octaves, three cloud octaves, no
//           sparkle on the water
// Pure: names and numbers, no GL.
#pragma once

#include <string_view>

constexpr int designedQuality = 0;
constexpr int lowestQuality = 3;
constexpr int qualityLevels = lowestQuality + 1;

// "designed", "high", "medium", "low"; null outside the levels.
const char* qualityName(int level);

// The level a name stands for, or -1.
int qualityLevel(std::string_view name);

// Frame time of each level against the designed one at 1280x720 on llvmpipe (the CPU time of
// a frame at the start view, median of three alternating rounds: 0.92, 0.95 and 0.81, the
// rounds spreading by about 10 %), made to fall with the level: the frame-rate hold's first
// guess of what a step saves.
inline constexpr float qualityFrameCost[qualityLevels] = {1.0f, 0.95f, 0.92f, 0.82f};
