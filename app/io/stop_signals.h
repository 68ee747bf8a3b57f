// stop_signals.h: SIGINT and SIGTERM end a run after the frame in progress, so that files
// being written (a video, a flight) are closed whole instead of cut off mid-frame.
#pragma once

// Catches SIGINT and SIGTERM from here on. A second one of them ends the program at once.
void catchStopSignals();

// The signal that asked the run to stop, or 0.
int stopSignal();
