// renderer.h: the renderer's GL objects, created once at start-up, and everything that turns
// a FrameView into pixels. The Scene, one a run, holds what every view draws with: programs,
// patch buffers, lattice texture and the light. A View, one a surface (the main window, each
// other monitor), holds what depends on its size: position buffer, scaled target, read-back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gl.h"
#include "render/core/frame_view.h"
#include "render/core/quality.h"
#include "render/core/shader_dialect.h"
#include "render/core/sky_model.h"
#include "render/frame_capture.h"
#include "render/scaled_target.h"
#include "render/start_times.h"
#include "terrain/world.h"

// One patch's static buffers, the attribute locations found while uploading it, and what the
// draw reads of the patch, copied at the upload: the scene needs the world no longer.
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

// One quality level's shading programs, in the run's light: the whole program for every pixel,
// and one a pixel class where the shading is routed (the stencil value is the index). A level
// the run never draws at holds zeros. The whole program's samplers are looked up once, when it
// is built.
struct ShadingPrograms {
    GLuint whole = 0;
    GLuint byClass[pixelClasses] = {};
    GLint positionsSampler = -1;
    GLint randomSampler = -1;
};

// The filter pass's programs, built with the first view that draws off-screen.
struct FilterPrograms {
    GLuint bilinear = 0; // enlarging the whole target
    GLuint clamped = 0;  // enlarging a part of it, below the largest scale
    GLuint area = 0;     // reducing
};

// What a view's size-dependent uniforms are computed from: two views equal here share them.
struct ViewSize {
    int width = 0, height = 0, drawWidth = 0, drawHeight = 0, targetWidth = 0, targetHeight = 0;
    float aspectRatio = 0;
    bool operator==(const ViewSize&) const = default;
};

// What every view draws with, built once a run on the one context: the programs, the patch
// buffers, the lattice texture and the light.
struct Scene {
    // The GL dialect the run speaks, chosen at start-up. ES draws the full-screen passes as
    // one triangle from a buffer: filterTriangle is the filter pass's, its texture coordinates
    // 0 to 1 over the window.
    GLDialect dialect = GLDialect::desktop;
    GLuint filterTriangle = 0;
    GLuint TerrainProgram = 0;            // draws the patches into a view's position buffer
    GLuint randomTex = 0;                 // the noise lattice, 256 x 256, nearest, repeat
    PatchBuffers patches[patchGridCount]; // in the world's patchGrid order, farthest first

    // Variants of the programs that do less work, where the driver allows (buildVariantPrograms).
    GLuint plainTerrainProgram = 0; // without the ring-border blend, for patches that have none
    GLint plainVertexLoc = -1;
    bool routedShading = false; // pixels shaded by class, routed through the stencil buffer
    GLuint classifyProgram = 0; // marks each pixel's class

    // The shading programs by quality level; [designedQuality] holds the designed ones. Read
    // through shadingFor.
    ShadingPrograms shading[qualityLevels];
    int level = designedQuality; // the level frames are drawn at
    FilterPrograms filter;

    // The light: off, the designed one. On, the shading programs are built as their daylight
    // variants and take the sky model's uniforms each frame; the day's hours count from the
    // frames' clock at dayStartTicks.
    DaylightSettings daylight;
    uint32_t dayStartTicks = 0;
    GLuint skyTableTex = 0; // the sky model's table, RGBA8, linear: only with the daylight
    SkyState sky;           // the sky at skyTicks, its table in skyTableTex (updateSky)
    bool skyReady = false;  // sky is computed: the frame's other views use it as it is, and
    uint32_t skyTicks = 0;  // so does every later frame while the sun stands still

    // The view whose sizes the programs' size uniforms were last set for.
    ViewSize sizedFor;
};

// One surface the scene is drawn into: the main window, or another monitor's window. Its size
// and shape, where its passes draw, and its own targets.
struct View {
    bool black = false;        // a monitor that shows nothing: no targets, drawn black
    int width = 0, height = 0; // of the window
    float aspectRatio = 1;     // width / height, in floats
    // The size the passes draw at, the window's unless scaled, where the shading pass draws
    // (0: the window), and how far into the position buffer its quad reads.
    int drawWidth = 0, drawHeight = 0;
    GLuint shadingTarget = 0;
    float quadS = 1, quadT = 1;
    GLuint screenTriangle = 0; // ES: the shading pass's triangle, reading up to (quadS, quadT)
    ScaledTarget scaled;
    GLuint PositionBuffer = 0; // framebuffer: positionsTex + depthBuffer
    GLuint positionsTex = 0;   // RGBA32F world positions, alpha 1 where terrain was drawn
    GLuint depthBuffer = 0;
    FrameCapture capture; // the finished frame's read-back, sized once
};

// The programs frames are drawn with at a level: the one place that picks them.
const ShadingPrograms& shadingFor(const Scene& scene, int level);

// What the view's size uniforms are computed from. No GL.
ViewSize sizeOf(const View& view);

// ---- Start-up (renderer.cpp) ----

// How a run draws, the same for every view.
struct RendererSetup {
    float scale = 1;           // the passes draw at this times the window's pixels (the largest)
    bool scaleFollows = false; // the scale moves with the frame time: always off-screen
    int quality = designedQuality; // the level to draw at; with scaleFollows, every lower one too
    DaylightSettings light;        // off: the designed light
    GLDialect dialect = GLDialect::desktop;
};

// On the current context, drawing into first (a window of width x height): checks that the
// driver offers what the renderer needs, then builds the programs, the world's patch buffers,
// first's targets, the world's lattice texture, the uniforms that never change, the variants
// and first's read-back buffer, in that order. The world is built already (buildWorld) and
// only read here. False after an error box has named what failed.
bool createScene(Scene& scene, View& first, const World& world, int width, int height,
                 const RendererSetup& setup, SceneStartTimes* times);

// Another view of the scene, a window of width x height on the same context, current while
// this runs: its targets only, no program and no read-back buffer (only the main view's frames
// are saved). False after an error box.
bool createView(Scene& scene, View& view, int width, int height, const RendererSetup& setup);

// ---- Shader programs (shader_programs.cpp) ----

// Compiles one embedded text and attaches it to program. A failed compile writes
// "Mistake in Vertex! <log>" (or Fragment) to the debugger output and returns false.
// defines, when given, are lines inserted after the text's #version line: a variant.
// dialect: the text is compiled through that dialect's prelude (render/core/shader_dialect.h).
bool loadShaderResource(GLenum stage, GLuint program, int id, const char* defines = nullptr,
                        GLDialect dialect = GLDialect::desktop);

// Creates a program from two embedded texts (type "H") and links it. On failure it has shown
// an error box naming the program and the stage, and returns false.
bool buildProgram(GLuint* program, const char* name, int vertexId, int fragmentId,
                  const char* vertexDefines = nullptr, const char* fragmentDefines = nullptr,
                  GLDialect dialect = GLDialect::desktop);

// Builds the terrain program and the designed shading program (ids 101 to 104) and leaves
// TerrainProgram current. On any failure it has shown an error box naming what failed and
// returns false.
bool buildShaderPrograms(Scene& scene);

// The variants: a terrain program without the ring-border blend, and where the window has a
// stencil buffer, the class marking and one shading program per class of pixel. A variant
// that fails to build is left out, and the full programs draw instead. view: the one being
// created, whose position buffer stays bound.
void buildVariantPrograms(Scene& scene, const View& view);

// The shading programs of the levels from highest to lowest (designedQuality is never built
// again), and the level to draw at set to highest. False after an error box.
bool buildQualityPrograms(Scene& scene, int highest, int lowest);

// The level the next frames are drawn at; its programs are built already.
void setQuality(Scene& scene, int level);

// The variants' uniforms that never change, or change only with the view's size.
void setVariantUniforms(const Scene& scene, const View& view);

// ---- Render targets (render_targets.cpp) ----

// False (after an error box) when the driver cannot render to a 32-bit float texture.
bool createPositionBuffer(View& view, int width, int height, GLDialect dialect);
void createLatticeTexture(Scene& scene, const World& world);
// The daylight sky's table, empty until updateSky fills it.
void createSkyTable(Scene& scene);

// Looks up the designed shading program's two sampler locations, with no program current.
void findSamplers(Scene& scene);

// The uniforms that never change, and the designed shading program's size uniforms for view.
// Leaves TerrainProgram current.
void setStartUniforms(const Scene& scene, const View& view);

// Every size uniform of the scene's programs set for view, unless they hold its sizes already:
// a frame drawn into another view than the last one of another size.
void sizeProgramsFor(Scene& scene, const View& view);

// A new window size: the view's position buffer's storage, the size-dependent uniforms and the
// read-back buffer follow it. Only on a resize, never per frame.
void resizeView(Scene& scene, View& view, int width, int height);

// Deletes the lattice texture and the sky's table; the rest goes with the process.
void releaseScene(Scene& scene);

// ---- The frame (draw_frame.cpp, terrain_pass.cpp, shading_pass.cpp) ----

// The CPU clock, in seconds, at each pass boundary of a frame drawn with its passes timed: the
// benchmark's split of a frame.
struct PassTimes {
    double frameStart, terrainStart, terrainEnd, shadingEnd;
    double filterEnd; // the scaled picture filtered into the window; shadingEnd when unscaled
    double presentStart, presentEnd; // presenting every view, to the GL's finish
};

// The frame's passes into a view (the one the context draws into): terrain, shading and, when
// scaled, the filter into its window, up to and not including presenting it; a black view is
// cleared black. ticks drives the water, the clouds and the sun; lines draws the mesh. With
// times given, it waits for the GL at each pass boundary and notes the CPU clock there.
// Returns how many patches the terrain pass drew.
int drawFrame(Scene& scene, View& view, const FrameView& frame, uint32_t ticks, bool lines,
              PassTimes* times);

// The window drawn into, all black: a screensaver's monitor that shows nothing.
void drawBlack();

// Waits until the GL has finished everything asked of it: a frame's true end for a clock.
void waitForGL();

// The CPU clock in seconds, as PassTimes reads it.
double passClock();

// Clear colour and viewport for the frame.
void beginFrame(const View& view);

// World positions of the visible patches into the view's position buffer, filled or, with
// lines set, as the mesh's lines; returns how many patches were drawn.
int drawTerrainPass(const Scene& scene, const View& view, const FrameView& frame, bool lines);

// With the daylight, the sky model's state for the frame and its table in skyTableTex: once a
// frame for every view while the day runs, once while the sun stands still.
void updateSky(Scene& scene, uint32_t frameTicks);

// One quad over the view, every pixel shaded from its world position; frameTicks drives the
// water.
void drawShadingPass(const Scene& scene, const View& view, const FrameView& frame,
                     uint32_t frameTicks);

// Leaves no program and no texture bound.
void endShadingPass(const Scene& scene);

// ES only (nothing on the desktop): the view's shading triangle written for its drawn part,
// and the scene's filter triangle made once. At start-up and whenever the drawn part changes.
void placeScreenTriangle(Scene& scene, View& view);

// One triangle over the whole viewport from buffer, through the ES programs' two attributes.
void drawScreenTriangle(GLuint buffer);

// ---- The finished frame (screenshot.cpp) ----

// The read-back buffer, allocated once at start-up so no frame allocates it.
// ES reads RGBA only: it gets a buffer for that too.
void reserveFrameCapture(View& view, GLDialect dialect);

// Reads the frame just drawn into the view, not yet presented, into view.capture, once for
// every sink that wants its pixels: after presenting, a double-buffered window's back buffer
// is undefined, and llvmpipe keeps no front buffer to read.
const FrameCapture& readBackFrame(View& view);
