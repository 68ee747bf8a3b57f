// start_times.h: where the renderer's start-up time goes, in milliseconds: the driver's (shader
// compilation, uploads) and our own (grid, lattice). No GL here: the benchmark's report keeps
// it as it is.
#pragma once

struct RendererStartTimes {
    float shadersMs, gridMs, gridUploadMs, positionBufferMs, latticeMs, latticeUploadMs;
};
