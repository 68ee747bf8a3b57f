// renderer.h: the renderer's GL objects, created once at start-up, and everything that turns
// a FrameView into pixels: the two programs, the position buffer, the lattice texture, the
// patch buffers, and the read-back buffer for saved frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gl.h"
#include "render/frame_capture.h"
#include "render/frame_view.h"
#include "render/quality.h"
#include "render/scaled_target.h"
#include "render/sky_model.h"
#include "render/start_times.h"
#include "terrain/world.h"

// One patch's static buffers, the attribute locations found while uploading it, and what the
// draw reads of the patch, copied at the upload: the renderer needs the world no longer.
struct PatchBuffers {
    bool blends = false; // some vertex slides toward the coarser ring
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLint vertexLoc = -1;
    GLint attribLoc = -1;
    int32_t indexCount = 0;
    Vec3 centre, extent;    // the box the frustum and the fog test
    float fragVars[4] = {}; // distX, distZ, distMult, stepSize: the vec4 uniform fragVars
};

// The shading programs of the quality levels below the designed one, built at start-up only
// for the levels a run may draw at; index 0, the designed level, is the Renderer's own.
struct QualityPrograms {
    int level = designedQuality; // the level frames are drawn at
    GLuint shading[qualityLevels] = {};
    GLuint classPrograms[qualityLevels][pixelClasses] = {}; // when the shading is routed
};

struct Renderer {
    int width = 0, height = 0; // of the window
    // The size the passes draw at, the window's unless scaled, where the shading pass draws
    // (0: the window), and how far into the position buffer its quad reads.
    int drawWidth = 0, drawHeight = 0;
    GLuint shadingTarget = 0;
    float quadS = 1, quadT = 1;
    ScaledTarget scaled;
    GLuint TerrainProgram = 0; // draws the patches into the position buffer
    GLuint ShadingProgram = 0; // turns the position buffer into the picture
    GLuint PositionBuffer = 0; // framebuffer: positionsTex + depthBuffer
    GLuint positionsTex = 0;   // RGBA32F world positions, alpha 1 where terrain was drawn
    GLuint depthBuffer = 0;
    GLuint randomTex = 0; // the noise lattice, 256 x 256, nearest, repeat
    GLint positionsTexSampler = -1;
    GLint randomTexSampler = -1;
    PatchBuffers patches[patchGridCount]; // in the world's patchGrid order, farthest first

    // Variants of the programs that do less work, where the driver allows (buildVariantPrograms).
    GLuint plainTerrainProgram = 0; // without the ring-border blend, for patches that have none
    GLint plainVertexLoc = -1;
    bool routedShading = false; // pixels shaded by class, routed through the stencil buffer
    GLuint classifyProgram = 0; // marks each pixel's class
    GLuint classPrograms[pixelClasses] = {}; // by class: the stencil value is the index
    FrameCapture capture;                    // the finished frame's read-back, sized once
    QualityPrograms quality;

    // The light: off, the designed one. On, the shading programs are built as their daylight
    // variants and take the sky model's uniforms each frame; the day's hours count from the
    // frames' clock at dayStartTicks.
    DaylightSettings daylight;
    uint32_t dayStartTicks = 0;
    GLuint skyTableTex = 0; // the sky model's table, RGBA8, linear: only with the daylight
    SkyState sky;           // the frame's sky, its table in skyTableTex (updateSky)
    bool skyReady = false;  // sky holds a sun that stands still: no frame computes it again
};

// ---- Start-up (renderer.cpp) ----

// On the current context, for a window of width x height: checks that the driver offers what
// the renderer needs, then builds the programs, the world's patch buffers, the position
// buffer, the world's lattice texture, the uniforms that never change, the variants and the
// read-back buffer, in that order. The world is built already (buildWorld) and only read here.
// False after an error box has named what failed.
struct RendererSetup {
    float scale = 1;           // the passes draw at this times the window's pixels (the largest)
    bool scaleFollows = false; // the scale moves with the frame time: always off-screen
    int quality = designedQuality; // the level to draw at; with scaleFollows, every lower one too
    DaylightSettings light;        // off: the designed light
};
bool createRenderer(Renderer& renderer, const World& world, int width, int height,
                    const RendererSetup& setup, RendererStartTimes* times);

// ---- Shader programs (shader_programs.cpp) ----

// Compiles one embedded text and attaches it to program. A failed compile writes
// "Mistake in Vertex! <log>" (or Fragment) to the debugger output and returns false.
// defines, when given, are lines inserted after the text's #version line: a variant.
bool loadShaderResource(GLenum stage, GLuint program, int id, const char* defines = nullptr);

// Creates a program from two embedded texts (type "H") and links it. On failure it has shown
// an error box naming the program and the stage, and returns false.
bool buildProgram(GLuint* program, const char* name, int vertexId, int fragmentId,
                  const char* vertexDefines = nullptr, const char* fragmentDefines = nullptr);

// Builds both programs (ids 101 to 104) and leaves TerrainProgram current. On any failure it
// has shown an error box naming what failed and returns false.
bool buildShaderPrograms(Renderer& renderer);

// The variants: a terrain program without the ring-border blend, and where the window has a
// stencil buffer, the class marking and one shading program per class of pixel. A variant
// that fails to build is left out, and the full programs draw instead.
void buildVariantPrograms(Renderer& renderer);

// The shading programs of the levels from highest to lowest (designedQuality is never built
// again), and the level to draw at set to highest. False after an error box.
bool buildQualityPrograms(Renderer& renderer, int highest, int lowest);

// The level the next frames are drawn at; its programs are built already.
void setQuality(Renderer& renderer, int level);

// The variants' uniforms that never change, or change only with the window's size.
void setVariantUniforms(const Renderer& renderer, float aspectRatio);

// ---- Render targets (render_targets.cpp) ----

// False (after an error box) when the driver cannot render to a 32-bit float texture.
bool createPositionBuffer(Renderer& renderer, int width, int height);
void createLatticeTexture(Renderer& renderer, const World& world);
// The daylight sky's table, empty until updateSky fills it.
void createSkyTable(Renderer& renderer);

// Looks up the shading program's two sampler locations, with no program current.
void findSamplers(Renderer& renderer);

// The uniforms that never change: resolution, aspect ratio and the fractal's frequency step.
// Leaves TerrainProgram current.
void setStartUniforms(const Renderer& renderer, float aspectRatio);

// A new window size: the position buffer's storage, the size-dependent uniforms and the
// read-back buffer follow it. Only on a resize, never per frame.
void resizeRenderer(Renderer& renderer, int width, int height, float aspectRatio);

// Deletes the lattice texture and the sky's table; the rest goes with the process.
void releaseRenderer(Renderer& renderer);

// ---- The frame (draw_frame.cpp, terrain_pass.cpp, shading_pass.cpp) ----

// The CPU clock, in seconds, at each pass boundary of a frame drawn with its passes timed: the
// benchmark's split of a frame.
struct PassTimes {
    double frameStart, terrainStart, terrainEnd, shadingEnd;
    double filterEnd; // the scaled picture filtered into the window; shadingEnd when unscaled
    double presentStart, presentEnd; // presenting every view, to the GL's finish
};

// The frame's passes for a view: terrain, shading and, when scaled, the filter into the
// window, up to and not including presenting it. ticks drives the water and the clouds; lines
// draws the mesh. With times given, it waits for the GL at each pass boundary and notes the
// CPU clock there. Returns how many patches the terrain pass drew.
int drawFrame(Renderer& renderer, const FrameView& view, uint32_t ticks, bool lines,
              PassTimes* times);

// The window drawn into, all black: a screensaver's monitor that shows nothing.
void drawBlack();

// Waits until the GL has finished everything asked of it: a frame's true end for a clock.
void waitForGL();

// The CPU clock in seconds, as PassTimes reads it.
double passClock();

// Clear colour and viewport for the frame.
void beginFrame(const Renderer& renderer);

// World positions of the visible patches into the position buffer, filled or, with lines set,
// as the mesh's lines; returns how many patches were drawn.
int drawTerrainPass(const Renderer& renderer, const FrameView& view, bool lines);

// With the daylight, the sky model's state for the frame and its table in skyTableTex: each
// frame while the day runs, once while the sun stands still.
void updateSky(Renderer& renderer, uint32_t frameTicks);

// One quad over the window, every pixel shaded from its world position; frameTicks drives
// the water.
void drawShadingPass(const Renderer& renderer, const FrameView& view, uint32_t frameTicks);

// Leaves no program and no texture bound.
void endShadingPass(const Renderer& renderer);

// ---- The finished frame (screenshot.cpp) ----

// The read-back buffer, allocated once at start-up so no frame allocates it.
void reserveFrameCapture(Renderer& renderer);

// Reads the frame just drawn, not yet presented, into renderer.capture, once for every sink
// that wants its pixels: after presenting, a double-buffered window's back buffer is
// undefined, and llvmpipe keeps no front buffer to read.
const FrameCapture& readBackFrame(Renderer& renderer);
