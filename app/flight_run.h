// flight_run.h: where the frame loop's readings of the machine come from and go to. Live, they
// come from the clock, the keyboard and the mouse, and --record-flight writes them down as they
// are read; in a replay (--replay, --benchmark FILE) they come from the flight file instead.
#pragma once

#include <cstdint>
#include <string>

#include "app/autopilot.h"
#include "app/camera.h"
#include "app/flight.h"
#include "app/options.h"

struct FlightRun {
    Flight flight; // the replayed one, read whole before the window opens
    bool replaying = false;
    size_t nextFrame = 0, nextStep = 0;
    FlightWriter writer; // recording while writer.file is open
    uint8_t frameKeys = 0;
    uint32_t frameTicks = 0; // this frame's reading
    // --autopilot: it gives the steps' input until a person touches a control.
    bool autopilot = false;
    bool personCanTouch = false; // a window: its mouse and keys take over
    uint32_t autopilotIdleMs = 0;
    uint32_t seed = 0;
    AutopilotState pilot;
    TakeOver takeOver;
};

// Before the window opens: reads the replayed file (a bad one: status 2, its message already
// on standard error) or creates the recording (status 1 if it cannot be written). Returns -1
// to go on.
int prepareFlightRun(FlightRun& run, const Options& options);

// At start-up, read just before the camera starts: the tick count, then the cursor.
struct RunStart {
    uint32_t ticks;
    CursorPoint cursor;
    CameraStart camera;
};
RunStart readRunStart(FlightRun& run, const CameraStart& camera, uint32_t seed);

// Each frame's tick reading; in a replay it also holds Shift as the recording saw it.
uint32_t readFrameTicks(FlightRun& run);

// One camera step's input: recorded, the machine's, or the autopilot's from the camera as it is.
CameraInput readStepInput(FlightRun& run, const Camera& camera);
// What the step did with the cursor: moved there by the program, when wrapped.
void noteCameraStep(FlightRun& run, const CameraInput& input, bool moved, CursorPoint movedTo);

// Recording: Shift as it stands before the terrain pass, which polls it per patch.
void noteShiftBeforeDrawing(FlightRun& run);
// F12 or Escape as the frame loop polled them.
void noteFrameKey(FlightRun& run, FlightKey key);
// Writes the frame's keys and flushes the recording.
void endRunFrame(FlightRun& run);

// A replay ends with its last recorded frame.
bool replayAtLastFrame(const FlightRun& run);

// Ends the recording (false if it could not be written) and, for a recorded or replayed
// flight, prints where the camera ended, as a --camera value.
bool finishFlightRun(FlightRun& run, const Camera& camera);

// How many frames of a --video at fps the frame just read makes: 1, except in a replay, whose
// frames came at the recorded times while the video's come at a steady rate.
long videoCopiesOfFrame(const FlightRun& run, int fps, bool last);

// The video's length in frames for a run of at most `frames` frames (0: no limit); 0 when it
// is not known in advance.
long videoFrameTotal(const FlightRun& run, int fps, long frames);
