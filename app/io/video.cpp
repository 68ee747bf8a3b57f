// video.cpp: the pipe into ffmpeg, the progress line and the account of what the file holds.
#include "app/io/video.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "app/io/stop_signals.h"
#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>
#endif

#ifdef _WIN32
#define popen _popen
#define pclose _pclose
static const char pathSeparator = ';', *const ffmpegName = "ffmpeg.exe", *const pipeMode = "wb";
static const char *const runPrefix = "", *const noOutput = "NUL";
#else
static const char pathSeparator = ':', *const ffmpegName = "ffmpeg";
// exec: the shell becomes ffmpeg, so that its status and a signal that ended it are ffmpeg's.
static const char *const runPrefix = "exec ", *const noOutput = "/dev/null";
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
static std::string shellQuoted(const std::string& text) {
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

// Ends ffmpeg's input and waits for it to finish the file; what went wrong in *how.
static bool finishEncoder(std::FILE* pipe, int, std::string* how) {
    const int status = pclose(pipe);
    if (status != 0) *how = "ffmpeg ended with status " + std::to_string(status);
    return status == 0;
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

// Ends ffmpeg's input and waits for it to finish the file; what went wrong in *how. Stop
// signals that arrive meanwhile are caught and change nothing: the file is finished first.
static bool finishEncoder(std::FILE* pipe, int process, std::string* how) {
    std::fclose(pipe);
    int status;
    while (waitpid(pid_t(process), &status, 0) < 0) {
        if (errno == EINTR) continue;
        *how = std::string("cannot wait for ffmpeg: ") + std::strerror(errno);
        return false;
    }
    if (WIFSIGNALED(status))
        *how = "ffmpeg was ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    else if (WEXITSTATUS(status) != 0)
        *how = "ffmpeg ended with status " + std::to_string(WEXITSTATUS(status));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

bool openVideo(VideoOut& video, const std::string& path, int width, int height, int fps,
               long total) {
    video.path = path;
    video.width = width;
    video.height = height;
    video.fps = fps;
    video.total = total;
    // GL's rows come bottom first; yuv420p needs even sides, so an odd one gets a black edge.
    const char* codec = endsWith(path, ".webm")
                            ? "-c:v libvpx-vp9 -b:v 0 -crf 34 -row-mt 1 -deadline good -cpu-used 4"
                            // In fragments of at most a second, each with its own index: a
                            // file cut short by anything plays up to its last whole fragment,
                            // each written out at once rather than held in a buffer.
                            : "-c:v libx264 -preset medium -crf 20 "
                              "-movflags +frag_keyframe+empty_moov+default_base_moof "
                              "-frag_duration 1000000 -flush_packets 1";
    char command[640];
    std::snprintf(command, sizeof command,
                  "%sffmpeg -hide_banner -nostats -loglevel error -nostdin -y -f rawvideo "
                  "-pix_fmt rgb24 -s %dx%d -r %d -i - -vf %s %s -pix_fmt yuv420p ",
                  runPrefix, width, height, fps,
                  shellQuoted("vflip,pad=ceil(iw/2)*2:ceil(ih/2)*2").c_str(), codec);
    // ffmpeg's own words go to a file of ours, shown only when it fails, after the program's.
    std::error_code ec;
    video.log = (std::filesystem::temp_directory_path(ec) /
                 ("cragfield-ffmpeg-" + std::to_string(long(getpid())) + ".log"))
                    .string();
    std::string line = command + shellQuoted(path) + (ec ? "" : " 2>" + shellQuoted(video.log));
    if (ec) video.log.clear();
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
    video.estimate = ProgressEstimate{};
    return true;
}

static void showProgress(VideoOut& video) {
    const double t = now();
    noteProgress(video.estimate, t, video.written);
    if (t - video.shown < 0.25) return;
    video.shown = t;
    const double left = video.total > 0 ? secondsLeft(video.estimate, video.total) : -1;
    if (video.total > 0 && left >= 0)
        std::fprintf(stderr, "\rvideo: %ld of %ld frames, %.0f s left   ", video.written,
                     video.total, left);
    else if (video.total > 0)
        std::fprintf(stderr, "\rvideo: %ld of %ld frames   ", video.written, video.total);
    else
        std::fprintf(stderr, "\rvideo: %ld frames   ", video.written);
    std::fflush(stderr);
}

void describeWrittenVideo(char* text, size_t size, long frames, int fps, long long bytes,
                          double seconds) {
    const double length = fps > 0 ? double(frames) / fps : 0;
    char amount[32];
    if (bytes >= 1000 * 1000)
        std::snprintf(amount, sizeof amount, "%.1f MB", double(bytes) / 1e6);
    else if (bytes >= 1000)
        std::snprintf(amount, sizeof amount, "%.0f kB", double(bytes) / 1e3);
    else
        std::snprintf(amount, sizeof amount, "%lld bytes", bytes);
    std::snprintf(text, size, "%ld frame%s, %.1f s at %d FPS, %s, written in %.1f s", frames,
                  frames == 1 ? "" : "s", length, fps, amount, seconds);
}

// Frames the file holds, as ffprobe decodes them; -1 when it cannot tell.
static long framesInFile(const std::string& path) {
    const std::string line = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                             "stream=nb_read_frames -of default=nw=1:nk=1 " +
                             shellQuoted(path) + " 2>" + noOutput;
    std::FILE* probe = popen(line.c_str(), "r");
    if (!probe) return -1;
    char text[64] = {};
    const bool read = std::fgets(text, sizeof text, probe) != nullptr;
    pclose(probe);
    char* end = text;
    const long frames = read ? std::strtol(text, &end, 10) : -1;
    return end != text ? frames : -1;
}

// Why ffmpeg stopped, from its own messages: the system's reason where it names one (a full
// disk, a read-only one), else its last line.
static std::string ffmpegReason(const std::string& log, const std::string& how) {
    std::ifstream in(log, std::ios::binary);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int code : {ENOSPC, EROFS, EFBIG, EIO, EACCES
#ifdef EDQUOT
                     ,
                     EDQUOT
#endif
         }) {
        const char* reason = std::strerror(code);
        if (said.find(reason) != std::string::npos) return reason;
    }
    if (!how.empty()) return how;
    size_t end = said.find_last_not_of("\r\n");
    if (end == std::string::npos) return "ffmpeg failed";
    const size_t start = said.rfind('\n', end);
    return "ffmpeg said: " + said.substr(start == std::string::npos ? 0 : start + 1,
                                         end - (start == std::string::npos ? 0 : start + 1) + 1);
}

bool writeVideoFrame(VideoOut& video, const FrameCapture& frame, long copies) {
    const std::vector<unsigned char>& rgb = frame.rgb;
    for (long i = 0; i < copies; i++) {
        if (std::fwrite(rgb.data(), 1, rgb.size(), video.pipe) != rgb.size()) {
            video.failed = true; // closeVideo says why, once ffmpeg has ended
            return false;
        }
        video.written++;
    }
    if (video.progress) showProgress(video);
    return true;
}

bool closeVideo(VideoOut& video) {
    if (!video.pipe) return true;
    std::string how;
    const bool finished = finishEncoder(video.pipe, video.process, &how) && !video.failed;
    video.pipe = nullptr;
    if (video.progress) std::fputc('\r', stderr);
    if (finished) {
        if (!video.log.empty()) std::remove(video.log.c_str());
        if (!video.progress) return true;
        struct stat file;
        const long long bytes = stat(video.path.c_str(), &file) == 0 ? file.st_size : 0;
        char text[160];
        describeWrittenVideo(text, sizeof text, video.written, video.fps, bytes,
                             now() - video.started);
        std::fprintf(stderr, "video: %s: %s   \n", video.path.c_str(), text);
        return true;
    }
    // A signal that stopped this program too (a scheduler's kill reaches every process of the
    // job) ended ffmpeg: its status 255 is the signal's doing, not a fault of ffmpeg's.
    std::string reason;
    if (const int signal = stopSignal())
        reason = "stopped by signal " + std::to_string(signal) +
                 (signal == SIGINT ? " (Interrupt)" : " (Terminated)") +
                 ", which reached ffmpeg too";
    else
        reason = ffmpegReason(video.log, how);
    const long frames = framesInFile(video.path);
    char holds[96];
    if (frames > 0)
        std::snprintf(holds, sizeof holds,
                      "the file holds %ld frames (%.1f s) and plays up to there", frames,
                      double(frames) / video.fps);
    else if (frames == 0)
        std::snprintf(holds, sizeof holds, "the file holds no frames");
    else
        std::snprintf(holds, sizeof holds, "ffprobe cannot tell how many frames the file holds");
    std::fprintf(stderr,
                 "%scragfield: --video: %s: ffmpeg stopped writing %s after %ld frames were "
                 "sent; %s\n",
                 video.progress ? "\n" : "", reason.c_str(), video.path.c_str(), video.written,
                 holds);
    if (!video.log.empty()) std::remove(video.log.c_str());
    return false;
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
