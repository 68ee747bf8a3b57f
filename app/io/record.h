// record.h: --record DIR: every frame as DIR/frame-NNNNNN.png. Each PNG is written under a
// temporary name and renamed when whole, so the folder never holds a half-written frame; a
// recording cut short says so, with the system's reason and the frames it holds.
#pragma once

#include <string>

#include "render/frame_capture.h"

struct RecordOut {
    std::string folder;
    long first = 0, last = 0; // the frames this run saved, numbered in the flight; 0: none
    char path[4096] = {};     // the frame being saved or looked for
};

// Creates the folder if need be and proves it writable, before any window opens. The probe is
// a temporary file of our own: no file of the user's is opened. False after saying why.
bool prepareRecordFolder(const std::string& folder);

// The file of frame number frame (from 1, in the whole flight), in record.path.
const char* recordedFramePath(RecordOut& record, long frame);

// Saves the finished frame as frame number frame, with its redraw text. False after saying
// why, and that the recording ends with the frames saved so far.
bool recordFrame(RecordOut& record, const FrameCapture& pixels, const char* redrawText, long frame);
