// host_step_test.cpp: a run stepped by a host that owns the loop (host_stepped_run, as a page's
// animation-frame callback steps it) against the native loop: the same command line must end
// on the same camera with the same last frame, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Ending {
    int status = -1;
    std::string out, frame;
};

Ending runWith(const char* program, const std::string& args, const std::string& name) {
    const std::string base = testing::TempDir() + "cragfield-host-" + std::to_string(getpid());
    const std::string png = base + "-" + name + ".png", out = base + "-" + name + ".out";
    const std::string command = std::string("CRAGFIELD_NO_ERROR_BOXES=1 timeout 300 ") + program +
                                " " + args + " --screenshot " + png + " >" + out +
                                " 2>/dev/null </dev/null";
    const int raw = std::system(command.c_str());
    Ending ending{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(out), readFile(png)};
    std::remove(png.c_str());
    std::remove(out.c_str());
    return ending;
}

TEST(HostStep, AHostSteppingTheRunReachesTheFrameTheNativeLoopReaches) {
    const char* const lines[] = {
        "--headless --size 128x72 --autopilot --seed 7 --frames 60",
        "--headless --size 128x72 --replay " CRAGFIELD_SOURCE_DIR "/bench/flights/tour.flight "
        "--frames 45",
        "--headless --size 128x72 --frames 30 --frame-range 20-30 --time-of-day dusk",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const Ending native = runWith(CRAGFIELD_EXE, line, "native");
        const Ending hosted = runWith(CRAGFIELD_HOST_STEPPED_EXE, line, "hosted");
        ASSERT_EQ(native.status, 0);
        EXPECT_EQ(hosted.status, 0);
        EXPECT_EQ(hosted.out, native.out);
        ASSERT_GT(native.frame.size(), 1000u);
        EXPECT_TRUE(hosted.frame == native.frame) << "the last frames differ";
    }
}

} // namespace
