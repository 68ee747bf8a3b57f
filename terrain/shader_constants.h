// shader_constants.h: the numbers the C++ code and the shaders must agree on, written once.
// Only constant declarations that read the same in C++ and in GLSL 1.20: C++ includes this
// file, and the build writes its text into each shader that includes it.
#pragma once

// Octaves of the fractal: five in the terrain pass, up to twelve in the shading pass.
const int terrainOctaves = 5;
const int fractalOctaves = 12;

// The lattice samples of the fractal, in the order of the shaders' latticeOffsets[].
const int amplitudeSlot = 0;
const int firstOctaveSlot = 1;
const int latticeSlots = firstOctaveSlot + fractalOctaves;

// The shading pass's other lookups of world positions, in the order of its surfaceOffsets[].
const int earthSlot = 0;
const int grassSlot = 1;
const int cloudCoverageSlot = 2;
const int firstCloudSlot = 3;  // four octaves
const int firstRippleSlot = 7; // three ripple samples, the time folded in
const int shoreSlot = 10;
const int sparkleSlot = 11;     // the 374.4 / 354.4 sample
const int shoreRippleSlot = 12; // the 74.4 sample, the time folded in
const int shorePhaseSlot = 13;  // x: the cos term's phase, y: the sin term's, both in [0, 2 pi)
const int surfaceSlots = 14;

// The classes of pixels the shading pass routes through the stencil buffer, one program
// each: the stencil value is the class.
const int skyClass = 0;
const int landClass = 1;
const int shoreClass = 2; // shallow water, where both the land and the water code run
const int deepClass = 3;
const int pixelClasses = 4;

// The fade to the sky is complete at this squared distance from the camera (about 253 units):
// it hides the edge of the patch grid.
const float fogEndDistanceSq = 64030.0;

// The daylight sky without the discs and the stars, in the picture's colours, as a table the
// CPU fills (each frame while the day runs) and the shader reads bilinearly: columns evenly spaced
// in sin(gamma / 2) from the sun to the point opposite, rows evenly spaced in sqrt(max(rd.y, 0))
// from the horizon (where everything below it is too) to the zenith.
const int skyTableColumns = 64;
const int skyTableRows = 32;
