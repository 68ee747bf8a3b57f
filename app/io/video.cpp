// video.cpp: the pipe into ffmpeg and the progress line.
#include "app/io/video.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>
#endif

#ifdef _WIN32
#define popen _popen
#define pclose _pclose
static const char pathSeparator = ';', *const ffmpegName = "ffmpeg.exe", *const pipeMode = "wb";
#else
static const char pathSeparator = ':', *const ffmpegName = "ffmpeg";
extern char** environ;
#endif

static double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool findFfmpeg() {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(pathSeparator, start);
        if (end == std::string::npos) end = folders.size();
        std::string candidate = folders.substr(start, end - start);
        candidate = (candidate.empty() ? "." : candidate) + "/" + ffmpegName;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    std::fprintf(stderr, "cragfield: --video needs the ffmpeg program, which is not on the PATH "
                         "(on Debian: apt-get install ffmpeg)\n");
    return false;
}

// Single quotes keep any file name whole through the shell.
static std::string quoted(const std::string& text) {
#ifdef _WIN32
    return "\"" + text + "\"";
#else
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
#endif
}

static bool endsWith(const std::string& text, const char* end) {
    size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

#ifdef _WIN32
static std::FILE* startEncoder(const std::string& line, int*) {
    return popen(line.c_str(), pipeMode);
}

static bool finishEncoder(std::FILE* pipe, int) {
    return pclose(pipe) == 0;
}
#else
// The shell and ffmpeg run in a process group of their own: Ctrl+C at the terminal reaches
// only this program, which then ends the video after the frame in progress and closes the
// pipe, and ffmpeg finishes the file from whole frames.
static std::FILE* startEncoder(const std::string& line, int* process) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t defaults; // what this program ignores or catches, ffmpeg takes as usual
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    const char* argv[] = {"sh", "-c", line.c_str(), nullptr};
    pid_t pid;
    const int error = posix_spawn(&pid, "/bin/sh", &actions, &attributes,
                                  const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(ends[0]);
    if (error != 0) {
        close(ends[1]);
        errno = error;
        return nullptr;
    }
    *process = int(pid);
    std::FILE* pipe = fdopen(ends[1], "w");
    if (!pipe) {
        close(ends[1]);
        waitpid(pid, nullptr, 0);
    }
    return pipe;
}

// Ends ffmpeg's input and waits for it to finish the file.
static bool finishEncoder(std::FILE* pipe, int process) {
    std::fclose(pipe);
    int status;
    while (waitpid(pid_t(process), &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

bool openVideo(VideoOut& video, const std::string& path, int width, int height, int fps,
               long total) {
    video.path = path;
    video.width = width;
    video.height = height;
    video.total = total;
    // GL's rows come bottom first; yuv420p needs even sides, so an odd one gets a black edge.
    const char* codec = endsWith(path, ".webm")
                            ? "-c:v libvpx-vp9 -b:v 0 -crf 34 -row-mt 1 -deadline good -cpu-used 4"
                            : "-c:v libx264 -preset medium -crf 20 -movflags +faststart";
    char command[512];
    std::snprintf(command, sizeof command,
                  "ffmpeg -hide_banner -loglevel error -nostdin -y -f rawvideo -pix_fmt rgb24 "
                  "-s %dx%d -r %d -i - -vf %s %s -pix_fmt yuv420p ",
                  width, height, fps, quoted("vflip,pad=ceil(iw/2)*2:ceil(ih/2)*2").c_str(), codec);
    std::string line = command + quoted(path);
#ifdef SIGPIPE
    // ffmpeg dying must be a failed write here, not the end of this process.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    std::fflush(nullptr);
    video.pipe = startEncoder(line, &video.process);
    if (!video.pipe) {
        std::fprintf(stderr, "cragfield: --video: cannot start ffmpeg: %s\n", std::strerror(errno));
        return false;
    }
    video.progress = isatty(fileno(stderr)) != 0;
    video.started = video.shown = now();
    return true;
}

static void showProgress(VideoOut& video, bool final) {
    const double t = now();
    if (!final && t - video.shown < 0.25) return;
    video.shown = t;
    if (video.total > 0) {
        const double perFrame = (t - video.started) / double(video.written > 0 ? video.written : 1);
        const double left = perFrame * double(video.total - video.written);
        std::fprintf(stderr, "\rvideo: %ld of %ld frames, %.0f s left   ", video.written,
                     video.total, left > 0 ? left : 0);
    } else {
        std::fprintf(stderr, "\rvideo: %ld frames   ", video.written);
    }
    if (final) std::fputc('\n', stderr);
    std::fflush(stderr);
}

bool writeVideoFrame(VideoOut& video, const FrameCapture& frame, long copies) {
    const std::vector<unsigned char>& rgb = frame.rgb;
    for (long i = 0; i < copies; i++) {
        if (std::fwrite(rgb.data(), 1, rgb.size(), video.pipe) != rgb.size()) {
            if (video.progress) std::fputc('\n', stderr);
            std::fprintf(stderr, "cragfield: --video: ffmpeg stopped taking frames for %s: %s\n",
                         video.path.c_str(), std::strerror(errno));
            return false;
        }
        video.written++;
    }
    if (video.progress) showProgress(video, false);
    return true;
}

bool closeVideo(VideoOut& video) {
    if (!video.pipe) return true;
    if (video.progress) showProgress(video, true);
    const bool finished = finishEncoder(video.pipe, video.process);
    video.pipe = nullptr;
    if (!finished) {
        std::fprintf(stderr, "cragfield: --video: ffmpeg could not write %s\n", video.path.c_str());
        return false;
    }
    return true;
}

// Rounds a / b up, for b > 0.
static int64_t ceilDiv(int64_t a, int64_t b) {
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

long videoFramesBetween(uint32_t first, uint32_t ticks, uint32_t nextTicks, int fps, double speed) {
    // Offsets from the first frame, as the frame loop takes them: signed 32-bit differences.
    const int64_t from = int32_t(ticks - first), to = int32_t(nextTicks - first);
    if (speed != 1) {
        // Instant i is at i * 1000 / fps of the sped-up flight: offset / speed.
        const double scale = double(fps) / (1000 * speed);
        const double count = std::ceil(double(to) * scale) - std::ceil(double(from) * scale);
        return count > 0 ? long(count) : 0;
    }
    const int64_t count = ceilDiv(to * fps, 1000) - ceilDiv(from * fps, 1000);
    return count > 0 ? long(count) : 0;
}
