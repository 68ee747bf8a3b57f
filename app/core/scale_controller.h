// scale_controller.h: --target-fps. The drawing scale follows the measured frame time so that
// frames stay within the budget (1000/N ms): down at once, by as much as the time asks, when
// frames run over; up one step at a time, only when the next step would still leave room, and
// more reluctantly each time a step up had to be taken back. Pure: no GL, no clock.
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

    float scale() const;
};

// A controller for budgetMs a frame between minScale and maxScale, starting at maxScale.
ScaleController makeScaleController(double budgetMs, float minScale, float maxScale);

// One frame's time in milliseconds, measured at the current scale; returns the scale for the
// next frame. Never outside [minScale, maxScale].
float updateScale(ScaleController& controller, float frameMs);
