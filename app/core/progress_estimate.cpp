// progress_estimate.cpp: a ring of (time, count) readings; the pace is the slope between the
// oldest reading kept and the newest.
#include "app/core/progress_estimate.h"

namespace {

constexpr int slots = ProgressEstimate::window + 1;

int slotOf(long reading) {
    return int(reading % slots);
}

} // namespace

void noteProgress(ProgressEstimate& e, double seconds, long done) {
    const long reading = e.noted++;
    if (reading < ProgressEstimate::warmup) return;
    const int slot = slotOf(reading - ProgressEstimate::warmup);
    e.times[slot] = seconds;
    e.counts[slot] = done;
}

double secondsLeft(const ProgressEstimate& e, long total) {
    const long kept = e.noted - ProgressEstimate::warmup;
    if (kept < 2) return -1;
    const long newest = kept - 1, oldest = kept > slots ? kept - slots : 0;
    const double seconds = e.times[slotOf(newest)] - e.times[slotOf(oldest)];
    const long frames = e.counts[slotOf(newest)] - e.counts[slotOf(oldest)];
    if (frames <= 0 || seconds < 0) return -1;
    const long left = total - e.counts[slotOf(newest)];
    return left > 0 ? seconds / double(frames) * double(left) : 0;
}
