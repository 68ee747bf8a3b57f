// video.h: --video: every frame's read-back, as it is about to be presented, piped as raw RGB
// into the ffmpeg program, which encodes it (H.264 into .mp4, VP9 into .webm).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/core/progress_estimate.h"
#include "render/frame_capture.h"

struct VideoOut {
    std::FILE* pipe = nullptr;
    int process = 0; // ffmpeg's shell, where the pipe is not popen's
    std::string path;
    std::string log; // ffmpeg's own messages, shown only when it fails
    int width = 0, height = 0, fps = 0;
    long written = 0, total = 0;   // total 0: not known in advance
    bool failed = false;           // ffmpeg stopped taking frames
    bool progress = false;         // a progress line on standard error, a terminal
    double started = 0, shown = 0; // steady clock, seconds
    ProgressEstimate estimate;
};

// Whether the ffmpeg program is on the PATH; a message on standard error when it is not.
bool findFfmpeg();

// Starts ffmpeg writing path (.mp4 or .webm) from frames of this size at fps frames a second.
bool openVideo(VideoOut& video, const std::string& path, int width, int height, int fps,
               long total);

// Hands the finished frame to ffmpeg copies times (0: the frame is not in the video). False
// when ffmpeg no longer takes frames; closeVideo then says why and what the file holds.
bool writeVideoFrame(VideoOut& video, const FrameCapture& frame, long copies);

// Ends the input and waits for ffmpeg to finish the file, then says what was written: on a
// terminal a line of frames, length, size and time taken; when ffmpeg failed or was ended, why,
// and how many frames the file holds (an .mp4 is written in fragments, so it plays up to where
// it stopped). False if it failed.
bool closeVideo(VideoOut& video);

// "300 frames, 10.0 s at 30 FPS, 2.4 MB, written in 14.2 s": the line a finished video ends
// its progress with.
void describeWrittenVideo(char* text, size_t size, long frames, int fps, long long bytes,
                          double seconds);

// Video frame i shows the instant first + i * 1000 / fps milliseconds. The number of those
// instants from ticks up to, not including, nextTicks: how often the frame read at ticks
// appears in a video of a flight whose frames came at irregular times.
// At speed other than 1 the flight's times are divided by it first.
long videoFramesBetween(uint32_t first, uint32_t ticks, uint32_t nextTicks, int fps,
                        double speed = 1);
