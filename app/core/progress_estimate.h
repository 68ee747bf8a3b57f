// progress_estimate.h: the time a long write has left, from the pace of its recent frames.
// The first frames are left out (start-up, the encoder filling its look-ahead), and only a
// moving window of the latest counts: a pace that changes half way shows within a window.
#pragma once

struct ProgressEstimate {
    static constexpr int warmup = 10; // frames whose times say nothing of the pace to come
    static constexpr int window = 60; // frames whose pace is taken
    double times[window + 1] = {};    // a ring: when each of the latest frames was done
    long counts[window + 1] = {};     // and how many frames were done by then
    long noted = 0;                   // readings taken, the warm-up's included
};

// Notes that done frames were complete at seconds (any steady clock).
void noteProgress(ProgressEstimate& estimate, double seconds, long done);

// Seconds the remaining frames (total minus the last done count) will take at the window's
// pace; negative while the warm-up lasts or the pace is not yet known.
double secondsLeft(const ProgressEstimate& estimate, long total);
