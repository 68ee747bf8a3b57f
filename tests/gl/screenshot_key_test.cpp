// screenshot_key_test.cpp: saved frames: F12 saves under a new name each time, in the current
// folder, never replacing a file; and a saved PNG is the right way up.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>

#include "app/run.h"
#include "platform/platform.h"
#include "tests/gl/gl_test_context.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace fs = std::filesystem;

static std::string stampedName(std::time_t t) {
    char name[64];
    std::strftime(name, sizeof name, "cragfield-%Y%m%d-%H%M%S.png", std::localtime(&t));
    return name;
}

TEST(ScreenshotKey, EachPressWritesANewFileAndNoneIsReplaced) {
    fs::path folder = fs::path(testing::TempDir()) / ("f12-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    fs::path previous = fs::current_path();
    fs::current_path(folder);

    // Files that already carry the names of this second and the next two.
    std::time_t now = std::time(nullptr);
    for (int s = 0; s < 3; s++) std::ofstream(stampedName(now + s)) << "keep me";

    drawFrameFrom({0, 40, 0}, 0, -30);
    testing::internal::CaptureStdout();
    const FrameCapture& frame = readBackFrame(glTestApp().views[0]);
    for (int press = 0; press < 3; press++) {
        std::string problem;
        EXPECT_TRUE(saveFramePngUnderNewName(frame, "", &problem)) << problem;
    }
    std::string said = testing::internal::GetCapturedStdout();

    std::set<std::string> saved;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes == "keep me") continue;
        EXPECT_EQ(bytes.compare(1, 3, "PNG"), 0) << entry.path();
        saved.insert(entry.path().filename().string());
        EXPECT_NE(said.find("Saved " + entry.path().filename().string()), std::string::npos)
            << said;
    }
    EXPECT_EQ(saved.size(), 3u) << "one new file per press, the old ones kept";

    fs::current_path(previous);
    fs::remove_all(folder);
}

// A frame with sky at the top and ground at the bottom: the file's first row must be the
// window's top row, which GL reads back last.
TEST(SavedFrame, IsTheRightWayUp) {
    drawFrameFrom({0, 40, 0}, 0, -30);
    const std::vector<unsigned char> window = readColours(); // bottom row first, RGBA
    const fs::path file =
        fs::path(testing::TempDir()) / ("upright-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(saveFrameImage(readBackFrame(glTestApp().views[0]), file.c_str(), nullptr));

    int width = 0, height = 0, channels = 0;
    unsigned char* png = stbi_load(file.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(png, nullptr);
    ASSERT_EQ(width, glTestWidth);
    ASSERT_EQ(height, glTestHeight);
    auto windowPixel = [&](int x, int rowFromTop, int c) {
        return window[(size_t(glTestHeight - 1 - rowFromTop) * glTestWidth + x) * 4 + c];
    };
    int mismatches = 0;
    for (int row = 0; row < height; row++)
        for (int x = 0; x < width; x++)
            for (int c = 0; c < 3; c++)
                mismatches += png[(size_t(row) * width + x) * 3 + c] != windowPixel(x, row, c);
    EXPECT_EQ(mismatches, 0);
    // The check above only means something if the frame is not symmetric top to bottom: sky
    // (blue above red) in the file's first row, ground (red above blue) in its last.
    EXPECT_GT(png[2], png[0]) << "top row is sky";
    const unsigned char* bottom = png + size_t(height - 1) * width * 3;
    EXPECT_GT(bottom[0], bottom[2]) << "bottom row is ground";
    stbi_image_free(png);
    fs::remove(file);
}
