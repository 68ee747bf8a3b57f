// start_times.h: where the scene's start-up time goes, in milliseconds: the driver's (shader
// compilation, uploads, the position buffer). The world it uploads is built and timed before
// (terrain/world.h). No GL here: the benchmark's report keeps it as it is.
#pragma once

struct SceneStartTimes {
    float shadersMs, gridUploadMs, positionBufferMs, latticeUploadMs;
};
