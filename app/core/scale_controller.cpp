// scale_controller.cpp: the --target-fps controller. The model behind its guesses: a frame's
// time grows with its pixels, the square of the scale. The real time grows less (the terrain
// pass's geometry does not shrink), so guesses down go a little too far and guesses up are
// cautious: both err towards frames within the budget.
#include "app/core/scale_controller.h"

#include <algorithm>
#include <cmath>

// Step size in scale; fine enough that one step changes the pixels by about 15 % near 1.
constexpr float stepSize = 1.0f / 16;
// Frames run over when their mean passes this share of the budget; a step down aims at
// aimShare, and a step up is taken only when its predicted time stays below upShare. The gap
// between upShare and downShare is the hysteresis that keeps the scale from hunting.
constexpr double downShare = 0.95, aimShare = 0.8, upShare = 0.75;
constexpr int minSamples = 3;       // frames measured at a step before judging it far over budget
constexpr double farOver = 1.3;     // far over: a sudden slowdown, answered after minSamples
constexpr int firstUpHold = 12;     // frames at a step before trying the next one up
constexpr double fixedShare = 0.15; // of a frame's time at scale 1, whatever the scale
constexpr int maxUpHold = 3840;

float ScaleController::scale() const {
    if (levels <= 1) return maxScale;
    const float t = float(level) / float(levels - 1);
    return level == levels - 1 ? maxScale : minScale + (maxScale - minScale) * t;
}

ScaleController makeScaleController(double budgetMs, float minScale, float maxScale) {
    ScaleController c;
    c.budgetMs = budgetMs;
    c.minScale = std::min(minScale, maxScale);
    c.maxScale = maxScale;
    c.levels = 1 + int(std::ceil((c.maxScale - c.minScale) / stepSize - 1e-4f));
    c.level = c.levels - 1;
    c.upHold = firstUpHold;
    return c;
}

ScaleController makeLadderController(double budgetMs, float minScale, float maxScale,
                                     int bestQuality, int worstQuality, const float* costs) {
    ScaleController c = makeScaleController(budgetMs, minScale, maxScale);
    c.bestQuality = c.quality = bestQuality;
    c.worstQuality = std::max(bestQuality, worstQuality);
    for (int q = 0; q <= c.worstQuality; q++) c.qualityCost[q] = costs[q];
    return c;
}

// The ladder's rungs: 0 to levels - 1 are the scales at the worst quality, and above them the
// better levels at the largest scale.
static int rungOf(const ScaleController& c) {
    return c.level + (c.worstQuality - c.quality);
}

static int topRung(const ScaleController& c) {
    return c.levels - 1 + (c.worstQuality - c.bestQuality);
}

static void placeAt(ScaleController& c, int rung) {
    c.level = std::min(rung, c.levels - 1);
    c.quality = c.worstQuality - std::max(0, rung - (c.levels - 1));
}

// A frame's time at a rung, in the model's units: the level's cost times the pixels.
static double rungCost(const ScaleController& c, int rung) {
    ScaleController at = c;
    placeAt(at, rung);
    const double s = at.scale();
    return double(c.qualityCost[at.quality]) * s * s;
}

static void moveTo(ScaleController& c, int rung, int direction) {
    if (direction < 0 && c.lastMove > 0) {
        // A step up that did not hold: wait twice as long before the next try.
        c.reversals++;
        c.upHold = std::min(c.upHold * 2, maxUpHold);
    }
    placeAt(c, rung);
    c.lastMove = direction;
    c.count = 0;
    c.sumSince = 0;
}

float updateScale(ScaleController& c, float frameMs) {
    c.samples[c.count % ScaleController::window] = frameMs;
    c.count++;
    c.sumSince += frameMs;
    if (c.count < minSamples) return c.scale();
    const int n = std::min(c.count, ScaleController::window);
    double sum = 0;
    for (int i = 0; i < n; i++) sum += c.samples[i];
    const double mean = sum / n;
    const int rung = rungOf(c);
    // The frames got clearly faster (less to draw, or the machine freed up): what came before
    // no longer says anything about this step.
    if (c.count >= 2 * ScaleController::window && mean < c.sumSince / c.count * 0.75) {
        c.sumSince = sum;
        c.count = n;
    }

    // Only far over budget is a few frames enough to tell; otherwise noise must average out.
    const bool judged = c.count >= ScaleController::window || mean > c.budgetMs * farOver;
    if (judged && mean > c.budgetMs * downShare && rung > 0) {
        // Straight to the step the model says fits, at least one step down.
        const double here = rungCost(c, rung);
        int down = rung - 1;
        while (down > 0 && mean * rungCost(c, down) / here > c.budgetMs * aimShare) down--;
        moveTo(c, down, -1);
    } else if (c.count >= c.upHold && rung < topRung(c)) {
        // Judged on every frame at this step, not the last few: a lucky run of fast frames
        // must not lift the scale. Up as far as the model says still fits: after a load has
        // gone, the picture comes back in one move, not a step every upHold frames.
        const double longMean = c.sumSince / c.count;
        const double here = rungCost(c, rung);
        int up = rung;
        while (up < topRung(c) && longMean * rungCost(c, up + 1) / here < c.budgetMs * upShare)
            up++;
        if (up > rung) moveTo(c, up, 1);
    }
    return c.scale();
}
