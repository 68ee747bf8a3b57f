// output_sinks.h: where a run's frames go. Each output (the screenshot, --record, the video,
// F12, the benchmark, the FPS line, the frame-rate hold, the flight file) is a sink with a
// begin, a frame and an end, chosen once from the plan (chooseSinks) into the run's list. The
// step asks the list what a frame needs, draws it, reads it back once if any sink wants its
// pixels, and hands the finished frame to each sink in turn; no sink writes into the
// simulation.
#pragma once

#include "app/run.h"
#include "render/frame_capture.h"

// What a sink needs of a frame, asked before it is drawn.
enum class FrameNeed {
    nothing,     // the frame may be drawn or not: this sink does not mind
    drawing,     // drawn (its passes timed, say), not read back
    pixels,      // drawn and read back before it is presented
    alreadyHeld, // a farm's task run again: this sink's file of the frame exists, whole
};

// The finished frame, as the sinks see it.
struct FrameOut {
    long frame = 0;   // from 1, in the whole flight
    long counted = 0; // from 1 at the range's first drawn frame
    bool last = false;
    bool drawn = false;
    bool escape = false; // Escape ended the run after this frame
    const SimulatedFrame* simulated = nullptr;
    const FrameLog* log = nullptr;
    const FrameCapture* pixels = nullptr; // when a sink asked for them
    int patchesDrawn = 0;
    double presented = 0; // the CPU clock once every view was presented, seconds
};

struct Sink {
    virtual ~Sink() = default;
    // Before the first frame; false after saying why (the run ends with status 1).
    virtual bool begin(Run&) { return true; }
    virtual FrameNeed need(Run&, long /*frame*/, bool /*last*/, const SimulatedFrame&) {
        return FrameNeed::nothing;
    }
    // False when the run must stop there with status 1 (a recording with a hole is none).
    virtual bool frame(Run&, const FrameOut&) { return true; }
    // A run cut short tells what its files hold: the frames this sink's file has, or 0.
    virtual long framesHeld(const Run&, bool /*signalled*/, const char** /*path*/) const {
        return 0;
    }
    // After the last frame, its files closed; may set run.status.
    virtual void end(Run&) {}
    // Once every sink has ended (and a run cut short has said so): the reports.
    virtual void report(Run&) {}
    // Each frame's pass boundaries on the CPU clock (one glFinish each): the benchmark's.
    virtual bool timesPasses() const { return false; }
    // Drawn over the main view's finished picture: before the read-back (saved, recorded and
    // encoded with it), or after it and before presenting (only seen).
    virtual void drawOver(Run&, bool /*beforeReadBack*/) {}
};

// The plan's sinks, in chooseSinks's order, into run.sinks.
void makeSinks(Run& run);
