// video_summary_test.cpp: the line a finished video ends its progress with: frames, length at
// the video's rate, size in the unit that reads best, and the time taken.
#include <gtest/gtest.h>

#include <string>

#include "app/io/video.h"

namespace {

TEST(VideoSummary, SaysFramesLengthSizeAndTimeTaken) {
    const struct {
        long frames;
        int fps;
        long long bytes;
        double seconds;
        const char* says;
    } cases[] = {
        {300, 30, 2'412'345, 14.24, "300 frames, 10.0 s at 30 FPS, 2.4 MB, written in 14.2 s"},
        {1, 30, 812, 0.5, "1 frame, 0.0 s at 30 FPS, 812 bytes, written in 0.5 s"},
        {90, 60, 45'600, 3.0, "90 frames, 1.5 s at 60 FPS, 46 kB, written in 3.0 s"},
    };
    for (const auto& c : cases) {
        char text[160];
        describeWrittenVideo(text, sizeof text, c.frames, c.fps, c.bytes, c.seconds);
        EXPECT_EQ(std::string(text), c.says);
    }
}

} // namespace
