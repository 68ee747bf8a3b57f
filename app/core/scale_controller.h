// scale_controller.h: --target-fps. The drawing scale follows the measured frame time so that
// frames stay within the budget (1000/N ms): down at once, by as much as the time asks, when
// frames run over; up as far as the model says still leaves room, and more reluctantly each
// time a step up had to be taken back. With quality levels to
// walk, the steps form one ladder: the levels from the best down to the worst at the largest scale,
// then the scales at the worst level; up in reverse order. Pure: no GL, no clock.
#pragma once

struct ScaleController {
    static constexpr int window = 8; // frames averaged

    double budgetMs = 0;
    float minScale = 0.25f, maxScale = 1;
    int levels = 1; // steps from minScale to maxScale, both included
    int level = 0;  // the current step
    float samples[window] = {};
    int count = 0;       // frames measured at the current step
    double sumSince = 0; // their total time, ms
    int upHold = 0;      // frames to measure at a step before trying the next one up
    int lastMove = 0;    // -1 down, +1 up, 0 none yet
    int reversals = 0;   // steps up that were taken back
    // The quality levels walked, best (the highest picture) to worst, the current one, and
    // each level's frame time against level 0's, the guess of what a step saves.
    static constexpr int maxQualityLevels = 8;
    int bestQuality = 0, worstQuality = 0, quality = 0;
    float qualityCost[maxQualityLevels] = {1};

    float scale() const;
};

// A controller for budgetMs a frame between minScale and maxScale, starting at maxScale.
ScaleController makeScaleController(double budgetMs, float minScale, float maxScale);

// The same with the quality levels from best to worst (at most maxQualityLevels - 1) walked
// first, costs[level] each level's frame time against level 0's; starts at the best level and
// maxScale.
ScaleController makeLadderController(double budgetMs, float minScale, float maxScale,
                                     int bestQuality, int worstQuality, const float* costs);

// One frame's time in milliseconds, measured at the current scale; returns the scale for the
// next frame. Never outside [minScale, maxScale].
float updateScale(ScaleController& controller, float frameMs);
