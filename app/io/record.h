// record.h: --record DIR: every frame as DIR/frame-NNNNNN.png. Each PNG is written under a
// temporary name and renamed when whole, so the folder never holds a half-written frame; a
// recording cut short says so, with the system's reason and the frames it holds.
#pragma once

#include <string>

struct Renderer;

struct RecordOut {
    std::string folder;
    long written = 0;     // frames saved, 1 to written
    char path[4096] = {}; // the frame being saved
};

// Creates the folder if need be and proves it writable, before any window opens. The probe is
// a temporary file of our own: no file of the user's is opened. False after saying why.
bool prepareRecordFolder(const std::string& folder);

// Saves the frame about to be presented as frame number frame. False after saying why, and
// that the recording ends with the frames saved so far.
bool recordFrame(RecordOut& record, Renderer& renderer, long frame);
