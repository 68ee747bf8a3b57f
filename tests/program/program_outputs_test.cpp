// program_outputs_test.cpp: what the program does to the files it writes and reads when
// things go wrong: a full disk, a device, a folder, a signal, a flight cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct RunResult {
    int status = -1;
    std::string out, err;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string tempPath(const std::string& name) {
    return testing::TempDir() + "cragfield-outputs-" + std::to_string(getpid()) + "-" + name;
}

// The program through the shell; stdout may be redirected by the caller ("> FILE").
RunResult run(const std::string& args, const std::string& stdoutTo = "") {
    std::string out = tempPath("stdout"), err = tempPath("stderr");
    std::string command = "CRAGFIELD_NO_ERROR_BOXES=1 timeout 120 " CRAGFIELD_EXE " " + args +
                          " >" + (stdoutTo.empty() ? out : stdoutTo) + " 2>" + err + " </dev/null";
    std::remove(out.c_str());
    const int raw = std::system(command.c_str());
    RunResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = readFile(out);
    result.err = readFile(err);
    return result;
}

// Every name in a folder (but . and ..), sorted, one a line: what a run left there.
std::string listing(const std::string& folder) {
    std::string names = tempPath("listing");
    std::system(("ls -A1 " + folder + " >" + names + " 2>&1").c_str());
    return readFile(names);
}

// A 64 KiB tmpfs of its own, holding a node for the "full" device (every write fails with
// ENOSPC), so that no file or device of the machine is ever at stake.
class SmallDisk : public testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs and mknod need root";
        folder = tempPath("disk");
        ASSERT_EQ(std::system(("rm -rf " + folder + " && mkdir -p " + folder).c_str()), 0);
        ASSERT_EQ(mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k"), 0)
            << std::strerror(errno);
        mounted = true;
        full = folder + "/full";
        ASSERT_EQ(mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0) << std::strerror(errno);
    }
    void TearDown() override {
        if (mounted) umount(folder.c_str());
    }
    // Whether the node is still the full device.
    bool fullIsIntact() const {
        struct stat s;
        return stat(full.c_str(), &s) == 0 && S_ISCHR(s.st_mode) && s.st_rdev == makedev(1, 7);
    }
    // Takes the disk's free space, leaving less than a small PNG needs.
    void fillDisk() {
        std::ofstream(folder + "/filler", std::ios::binary) << std::string(60 * 1024, 'x');
    }

    std::string folder, full;
    bool mounted = false;
};

TEST_F(SmallDisk, AFailedWriteLeavesWhatWasThereAndSaysWhy) {
    const std::string run1 = "--headless --size 160x90 --frames 2";
    const std::string bench = "--headless --size 32x18 --benchmark --frames 2";
    struct Case {
        const char* name;
        std::string args;     // FULL and DISK stand for the device node and the folder
        const char* existing; // a file of the user's put there first, or null
        bool diskFull;        // the disk filled first
        const char* says;     // on standard error
    } cases[] = {
        {"screenshot on the device", run1 + " --screenshot FULL", nullptr, false,
         "cannot write FULL: No space left on device"},
        {"json on the device", bench + " --benchmark-json FULL", nullptr, false,
         "cannot write FULL: No space left on device"},
        {"screenshot over a file", run1 + " --screenshot DISK/shot.png", "shot.png", true,
         "cannot write DISK/shot.png: No space left on device"},
        {"new screenshot", run1 + " --screenshot DISK/new.png", nullptr, true,
         "cannot write DISK/new.png: No space left on device"},
        {"record into the device", run1 + " --record FULL", nullptr, false,
         "--record: cannot write into FULL: Not a directory"},
        {"record on a full disk", run1 + " --record DISK/frames", nullptr, true,
         "cannot write DISK/frames/frame-000001.png: No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(std::system(("find " + folder + " -mindepth 1 ! -name full -delete").c_str()), 0);
        if (c.existing) std::ofstream(folder + "/" + c.existing) << "the user's own";
        if (c.diskFull) fillDisk();
        const std::string before = listing(folder);
        auto expand = [&](std::string text) {
            for (size_t at; (at = text.find("FULL")) != std::string::npos;)
                text.replace(at, 4, full);
            for (size_t at; (at = text.find("DISK")) != std::string::npos;)
                text.replace(at, 4, folder);
            return text;
        };
        RunResult r = run(expand(c.args));
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(expand(c.says)), std::string::npos) << r.err;
        EXPECT_TRUE(fullIsIntact()) << "the device node was removed or replaced";
        if (c.existing) {
            EXPECT_EQ(readFile(folder + "/" + c.existing), "the user's own");
        }
        // Nothing left behind, nothing removed; a recording leaves the folder it made.
        std::string after = listing(folder);
        if (std::string(c.name) == "record on a full disk") after.erase(after.find("frames\n"), 7);
        EXPECT_EQ(after, before);
    }
}

TEST_F(SmallDisk, RecordsProbeWithAFileOfTheirOwn) {
    // A file of the user's under the name the old probe took is neither emptied nor removed.
    const std::string frames = folder + "/frames", mine = frames + "/.cragfield-write-test";
    ASSERT_EQ(mkdir(frames.c_str(), 0755), 0);
    std::ofstream(mine) << "the user's own";
    RunResult r = run("--headless --size 32x18 --frames 1 --record " + frames);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(mine), "the user's own");
    EXPECT_EQ(listing(frames), ".cragfield-write-test\nframe-000001.png\n");
}

// Whether a file ends with a PNG's last chunk: written whole.
bool wholePng(const std::string& path) {
    const std::string png = readFile(path);
    return png.size() > 20 && png.compare(1, 3, "PNG") == 0 &&
           png.compare(png.size() - 8, 4, "IEND") == 0;
}

TEST_F(SmallDisk, ARecordingCutShortSaysWhyAndWhatItHolds) {
    struct Case {
        const char* name;
        bool folderFirst; // the folder made before the disk turns read-only
        bool readOnly;
        const char* says; // after "cragfield: --record: ", DISK for the folder
    } cases[] = {
        {"new folder on a read-only disk", false, true,
         "cannot write into DISK/frames: Read-only file system\n"},
        {"folder on a read-only disk", true, true,
         "cannot write into DISK/frames: Read-only file system\n"},
        // 64 KiB hold a few frames of 160x90, not a hundred.
        {"disk full after some frames", false, false,
         "cannot write DISK/frames/frame-0000NN.png: No space left on device; the recording "
         "stops there: DISK/frames holds frames 1 to N\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT, "size=64k"), 0);
        ASSERT_EQ(std::system(("find " + folder + " -mindepth 1 ! -name full -delete").c_str()), 0);
        const std::string frames = folder + "/frames";
        if (c.folderFirst) {
            ASSERT_EQ(mkdir(frames.c_str(), 0755), 0);
        }
        if (c.readOnly) {
            ASSERT_EQ(mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"),
                      0)
                << std::strerror(errno);
        }
        RunResult r = run(
            "--headless --size 160x90 --autopilot --frame-ms 40 --frames 100 --record " + frames);
        EXPECT_EQ(r.status, 1) << r.err;
        // The frames there are the ones the message names, each whole, and nothing else.
        long saved = 0;
        std::string expected;
        for (char name[32];; saved++) {
            std::snprintf(name, sizeof name, "frame-%06ld.png", saved + 1);
            if (!wholePng(frames + "/" + name)) break;
            expected += name + std::string("\n");
        }
        if (!c.readOnly) {
            EXPECT_GT(saved, 0);
            EXPECT_LT(saved, 100);
            EXPECT_EQ(listing(frames), expected) << "a half-written or temporary file is left";
        }
        std::string says = "cragfield: --record: " + std::string(c.says);
        for (size_t at; (at = says.find("DISK")) != std::string::npos;) says.replace(at, 4, folder);
        char next[8];
        std::snprintf(next, sizeof next, "%02ld", (saved + 1) % 100);
        if (size_t at = says.find("NN"); at != std::string::npos) says.replace(at, 2, next);
        if (size_t at = says.find("to N\n"); at != std::string::npos)
            says.replace(at + 3, 1, std::to_string(saved));
        EXPECT_EQ(r.err, says);
    }
}

TEST_F(SmallDisk, StandardOutputIsAnOutputLikeAnyOther) {
    const char* const runs[] = {"--version", "--help",
                                "--headless --size 32x18 --benchmark --frames 2"};
    for (const char* args : runs) {
        RunResult r = run(args, full);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_NE(r.err.find("cragfield: write error: standard output: No space left on device"),
                  std::string::npos)
            << args << ": " << r.err;
    }
}

TEST(Outputs, BadPathsAreRefusedBeforeTheFirstFrame) {
    // With --benchmark, a frame run shows as its report on standard output.
    const std::string bench = "--headless --size 32x18 --benchmark --frames 3";
    // A folder under a picture's name: the name is right, the path is no file.
    const std::string folder = testing::TempDir() + "cragfield-outputs-folder.png";
    std::system(("mkdir -p " + folder).c_str());
    struct Case {
        std::string args;
        std::string says;
    } cases[] = {
        {bench + " --benchmark-json /nonexistent/b.json",
         "--benchmark-json: cannot write /nonexistent/b.json: No such file or directory"},
        {bench + " --screenshot " + folder,
         "--screenshot: cannot write " + folder + ": Is a directory"},
        {bench + " --screenshot /etc/passwd/a.png",
         "--screenshot: cannot write /etc/passwd/a.png: Not a directory"},
        {bench + " --video /nonexistent/v.mp4",
         "--video: cannot write /nonexistent/v.mp4: No such file or directory"},
    };
    for (const Case& c : cases) {
        RunResult r = run(c.args);
        EXPECT_EQ(r.status, 1) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.args << ": frames were run";
    }
}

TEST(Outputs, StreamsNamedByTheSystemAreWrittenInPlace) {
    // /dev/stdout leads to the file standard output was sent to: the PNG lands there.
    const std::string shot = tempPath("stdout.png");
    RunResult r = run("--headless --size 32x18 --frames 1 --screenshot /dev/stdout", shot);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(shot).compare(1, 3, "PNG"), 0);
}

// Frame count of a video, as ffprobe decodes it; -1 when it cannot be read. A file cut short
// ends in a fragment whose data is missing: ffprobe names it on its way to the count, the
// last line.
long videoFrames(const std::string& path) {
    std::string out = tempPath("ffprobe");
    std::system(("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                 "stream=nb_read_frames -of default=nw=1:nk=1 " +
                 path + " >" + out + " 2>&1")
                    .c_str());
    std::string text = readFile(out);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    text = text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    return text.empty() || !std::isdigit(uint8_t(text[0])) ? -1 : std::atol(text.c_str());
}

// The process id of an ffmpeg writing path, or 0.
pid_t ffmpegWriting(const std::string& path) {
    const std::string out = tempPath("pgrep");
    std::system(("pgrep -f -x '.*ffmpeg .*" + path + "' >" + out + " 2>/dev/null").c_str());
    return pid_t(std::atol(readFile(out).c_str()));
}

// A video run in the background, its standard error in a file of its own.
pid_t startVideo(const std::string& video, const std::string& err,
                 const std::vector<std::string>& args) {
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        setenv("CRAGFIELD_NO_ERROR_BOXES", "1", 1);
        std::vector<const char*> argv{CRAGFIELD_EXE};
        for (const std::string& a : args) argv.push_back(a.c_str());
        argv.push_back("--video");
        argv.push_back(video.c_str());
        argv.push_back(nullptr);
        execv(CRAGFIELD_EXE, const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    return child;
}

// "... the file holds N frames (T s) and plays up to there": N, or -1.
long framesSaid(const std::string& said) {
    const size_t at = said.find("the file holds ");
    return at == std::string::npos ? -1 : std::atol(said.c_str() + at + 15);
}

TEST_F(SmallDisk, AVideoCutShortByAFullDiskPlaysUpToWhereItStopped) {
    const std::string video = folder + "/v.mp4", err = tempPath("full-video-stderr");
    const pid_t child = startVideo(
        video, err, {"--headless", "--size", "160x90", "--autopilot", "--frames", "3000"});
    int raw;
    ASSERT_EQ(waitpid(child, &raw, 0), child);
    const std::string said = readFile(err);
    ASSERT_TRUE(WIFEXITED(raw)) << said;
    EXPECT_EQ(WEXITSTATUS(raw), 1) << said;
    // The program's own words, first and alone: none of ffmpeg's lines.
    EXPECT_EQ(said.rfind("cragfield: --video: No space left on device: ffmpeg stopped writing " +
                             video + " after ",
                         0),
              0u)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    const long frames = framesSaid(said);
    EXPECT_GT(frames, 0) << said;
    EXPECT_EQ(videoFrames(video), frames) << said;
}

TEST(Video, AVideoWhoseFfmpegIsKilledPlaysUpToWhereItStopped) {
    const std::string video = tempPath("killed.mp4"), err = tempPath("killed-stderr");
    std::remove(video.c_str());
    const pid_t child =
        startVideo(video, err, {"--headless", "--size", "96x54", "--frames", "100000"});
    // Two seconds of video in the file: two whole fragments.
    for (int i = 0; i < 300 && videoFrames(video) < 60; i++) usleep(100000);
    const pid_t ffmpeg = ffmpegWriting(video);
    ASSERT_GT(ffmpeg, 0);
    kill(ffmpeg, SIGKILL);
    int raw;
    ASSERT_EQ(waitpid(child, &raw, 0), child);
    const std::string said = readFile(err);
    ASSERT_TRUE(WIFEXITED(raw)) << said;
    EXPECT_EQ(WEXITSTATUS(raw), 1) << said;
    EXPECT_EQ(said.rfind("cragfield: --video: ffmpeg was ended by signal 9 (Killed): ffmpeg "
                         "stopped writing " +
                             video + " after ",
                         0),
              0u)
        << said;
    const long frames = framesSaid(said);
    EXPECT_GE(frames, 60) << said;
    EXPECT_EQ(videoFrames(video), frames) << said;
}

TEST(Video, ASignalEndsTheVideoAfterAWholeFrame) {
    struct Case {
        const char* file;
        int signal;
        bool group; // to the whole process group, as a terminal's Ctrl+C is sent
        int status;
        bool twice;       // a second signal right after the first, as an impatient user sends it
        const char* size; // large enough that ffmpeg is still finishing when the second comes
    } cases[] = {
        {"int.mp4", SIGINT, false, 130, false, "96x54"},
        {"term.webm", SIGTERM, false, 143, false, "96x54"},
        {"group.mp4", SIGINT, true, 130, false, "96x54"},
        {"twice.mp4", SIGINT, false, 130, true, "640x360"},
        {"twice-group.mp4", SIGINT, true, 130, true, "640x360"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string video = tempPath(c.file), err = tempPath("video-stderr");
        std::remove(video.c_str());
        const pid_t child =
            startVideo(video, err, {"--headless", "--size", c.size, "--frames", "100000"});
        // Once ffmpeg has written part of the file, frames are flowing.
        struct stat s;
        for (int i = 0; i < 600 && (stat(video.c_str(), &s) != 0 || s.st_size == 0); i++)
            usleep(50000);
        kill(c.group ? -child : child, c.signal);
        // A tenth of a second later: after the first has been taken, not merged with it.
        if (c.twice) {
            usleep(100000);
            kill(c.group ? -child : child, c.signal);
        }
        int raw;
        ASSERT_EQ(waitpid(child, &raw, 0), child);
        // ffmpeg has finished too: nothing still writes the file once the program has ended.
        EXPECT_EQ(ffmpegWriting(video), 0) << "ffmpeg runs on";
        const std::string said = readFile(err);
        ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << WTERMSIG(raw) << "\n" << said;
        EXPECT_EQ(WEXITSTATUS(raw), c.status) << said;
        long frames = -1;
        const std::string tail = " frames; " + video + " holds them\n";
        const size_t at = said.find("cragfield: stopped after ");
        ASSERT_NE(at, std::string::npos) << said;
        ASSERT_NE(said.find(tail, at), std::string::npos) << said;
        frames = std::atol(said.c_str() + at + 25);
        EXPECT_GT(frames, 0);
        // The file is whole: every frame it was said to hold decodes.
        EXPECT_EQ(videoFrames(video), frames) << said;
    }
}

// A scheduler's kill or a shell's `kill -- -PGID` of the job reaches ffmpeg as well as the
// program: ffmpeg then ends with status 255, and the run must name the signal, not ffmpeg.
TEST(Video, ASignalThatReachesFfmpegTooIsNamedAsTheCause) {
    struct Case {
        const char* file;
        int signal;
        const char* name;
    } cases[] = {
        {"both-term.mp4", SIGTERM, "signal 15 (Terminated)"},
        {"both-int.mp4", SIGINT, "signal 2 (Interrupt)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string video = tempPath(c.file), err = tempPath("both-stderr");
        std::remove(video.c_str());
        const pid_t child =
            startVideo(video, err, {"--headless", "--size", "96x54", "--frames", "100000"});
        struct stat s;
        for (int i = 0; i < 600 && (stat(video.c_str(), &s) != 0 || s.st_size == 0); i++)
            usleep(50000);
        const pid_t ffmpeg = ffmpegWriting(video);
        ASSERT_GT(ffmpeg, 0);
        kill(child, c.signal);
        kill(ffmpeg, c.signal);
        int raw;
        ASSERT_EQ(waitpid(child, &raw, 0), child);
        const std::string said = readFile(err);
        ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << WTERMSIG(raw) << "\n" << said;
        EXPECT_EQ(WEXITSTATUS(raw), 128 + c.signal) << said;
        EXPECT_EQ(said.rfind(std::string("cragfield: --video: stopped by ") + c.name +
                                 ", which reached ffmpeg too: ffmpeg stopped writing " + video +
                                 " after ",
                             0),
                  0u)
            << said;
        EXPECT_EQ(said.find("ffmpeg ended with status"), std::string::npos) << said;
        // What the file was said to hold is there.
        const long frames = framesSaid(said);
        EXPECT_EQ(videoFrames(video), frames) << said;
    }
}

const std::string tourFlight = CRAGFIELD_SOURCE_DIR "/bench/flights/tour.flight";

// The "--camera ..." that a replay prints where it ends.
std::string endCamera(const RunResult& r) {
    size_t at = r.out.find("Camera at the end: ");
    return at == std::string::npos ? "" : r.out.substr(at, r.out.find('\n', at) - at);
}

TEST(Flight, AFlightCutShortReplaysItsWholeFrames) {
    // The tour's first lines up to a frame's middle: its frames before that one are whole.
    const std::string text = readFile(tourFlight);
    ASSERT_FALSE(text.empty());
    size_t frame30 = 0;
    for (int f = 0; f < 31; f++) frame30 = text.find("\nf ", frame30 + 1);
    const size_t step = text.find("\ns ", frame30 + 1); // the 31st frame's first step
    ASSERT_NE(step, std::string::npos);
    const long stepLine = long(std::count(text.begin(), text.begin() + long(step), '\n')) + 2;
    const std::string noEnd = ": the flight ends without its end line";
    struct Case {
        const char* name;
        std::string text;
        std::string where; // the line where it ends, and how
    } cases[] = {
        // The 31st frame lacks steps: 30 whole frames.
        {"cut mid-line", text.substr(0, step + 4),
         std::to_string(stepLine) + ": the last line is cut short"},
        {"cut at a line", text.substr(0, step + 1), std::to_string(stepLine) + noEnd},
        // Cut just before the 31st frame's line: its 30 predecessors are all there is.
        {"no end line", text.substr(0, frame30 + 1), std::to_string(stepLine - 1) + noEnd},
    };
    RunResult whole = run("--headless --size 32x18 --replay " + tourFlight + " --frames 30");
    ASSERT_EQ(whole.status, 0) << whole.err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = tempPath("cut.flight");
        std::ofstream(file, std::ios::binary) << c.text;
        RunResult r = run("--headless --size 32x18 --replay " + file);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "cragfield: warning: " + file + ":" + c.where +
                             "; replaying its 30 whole frames\n");
        EXPECT_EQ(endCamera(r), endCamera(whole));
    }
}

TEST(Flight, EveryFileThatCannotBeReadIsRefusedWithStatusTwo) {
    const std::string folder = testing::TempDir();
    const std::string name = folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    struct Case {
        std::string args, says;
    } cases[] = {
        {"--headless --replay " + name, name + ": cannot read: Is a directory"},
        {"--headless --benchmark " + name, name + ": cannot read: Is a directory"},
        {"--headless --replay /dev/zero", "/dev/zero:1: a NUL byte: not a text file"},
        {"--headless --replay /etc/passwd/x", "/etc/passwd/x: cannot read: Not a directory"},
    };
    for (const Case& c : cases) {
        RunResult r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
        EXPECT_EQ(r.err, "cragfield: " + c.says + "\n") << c.args;
    }
}

} // namespace

namespace {

// The inode of a file, or 0: a frame drawn again is a new file under the old name.
ino_t inodeOf(const std::string& path) {
    struct stat s;
    return stat(path.c_str(), &s) == 0 ? s.st_ino : 0;
}

} // namespace

// A render farm's task: any range of a flight, started mid-flight, draws the very frames a run
// of the whole flight draws; run again, it draws only what its folder lacks.
TEST(FrameRange, EveryFrameIsTheSameWhicheverRangeDrewItAndNoneIsDrawnTwice) {
    const std::string tour = CRAGFIELD_SOURCE_DIR "/bench/flights/tour.flight";
    const struct {
        const char* name;
        std::string flight;
        bool resumes; // a benchmark measures every frame of its range, drawn or not before
    } kinds[] = {
        {"autopilot", "--autopilot --seed 7 --frame-ms 40 --frames 30", true},
        {"replay", "--replay " + tour + " --frames 30", true},
        {"benchmark path", "--benchmark --frames 30", false},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string folder = tempPath("range");
        ASSERT_EQ(std::system(("rm -rf " + folder).c_str()), 0);
        const std::string common = "--headless --size 48x27 " + kind.flight;
        RunResult whole = run(common + " --record " + folder + "/whole");
        ASSERT_EQ(whole.status, 0) << whole.err;
        RunResult part = run(common + " --frame-range 17-22 --record " + folder + "/part");
        ASSERT_EQ(part.status, 0) << part.err;
        EXPECT_EQ(listing(folder + "/part"), "frame-000017.png\nframe-000018.png\n"
                                             "frame-000019.png\nframe-000020.png\n"
                                             "frame-000021.png\nframe-000022.png\n");
        for (int n = 17; n <= 22; n++) {
            const std::string name = "/frame-0000" + std::to_string(n) + ".png";
            EXPECT_FALSE(readFile(folder + "/part" + name).empty()) << name;
            EXPECT_TRUE(readFile(folder + "/part" + name) == readFile(folder + "/whole" + name))
                << name << " differs from the whole flight's";
        }
        if (kind.resumes) {
            // A task killed after some frames runs again, to the flight's end: the missing frame
            // is drawn, the others are left as they are.
            const std::string missing = folder + "/part/frame-000020.png";
            const std::string kept = folder + "/part/frame-000019.png";
            const ino_t keptBefore = inodeOf(kept);
            std::remove(missing.c_str());
            RunResult again = run(common + " --frame-range 17- --record " + folder + "/part");
            ASSERT_EQ(again.status, 0) << again.err;
            EXPECT_EQ(inodeOf(kept), keptBefore) << "a frame the folder held was drawn again";
            EXPECT_TRUE(readFile(missing) == readFile(folder + "/whole/frame-000020.png"));
            EXPECT_TRUE(readFile(folder + "/part/frame-000030.png") ==
                        readFile(folder + "/whole/frame-000030.png"));
        }
        std::system(("rm -rf " + folder).c_str());
    }
}

TEST(FrameRange, AVideoChunkTakesItsNameOnlyWholeAndARangePastTheFlightIsRefused) {
    const std::string folder = tempPath("chunks");
    ASSERT_EQ(std::system(("rm -rf " + folder + " && mkdir -p " + folder).c_str()), 0);
    const std::string chunk = folder + "/chunk-000001.mp4";
    const std::string common = "--headless --size 48x28 --autopilot --seed 7 --frames 20 ";
    RunResult first = run(common + "--frame-range 11-20 --video " + chunk);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(listing(folder), "chunk-000001.mp4\n") << "no partial file is left beside it";
    const std::string bytes = readFile(chunk);
    RunResult again = run(common + "--frame-range 11-20 --video " + chunk);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("is complete: nothing to draw"), std::string::npos) << again.out;
    EXPECT_TRUE(readFile(chunk) == bytes);

    RunResult past = run(common + "--frame-range 21-30 --video " + folder + "/never.mp4");
    EXPECT_EQ(past.status, 2);
    EXPECT_NE(past.err.find("--frame-range starts at frame 21, after the flight's last frame, 20"),
              std::string::npos)
        << past.err;
    std::system(("rm -rf " + folder).c_str());
}
