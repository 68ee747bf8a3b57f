// screenshot_key_test.cpp: F12 saves the frame under a new name each time, in the
// current folder, and never replaces a file that is already there.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>

#include "app/frame_loop.h"
#include "platform/platform.h"
#include "tests/gl_test_context.h"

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
    scriptedInput = {};
    scriptedInput.active = true;
    testing::internal::CaptureStdout();
    pollScreenshotKey(); // no press: nothing
    for (int press = 0; press < 3; press++) {
        scriptKeyTap(Key::F12);
        pollScreenshotKey();
    }
    std::string said = testing::internal::GetCapturedStdout();
    scriptedInput = {};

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
