// scale_controller_test.cpp: the --target-fps controller against simulated frame times: a
// frame costs a fixed part plus a part that grows with its pixels (the scale squared), times a
// load that changes as each case says, times noise. The controller must settle, never hunt
// back and forth, never leave its bounds, and hold the budget where a scale within them can.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/core/scale_controller.h"
#include "app/core/slow_frames.h"
#include "render/core/frame_view.h"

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

// A busy machine drove the scale to the bottom; once the load is gone, the picture comes back
// in one move as far as the model says fits, not a step every upHold frames.
TEST(ScaleController, RecoversQuicklyOnceTheLoadIsGone) {
    for (double busy : {3.0, 6.0}) {
        SCOPED_TRACE(busy);
        ScaleController controller = makeScaleController(budget, 0.25f, 1);
        const Flight f = fly(controller, 900, [&](int i) { return i < 300 ? busy : 0.4; });
        EXPECT_EQ(f.scales[299], 0.25f);
        // 40 frames: under three seconds at the rate asked for.
        EXPECT_GE(f.scales[340], 0.75f);
        // And it stays there, within the budget.
        EXPECT_LE(reversals(f, 300, 900), 1);
        EXPECT_GE(shareWithin(f, 360, 900, budget), 0.99);
        // Not needlessly small: one step up would run over the budget's margin.
        if (f.scales[899] < 1) {
            EXPECT_GT(frameCost(f.scales[899] + 1.0 / 16, 0.4), budget * 0.6);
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

// ---- The quality ladder: levels first, then the scale ----

namespace {

// The pixel part's true cost at each level against level 0's; the controller is given its
// own guesses, which differ, as measured ones do from a later machine's.
constexpr double trueLevelCost[4] = {1.0, 0.68, 0.56, 0.47};
constexpr float guessedLevelCost[4] = {1.0f, 0.72f, 0.6f, 0.5f};

double ladderCost(int quality, double s, double load) {
    return load * (15 + 85 * trueLevelCost[quality] * s * s);
}

struct LadderFlight {
    std::vector<int> quality;
    std::vector<float> scales;
    std::vector<double> ms;
    // One number per frame that orders the rungs: the scale at the worst level, above it one
    // unit a better level.
    double rung(size_t i, int worst) const { return scales[i] + (worst - quality[i]); }
};

LadderFlight flyLadder(
    ScaleController& c, int frames, const std::function<double(int)>& load,
    const std::function<double(int)>& noise = [](int) { return 1.0; }) {
    LadderFlight f;
    float scale = c.scale();
    int quality = c.quality;
    for (int i = 0; i < frames; i++) {
        const double ms = ladderCost(quality, scale, load(i)) * noise(i);
        f.quality.push_back(quality);
        f.scales.push_back(scale);
        f.ms.push_back(ms);
        scale = updateScale(c, float(ms));
        quality = c.quality;
    }
    return f;
}

int ladderReversals(const LadderFlight& f, int worst, int from, int to) {
    int count = 0, last = 0;
    for (int i = from + 1; i < to; i++) {
        const double a = f.rung(size_t(i - 1), worst), b = f.rung(size_t(i), worst);
        const int dir = b > a ? 1 : b < a ? -1 : 0;
        if (dir == 0) continue;
        if (last != 0 && dir != last) count++;
        last = dir;
    }
    return count;
}

int ladderLastChange(const LadderFlight& f, int worst, int from, int to) {
    int last = from;
    for (int i = from + 1; i < to; i++)
        if (f.rung(size_t(i), worst) != f.rung(size_t(i - 1), worst)) last = i;
    return last;
}

} // namespace

// The scale leaves its top only at the worst level, and a better level comes back only at the
// top scale: every frame of every flight keeps that order, down and up.
TEST(QualityLadder, WalksTheLevelsBeforeTheScaleBothWays) {
    const struct {
        const char* name;
        std::function<double(int)> load;
    } cases[] = {
        {"slows down, then speeds up", [](int i) { return i < 400    ? 0.5
                                                          : i < 1200 ? 2.5
                                                                     : 0.5; }},
        {"slow drift", [](int i) { return 0.7 + i / 1000.0; }},
        {"hopelessly slow", [](int) { return 100.0; }},
        {"a level is enough", [](int i) { return i < 300 ? 0.5 : 0.9; }},
    };
    for (const auto& c : cases) {
        ScaleController controller = makeLadderController(budget, 0.25f, 1, 0, 3, guessedLevelCost);
        const LadderFlight f = flyLadder(controller, 3000, c.load, noiseOf(0.1));
        bool lowered = false;
        for (size_t i = 0; i < f.ms.size(); i++) {
            ASSERT_GE(f.quality[i], 0) << c.name;
            ASSERT_LE(f.quality[i], 3) << c.name;
            ASSERT_GE(f.scales[i], 0.25f) << c.name;
            ASSERT_LE(f.scales[i], 1.0f) << c.name;
            if (f.scales[i] < 1) {
                EXPECT_EQ(f.quality[i], 3) << c.name << ": frame " << i;
                lowered = true;
            }
        }
        // Each flight here is too slow for the designed picture at some point.
        EXPECT_GT(*std::max_element(f.quality.begin(), f.quality.end()), 0) << c.name;
        if (std::string(c.name) == "a level is enough") {
            EXPECT_FALSE(lowered);
            // Not needlessly low: the level above would take most of the budget.
            ASSERT_GT(f.quality.back(), 0);
            EXPECT_GT(ladderCost(f.quality.back() - 1, 1, 0.9), budget * 0.6);
        }
        if (std::string(c.name) == "hopelessly slow") {
            EXPECT_EQ(f.scales.back(), 0.25f);
        }
        if (std::string(c.name) == "slows down, then speeds up") {
            EXPECT_TRUE(lowered);
            EXPECT_EQ(f.quality.back(), 0); // all the way back up
            EXPECT_EQ(f.scales.back(), 1.0f);
        }
    }
}

// After a change of load the ladder settles within a few frames going down, never hunts, and
// then holds the budget.
TEST(QualityLadder, SettlesWithoutHuntingAndHoldsTheBudget) {
    for (double load : {1.2, 1.6, 2.0, 3.0}) {
        for (double amount : {0.0, 0.25}) {
            ScaleController controller =
                makeLadderController(budget, 0.25f, 1, 0, 3, guessedLevelCost);
            const LadderFlight f = flyLadder(
                controller, 3000, [&](int) { return load; }, noiseOf(amount));
            const int settled = ladderLastChange(f, 3, 0, 3000);
            EXPECT_LE(ladderReversals(f, 3, 0, 3000), amount > 0 ? 2 : 0) << load << " " << amount;
            int within = 0;
            for (int i = std::max(settled, 100); i < 3000; i++)
                within += f.ms[size_t(i)] <= budget * 1.1;
            EXPECT_GE(double(within) / (3000 - std::max(settled, 100)), 0.9)
                << load << " " << amount;
            if (amount == 0) {
                EXPECT_LT(settled, 60) << load;
            }
        }
    }
}

// A ladder that starts below the designed level never draws above it, one with a single level
// is the scale controller alone, and the costs given decide how far one step down goes.
TEST(QualityLadder, KeepsItsLevelsAndFollowsTheGivenCosts) {
    ScaleController fromMedium = makeLadderController(budget, 0.5f, 1, 2, 3, guessedLevelCost);
    EXPECT_EQ(fromMedium.quality, 2);
    const LadderFlight easy =
        flyLadder(fromMedium, 2000, [](int i) { return i < 200 ? 3.0 : 0.1; });
    for (size_t i = 0; i < easy.ms.size(); i++) {
        EXPECT_GE(easy.quality[i], 2);
        EXPECT_GE(easy.scales[i], 0.5f);
    }
    EXPECT_EQ(easy.quality.back(), 2);

    // One level only: the same scales frame by frame as the scale controller's.
    ScaleController single = makeLadderController(budget, 0.25f, 1, 1, 1, guessedLevelCost);
    ScaleController plain = makeScaleController(budget, 0.25f, 1);
    const auto load = [](int i) { return i < 300 ? 1.0 : 2.0; };
    const LadderFlight a = flyLadder(single, 900, load, noiseOf(0.2));
    for (size_t i = 0; i + 1 < a.ms.size(); i++) {
        EXPECT_EQ(a.quality[i], 1);
        EXPECT_EQ(updateScale(plain, float(a.ms[i])), a.scales[i + 1]) << i;
    }
    EXPECT_LT(a.scales.back(), 1.0f); // the flight did move the scale

    // A step whose level is guessed to save much goes one level; one guessed to save little
    // goes past it at once.
    const float cheap[4] = {1.0f, 0.3f, 0.25f, 0.2f};
    const float dear[4] = {1.0f, 0.99f, 0.98f, 0.97f};
    for (const float* costs : {cheap, dear}) {
        ScaleController c = makeLadderController(budget, 0.25f, 1, 0, 3, costs);
        for (int i = 0; i < 3; i++)
            updateScale(c, float(budget * 1.5)); // far over: judged on three
        if (costs == cheap)
            EXPECT_EQ(c.quality, 1);
        else
            EXPECT_EQ(c.quality, 3);
    }
}
