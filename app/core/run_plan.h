// run_plan.h: what a run is, decided once before the first frame: the surface it draws on,
// where its input comes from, its clock, what ends it and what it leaves behind. Everything
// after start-up reads the plan, never the command line. Pure: the environment's part (the
// screensaver's window, a random seed, a replayed flight) is handed in.
#pragma once

#include <cstdint>
#include <string>

#include "app/core/camera.h"
#include "app/core/camera_path.h"
#include "app/io/flight.h"
#include "app/io/options.h"
#include "platform/input_state.h"

enum class Surface {
    fullScreen,   // the designed program
    window,       // --window WxH
    headless,     // off-screen, no display and no input
    hostedWindow, // a window another program hands over (xscreensaver, a .scr's preview)
    screensaver,  // full screen until a stir
};

// Who produces the frame's input state. The machine's own reading is taken every frame
// whatever the source: the window's close button, resizes and Escape in a replay come from it.
enum class InputSource {
    machine,       // keyboard and mouse (with the autopilot, its steps stand in for them)
    benchmarkPath, // the benchmark's scripted flight stands in for both
    replay,        // a recorded flight's steps and Shift; Escape and F12 from the machine
    path,          // a keyed camera path puts the camera; Shift, F12 and Escape from the machine
};

struct PlanInput {
    InputSource source = InputSource::machine;
    bool autopilot = false;      // the steps come from the autopilot until a person takes over
    bool personCanTouch = false; // a person's mouse and keys take over from the autopilot
    // The machine's cursor is the user's: the camera's wraps (and a flying autopilot's hand)
    // move it. Not a replay's or the benchmark's, nor an autopilot's nobody can take over.
    bool movesCursor = false;
    double autopilotIdleS = 10;
    double autopilotSpeed = 1; // while it flies, the frames' clock runs this times as fast
};

enum class ClockKind {
    wall,   // the machine's milliseconds
    steady, // a virtual clock: reading n is start + floor(n * frameMs), whatever the machine
    flight, // a replay's recorded readings
};

struct PlanClock {
    ClockKind kind = ClockKind::wall;
    uint32_t startTicks = 0; // steady
    double frameMs = 0;      // steady
    // A replay in a window keeps the recorded pace on the wall clock, times this; 0 draws as
    // fast as it can (headless, benchmarks).
    double replayPace = 0;
    double replaySpeed = 1; // the recorded times are divided by this, also for --video
    // A keyed path on the steady clock: frame n is at the path's time (n - 1) / pathFps from
    // its first key, and its reading startTicks plus that time in whole milliseconds. 0 on
    // the wall clock, where the path plays at the time since the start.
    int pathFps = 0;
};

struct PlanEnd {
    long frames = 0; // 0: no count ends it
    // A frame range's first frame: the frames before it are simulated, not drawn, and reach
    // no output. 1 unless --frame-range says otherwise.
    long firstDrawn = 1;
    // A render farm's task: a frame already in --record's folder is not drawn again, and a
    // video that exists is a complete chunk.
    bool resumes = false;
    bool escape = true;        // Escape (the benchmark's path stands in for the whole keyboard)
    bool stir = false;         // a key, a button or the mouse moved: a screensaver's end
    bool reportsEarly = false; // cut short, it says what its files hold (no screensaver does)
};

struct PlanOutputs {
    std::string screenshot;   // the last frame
    std::string recordDir;    // every frame as a PNG
    std::string recordFlight; // what the frame loop reads from the machine
    std::string recordPath;   // the keys placed with K, as a path file
    double keySeconds = 0;    // each key this long after the one before; 0: the frames' clock
    std::string video;
    int fpsVideo = 30;
    bool benchmark = false; // times every frame's passes and reports them
    std::string benchmarkJson;
    bool fpsLine = false;
    bool hud = false; // the display of figures, on from the start and in every saved frame
};

struct RunPlan {
    Surface surface = Surface::fullScreen;
    int width = 0, height = 0; // window or off-screen size; 0 x 0: full screen at desktop size
    uint64_t hostWindow = 0;   // hostedWindow: the X window or HWND; 0 with hostRoot
    bool hostRoot = false;
    MonitorUse monitors = MonitorUse::each; // a screensaver's
    bool errorBoxes = true;
    bool vsync = false;
    bool vsyncTyped = false;     // --vsync on was asked for by the user, not by a screensaver
    uint32_t seed = latticeSeed; // the world's
    CameraStart camera;
    std::string replay; // the flight file flown, for the report
    // --path: the keyed path flown, read and built before planning; it outlives the run.
    const CameraPath* path = nullptr;
    float scale = 1;   // the largest the passes draw at
    int targetFps = 0; // 0: the scale stays
    float scaleMin = 0.25f;
    int quality =
        0; // the picture's level (render/core/quality.h); the highest a held rate draws at
    PlanInput input;
    PlanClock clock;
    PlanEnd end;
    PlanOutputs outputs;
    DaylightSettings light; // off: the designed light; a replay's is its flight's
    bool gles = false;      // drawn through OpenGL ES 3.0
};

// What the plan reads besides the options.
struct RunEnvironment {
    bool noErrorBoxes = false;      // CRAGFIELD_NO_ERROR_BOXES: tests and scripts, nobody to answer
    uint32_t randomSeed = 0;        // the world for --seed random, or a screensaver not told one
    const Flight* flight = nullptr; // the replayed flight, read before planning
    double randomHour = 0;          // the hour for --time-of-day random
    const CameraPath* path = nullptr; // --path's, read before planning
    bool pathHasSeed = false;         // the path file's "seed N": its world unless --seed
    uint32_t pathSeed = latticeSeed;
};

// Whether the run wants a random world: the caller draws one into RunEnvironment.
bool wantsRandomSeed(const Options& options);

RunPlan planRun(const Options& options, const RunEnvironment& environment);

// What the plan cannot do, in words for the user (status 2): a frame range that starts past
// the flight's last frame. Empty when it can run.
std::string planProblem(const RunPlan& plan, const Options& options);

// What ends the run after a frame, from the machine's reading taken after presenting it.
struct RunEnd {
    bool escape = false; // counted: a flight file notes it
    bool ends = false;
    bool early = false; // before the last frame: Escape, a stir, the close button or a signal
};
// rest: where the cursor rested at the start (a screensaver's stir is measured from there).
RunEnd checkRunEnd(const PlanEnd& end, const InputState& machine, CursorPoint rest, long frame,
                   int signal);

// The outputs a run's frames reach, chosen once from the plan, in the order each frame reaches
// them and the run's end reaches them: the pixels' sinks first (one read-back serves them all),
// the files closed before the reports are printed.
enum class SinkKind : uint8_t {
    screenshot,    // the last frame
    record,        // every frame as a PNG
    video,         // every frame into ffmpeg
    screenshotKey, // F12: the frame as a PNG under a new name
    flightFile,    // --record-flight: what each frame read
    endCamera,     // a recorded or replayed flight: where the camera ended
    benchmark,     // every frame's times, reported at the end; a progress line on the way
    fpsLine,       // the frame rate once a second
    hud,           // the display of figures over the frame: --hud, or F3 where a person sees it
    frameRateHold, // --target-fps: the scale and the level follow the frame time
    paceWatch,     // a window with no hold: one word on frames too slow to fly by
    recordPath,    // --record-path: K and Backspace place and take back a path's keys
};
constexpr int sinkKinds = 12;

struct SinkChoice {
    SinkKind kinds[sinkKinds];
    int count = 0;
    bool has(SinkKind kind) const;
};
SinkChoice chooseSinks(const RunPlan& plan);
