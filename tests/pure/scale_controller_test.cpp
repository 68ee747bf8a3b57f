// scale_controller_test.cpp: the --target-fps controller against simulated frame times: a
// frame costs a fixed part plus a part that grows with its pixels (the scale squared), times a
// load that changes as each case says, times noise. The controller must settle, never hunt
// back and forth, never leave its bounds, and hold the budget where a scale within them can.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "app/core/scale_controller.h"
#include "app/core/slow_frames.h"
#include "render/frame_view.h"

namespace {

constexpr double budget = 1000.0 / 15;

// Times in ms at scale s: 15 ms whatever the size (geometry), 85 ms for the pixels at scale 1.
double frameCost(double s, double load) {
    return load * (15 + 85 * s * s);
}

struct Flight {
    std::vector<float> scales; // the scale each frame was drawn at
    std::vector<double> ms;    // and its time
};

// Frames drawn under load(frame), each time multiplied by noise(frame).
Flight fly(
    ScaleController& c, int frames, const std::function<double(int)>& load,
    const std::function<double(int)>& noise = [](int) { return 1.0; }) {
    Flight f;
    float scale = c.scale();
    for (int i = 0; i < frames; i++) {
        const double ms = frameCost(scale, load(i)) * noise(i);
        f.scales.push_back(scale);
        f.ms.push_back(ms);
        scale = updateScale(c, float(ms));
    }
    return f;
}

// Changes of direction: down after up or up after down, within frames [from, to).
int reversals(const Flight& f, int from, int to) {
    int count = 0, last = 0;
    for (int i = from + 1; i < to; i++) {
        const int dir = f.scales[i] > f.scales[i - 1] ? 1 : f.scales[i] < f.scales[i - 1] ? -1 : 0;
        if (dir == 0) continue;
        if (last != 0 && dir != last) count++;
        last = dir;
    }
    return count;
}

// The last frame at which the scale changed within [from, to), or from when it never did.
int lastChange(const Flight& f, int from, int to) {
    int last = from;
    for (int i = from + 1; i < to; i++)
        if (f.scales[i] != f.scales[i - 1]) last = i;
    return last;
}

int changes(const Flight& f, int from, int to) {
    int count = 0;
    for (int i = from + 1; i < to; i++) count += f.scales[i] != f.scales[i - 1];
    return count;
}

double shareWithin(const Flight& f, int from, int to, double limit) {
    int within = 0;
    for (int i = from; i < to; i++) within += f.ms[i] <= limit;
    return double(within) / (to - from);
}

void expectWithinBounds(const Flight& f, float lo, float hi) {
    for (float s : f.scales) {
        EXPECT_GE(s, lo);
        EXPECT_LE(s, hi);
    }
}

// A repeatable noise in [1 - amount, 1 + amount].
std::function<double(int)> noiseOf(double amount) {
    return [amount](int i) {
        uint32_t x = uint32_t(i) * 2654435761u + 12345u;
        x ^= x >> 15;
        x *= 2246822519u;
        x ^= x >> 13;
        return 1 + amount * (double(x % 20001) / 10000 - 1);
    };
}

} // namespace

TEST(ScaleController, SuddenSlowdownSettlesQuicklyAndHoldsTheBudget) {
    // Each case: the load before and after the change at frame 300.
    const struct {
        double before, after;
    } cases[] = {{1.0, 2.0}, {0.5, 1.5}, {2.0, 1.0}, {1.0, 3.0}};
    for (const auto& c : cases) {
        ScaleController controller = makeScaleController(budget, 0.25f, 1);
        const Flight f = fly(controller, 1200, [&](int i) { return i < 300 ? c.before : c.after; });
        expectWithinBounds(f, 0.25f, 1);
        for (int phase : {0, 300}) {
            const int end = phase + 300 + (phase ? 600 : 0);
            const int settled = lastChange(f, phase, end);
            // A speed-up may climb a step at a time; a slowdown is caught within a few frames.
            EXPECT_LT(settled - phase, phase && c.after < c.before ? 200 : 45)
                << c.before << " -> " << c.after;
            EXPECT_LE(reversals(f, phase, end), 1) << c.before << " -> " << c.after;
            EXPECT_EQ(shareWithin(f, settled, end, budget), 1.0) << c.before << " -> " << c.after;
            // Not needlessly small: one step up would run over the budget or past the top.
            const double next = std::min(1.0, f.scales[end - 1] + 1.0 / 16);
            const double load = phase ? c.after : c.before;
            if (f.scales[end - 1] < 1) {
                EXPECT_GT(frameCost(next, load), budget * 0.6);
            }
        }
    }
}

TEST(ScaleController, SlowDriftOnlyStepsDownAndStaysWithinTheBudget) {
    ScaleController controller = makeScaleController(budget, 0.25f, 1);
    // The load doubles over 3000 frames (over three minutes at 15 FPS).
    const Flight f = fly(controller, 3000, [](int i) { return 1.0 + i / 3000.0; });
    expectWithinBounds(f, 0.25f, 1);
    for (int i = 60; i < 3000; i++) EXPECT_LE(f.scales[i], f.scales[i - 1]) << i;
    EXPECT_GE(shareWithin(f, 60, 3000, budget * 1.1), 0.99);
}

TEST(ScaleController, NoiseDoesNotMakeItHunt) {
    for (double amount : {0.1, 0.25, 0.4}) {
        ScaleController controller = makeScaleController(budget, 0.25f, 1);
        const Flight f = fly(
            controller, 3000, [](int) { return 1.5; }, noiseOf(amount));
        expectWithinBounds(f, 0.25f, 1);
        // A run of slow frames may take it one step lower, and a rare run of fast ones one
        // step up again, once: each step up that is taken back doubles the wait for the next.
        EXPECT_LE(reversals(f, 0, 3000), 2) << amount;
        EXPECT_LE(changes(f, 200, 3000), 3) << amount;
        EXPECT_GE(shareWithin(f, 100, 3000, budget * 1.1), 0.9) << amount;
    }
}

TEST(ScaleController, NeverLeavesItsBounds) {
    const struct {
        float lo, hi;
        double load;
        float settlesAt;
    } cases[] = {
        {0.25f, 1, 100, 0.25f},   // hopelessly slow: the lowest scale
        {0.25f, 1, 0.01, 1},      // very fast: stays at the top
        {0.5f, 2, 0.01, 2},       // an upper bound above 1
        {0.5f, 2, 100, 0.5f},     // and its lower bound
        {0.75f, 0.75f, 5, 0.75f}, // one scale only
    };
    for (const auto& c : cases) {
        ScaleController controller = makeScaleController(budget, c.lo, c.hi);
        const Flight f = fly(
            controller, 500, [&](int) { return c.load; }, noiseOf(0.3));
        expectWithinBounds(f, c.lo, c.hi);
        EXPECT_EQ(f.scales.back(), c.settlesAt) << c.lo << " " << c.hi << " " << c.load;
    }
}

TEST(ScaleController, ScaledSidesRoundAndNeverVanish) {
    EXPECT_EQ(scaledSide(1280, 0.5f), 640);
    EXPECT_EQ(scaledSide(1280, 0.75f), 960);
    EXPECT_EQ(scaledSide(1281, 0.5f), 641); // 640.5 rounds away from zero
    EXPECT_EQ(scaledSide(1, 0.25f), 1);
    EXPECT_EQ(scaledSide(16384, 4), 65536);
}

// A window whose frames come too slowly to fly by is noticed once, after start-up's frames and
// only for a run of slow frames: a single stall is not a slow machine.
TEST(SlowFrames, ARunOfSlowFramesIsToldOnceAndAStallIsNot) {
    const struct {
        const char* name;
        std::vector<float> frameMs;
        int toldAt; // the frame (from 1) it is told at; 0: never
    } cases[] = {
        {"fast frames", std::vector<float>(100, 16), 0},
        {"slow from the start", std::vector<float>(100, 300), SlowFrames::warmupFrames + 20},
        {"slow start-up only",
         [] {
             std::vector<float> t(100, 16);
             for (int i = 0; i < SlowFrames::warmupFrames; i++) t[size_t(i)] = 2000;
             return t;
         }(),
         0},
        {"one stall in every ten",
         [] {
             std::vector<float> t(200, 40);
             for (size_t i = 0; i < t.size(); i += 10) t[i] = 900;
             return t;
         }(),
         0},
        {"exactly ten a second is not slow", std::vector<float>(100, 100), 0},
    };
    for (const auto& c : cases) {
        SlowFrames slow;
        int toldAt = 0, told = 0;
        for (size_t i = 0; i < c.frameMs.size(); i++)
            if (noteFrameTime(slow, c.frameMs[i])) {
                told++;
                toldAt = int(i) + 1;
            }
        EXPECT_EQ(toldAt, c.toldAt) << c.name;
        EXPECT_LE(told, 1) << c.name;
    }
}
