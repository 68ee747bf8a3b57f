// flight_run.h: where the frame loop's readings of the machine come from and go to. Live, they
// come from the clock, the keyboard and the mouse, and --record-flight writes them down as they
// are read; in a replay (--replay, --benchmark FILE) they come from the flight file instead.
#pragma once

#include <cstdint>
#include <string>

#include "app/core/autopilot.h"
#include "app/core/camera.h"
#include "app/core/timing.h"
#include "app/io/flight.h"
#include "app/io/options.h"
#include "platform/input_state.h"

struct FlightRun {
    Flight flight; // the replayed one, read whole before the window opens
    bool replaying = false;
    size_t nextFrame = 0, nextStep = 0;
    FlightWriter writer; // recording while writer.file is open
    uint8_t frameKeys = 0;
    // A replay in a window keeps the recorded pace on the wall clock, sped up by this; 0 draws
    // as fast as it can (headless, benchmarks).
    double pace = 0;
    double speed = 1;        // the recorded times are divided by this, also for --video
    double wallStart = -1;   // seconds, when the first frame was read
    uint32_t frameTicks = 0; // this frame's reading
    // --autopilot: it gives the steps' input until a person touches a control.
    bool autopilot = false;
    bool personCanTouch = false; // a window: its mouse and keys take over
    uint32_t autopilotIdleMs = 0;
    double autopilotSpeed = 1; // while it flies, the frames' clock runs this times as fast
    PacedClock flightClock;    // the live frames' tick readings
    uint32_t seed = 0;
    AutopilotState pilot;
    TakeOver takeOver;
};

// Before the window opens: reads the replayed file (a bad one: status 2, its message already
// on standard error) or creates the recording (status 1 if it cannot be written). Returns -1
// to go on.
int prepareFlightRun(FlightRun& run, const Options& options);

// At start-up, read just before the camera starts: the tick count, and the cursor of the
// machine's first input state.
struct RunStart {
    uint32_t ticks;
    CursorPoint cursor;
    CameraStart camera;
};
RunStart readRunStart(FlightRun& run, const CameraStart& camera, const InputState& machine,
                      uint32_t seed);

// Each frame's tick reading: the machine's, faster or slower while the autopilot flies at
// another speed; recorded as read, so that a replay flies the same. A replay also produces the
// frame's Shift, as the recording saw it, in the frame's input state.
uint32_t readFrameTicks(FlightRun& run, InputState& frameInput);

// In a replay, the next recorded camera step's input; false when the step reads the frame's
// input state instead.
bool takeReplayedStep(FlightRun& run, CameraInput* input);

// Milliseconds after the first frame's reading at which the frame with this tick reading is
// due, at speed times the recorded pace.
double replayDueMs(uint32_t firstTicks, uint32_t ticks, double speed);

// --autopilot: the step's input from the autopilot, given what the machine's step reads and the
// camera as it is, until a person touches a control; then the person's (machine) until they
// leave it alone for the idle time.
CameraInput takeAutopilotStep(FlightRun& run, const Camera& camera, const CameraInput& machine,
                              int screenWidth, int screenHeight);
// What the step did with the cursor: moved there by the program, when wrapped.
void noteCameraStep(FlightRun& run, const CameraInput& input, bool moved, CursorPoint movedTo);

// Shift (as the terrain pass read it), F12 or Escape, as the frame loop read them.
void noteFrameKey(FlightRun& run, FlightKey key);
// Writes the frame's keys and flushes the recording; false when it cannot be written (the
// reason already on standard error).
bool endRunFrame(FlightRun& run);

// Ends the recording (false if it could not be written) and, for a recorded or replayed
// flight, prints where the camera ended, as a --camera value.
bool finishFlightRun(FlightRun& run, const Camera& camera);

// How many frames of a --video at fps the frame just read makes: 1, except in a replay, whose
// frames came at the recorded times while the video's come at a steady rate.
long videoCopiesOfFrame(const FlightRun& run, int fps, bool last);

// The video's length in frames for a run of at most `frames` frames (0: no limit); 0 when it
// is not known in advance.
long videoFrameTotal(const FlightRun& run, int fps, long frames);
