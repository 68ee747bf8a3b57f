// progress_estimate_test.cpp: the time left of a long write, fed series of frame times: a slow
// start, a pace that changes half way, frames written more than once. Each estimate is checked
// against the pace the series has by then, which a whole-run average does not give.
#include <gtest/gtest.h>

#include <functional>

#include "app/core/progress_estimate.h"

namespace {

struct Series {
    const char* name;
    long total;                               // frames to be written
    long readings;                            // readings taken before asking
    std::function<double(long)> frameTime;    // seconds reading i took
    long copies;                              // frames each reading adds
    std::function<double(long)> expectedPace; // seconds a frame, as of reading i
};

TEST(ProgressEstimate, FollowsTheRecentPaceNotTheWholeRun) {
    constexpr long warmup = ProgressEstimate::warmup, window = ProgressEstimate::window;
    const Series series[] = {
        // Start-up costs 2 s a frame for the warm-up, then 0.1 s: the first estimate already
        // says 0.1 s a frame, where the average of all frames would say four times that.
        {"slow start", 1000, warmup + 20, [](long i) { return i < warmup ? 2.0 : 0.1; }, 1,
         [](long) { return 0.1; }},
        // The pace triples half way; a window later the estimate has caught up with it.
        {"slower later", 2000, warmup + 200 + window + 1,
         [](long i) { return i < warmup + 200 ? 0.1 : 0.3; }, 1, [](long) { return 0.3; }},
        // Each reading writes a frame twice (a video at twice the flight's frame rate).
        {"two copies", 600, warmup + 30, [](long) { return 0.2; }, 2, [](long) { return 0.1; }},
        // A pace that keeps drifting: the estimate is the window's average.
        {"drifting", 5000, warmup + 3 * window, [](long i) { return 0.05 + 0.001 * double(i); }, 1,
         [](long i) {
             double sum = 0; // the last window readings' times
             for (long k = i - window + 1; k <= i; k++) sum += 0.05 + 0.001 * double(k);
             return sum / double(window);
         }},
    };
    for (const Series& s : series) {
        SCOPED_TRACE(s.name);
        ProgressEstimate e;
        double t = 0;
        long done = 0;
        for (long i = 0; i < s.readings; i++) {
            t += s.frameTime(i);
            done += s.copies;
            noteProgress(e, t, done);
        }
        const double expected = s.expectedPace(s.readings - 1) * double(s.total - done);
        // Sums of a few hundred doubles: far below a thousandth of a second.
        EXPECT_NEAR(secondsLeft(e, s.total), expected, 1e-6 * expected);
    }
}

TEST(ProgressEstimate, SaysNothingDuringTheWarmUpAndNothingLeftAtTheEnd) {
    ProgressEstimate e;
    long i = 0;
    // The warm-up's readings and the first one after it give no pace.
    for (; i <= ProgressEstimate::warmup; i++) {
        noteProgress(e, double(i), i + 1);
        EXPECT_LT(secondsLeft(e, 100), 0) << "after reading " << i;
    }
    noteProgress(e, double(i), i + 1);
    EXPECT_DOUBLE_EQ(secondsLeft(e, 100), double(100 - (i + 1)));
    EXPECT_EQ(secondsLeft(e, i + 1), 0); // all written
    // A clock that stands still gives no pace rather than zero seconds.
    ProgressEstimate still;
    for (long k = 0; k < 20; k++) noteProgress(still, 5.0, 0);
    EXPECT_LT(secondsLeft(still, 100), 0);
}

} // namespace
