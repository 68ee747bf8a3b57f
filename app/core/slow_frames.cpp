// slow_frames.cpp: a run of slow frames, noticed once.
#include "app/core/slow_frames.h"

bool noteFrameTime(SlowFrames& slow, float frameMs) {
    if (slow.told || ++slow.seen <= SlowFrames::warmupFrames) return false;
    slow.inARow = frameMs > SlowFrames::slowMs ? slow.inARow + 1 : 0;
    if (slow.inARow < SlowFrames::framesInARow) return false;
    slow.told = true;
    return true;
}
