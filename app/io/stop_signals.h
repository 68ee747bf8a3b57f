// stop_signals.h: SIGINT and SIGTERM end a run after the frame in progress, so that files
// being written (a video, a flight) are closed whole instead of cut off mid-frame.
#pragma once

// Catches SIGINT and SIGTERM from here on. Every one of them is caught: a second one, sent
// while the run is ending, cannot cut that end short and leave a frame or a file half written.
void catchStopSignals();

// The signal that asked the run to stop, or 0.
int stopSignal();

// How many stop signals arrived.
int stopSignalCount();
