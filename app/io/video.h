// video.h: --video: every frame's read-back, as it is about to be presented, piped as raw RGB
// into the ffmpeg program, which encodes it (H.264 into .mp4, VP9 into .webm).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "render/frame_capture.h"

struct VideoOut {
    std::FILE* pipe = nullptr;
    int process = 0; // ffmpeg's shell, where the pipe is not popen's
    std::string path;
    int width = 0, height = 0;
    long written = 0, total = 0;   // total 0: not known in advance
    bool progress = false;         // a progress line on standard error, a terminal
    double started = 0, shown = 0; // steady clock, seconds
};

// Whether the ffmpeg program is on the PATH; a message on standard error when it is not.
bool findFfmpeg();

// Starts ffmpeg writing path (.mp4 or .webm) from frames of this size at fps frames a second.
bool openVideo(VideoOut& video, const std::string& path, int width, int height, int fps,
               long total);

// Hands the finished frame to ffmpeg copies times (0: the frame is not in the video). False,
// with a message, when ffmpeg no longer takes frames.
bool writeVideoFrame(VideoOut& video, const FrameCapture& frame, long copies);

// Ends the input and waits for ffmpeg to finish the file; false if it failed.
bool closeVideo(VideoOut& video);

// Video frame i shows the instant first + i * 1000 / fps milliseconds. The number of those
// instants from ticks up to, not including, nextTicks: how often the frame read at ticks
// appears in a video of a flight whose frames came at irregular times.
// At speed other than 1 the flight's times are divided by it first.
long videoFramesBetween(uint32_t first, uint32_t ticks, uint32_t nextTicks, int fps,
                        double speed = 1);
