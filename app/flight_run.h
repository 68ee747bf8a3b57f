// flight_run.h: a run's flight files: the replayed flight, read whole before the window opens,
// the recording that --record-flight writes frame by frame from what the simulation read, the
// wall-clock pace of a replay in a window, and how a replay's irregular frames fill a video.
#pragma once

#include <cstdint>
#include <string>

#include "app/core/run_plan.h"
#include "app/core/simulation.h"
#include "app/io/flight.h"

// --replay FILE: read and checked; false after the reason is on standard error (status 2).
bool readReplayedFlight(const std::string& path, Flight* flight);

// --path FILE: read, checked and built into path; false after "cragfield: FILE:LINE: what"
// on standard error (status 2). The file's seed, if it names one, goes into environment.
bool readFlownPath(const std::string& file, CameraPath* path, RunEnvironment* environment);

// The frame as the simulation read it (its keys, Shift and F12) and the keys that ended it
// (Escape), then flushed; false when it cannot be written (the reason already on standard
// error).
bool recordFlightFrame(FlightWriter& writer, const FrameLog& log, uint8_t endKeys);

// Where the camera ended, as a --camera value; false when standard output cannot be written.
bool printEndCamera(const Camera& camera);

// A replay in a window keeps the recorded pace on the wall clock; any other run has no pace.
struct ReplayPacer {
    const Flight* flight = nullptr; // null: no frame waits
    double pace = 0;                // times the recorded pace
    double wallStart = -1;          // seconds, when the first frame was due
};

// Milliseconds after the first frame's reading at which the frame with this tick reading is
// due, at speed times the recorded pace.
double replayDueMs(uint32_t firstTicks, uint32_t ticks, double speed);

// Waits until frame n (from 1) is due; at once without a pace.
void waitForFrame(ReplayPacer& pacer, long frame);

// How many frames of a --video at fps recorded frame n (from 1) makes: 1, except in a replay,
// whose frames came at the recorded times while the video's come at a steady rate.
long videoCopiesOfFrame(const Flight* flight, double speed, long frame, int fps, bool last);

// The video's length in frames for a run of `frames` frames (0: no limit); 0 when not known.
long videoFrameTotal(const Flight* flight, double speed, int fps, long frames);
