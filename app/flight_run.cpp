// flight_run.cpp: the replayed flight's file, the recording, a replay's pace and its video.
#include "app/flight_run.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/io/camera_path_file.h"
#include "app/io/video.h"
#include "platform/output_file.h"

// Prints the reader's error and returns false on failure; a truncated file still succeeds, with a
// warning.
bool readReplayedFlight(const std::string& path, Flight* flight) {
    std::string error;
    if (!readFlightFile(path, flight, &error)) {
        std::fprintf(stderr, "cragfield: %s\n", error.c_str());
        return false;
    }
    // Only the frames read whole are kept, and the warning counts them.
    if (!flight->truncated.empty())
        std::fprintf(stderr, "cragfield: warning: %s; replaying its %zu whole frames\n",
                     flight->truncated.c_str(), flight->frames.size());
    return true;
}

bool readFlownPath(const std::string& file, CameraPath* path, RunEnvironment* environment) {
    CameraPathFile read;
    const std::string error = readCameraPathFile(file, &read);
    // The reader reports success with an empty error string.
    if (!error.empty()) {
        std::fprintf(stderr, "cragfield: %s\n", error.c_str());
        return false;
    }
    environment->pathHasSeed = read.hasSeed;
    environment->pathSeed = read.seed;
    *path = buildCameraPath(std::move(read.keys));
    // The environment keeps a pointer to the caller's path, so that path must outlive its use
    // there.
    environment->path = path;
    return true;
}

bool recordFlightFrame(FlightWriter& writer, const FrameLog& log, uint8_t endKeys) {
    // With no recording file open, recording a frame does nothing and reports success.
    if (!writer.file) return true;
    writeFlightFrame(writer, log.ticks);
    for (const FlightStep& step : log.steps) writeFlightStep(writer, step);
    // The frame's own keys and the keys that ended it are merged into one byte of bits.
    return endFlightFrame(writer, uint8_t(log.keys | endKeys));
}

bool printEndCamera(const Camera& camera) {
    const auto& p = camera.position;
    // The position in full: far out, nine digits would start elsewhere.
    std::printf("Camera at the end: --camera %.17g,%.17g,%.17g,%.9g,%.9g,%.9g\n", p.x, p.y, p.z,
                double(camera.yaw), double(camera.pitch), double(camera.roll));
    return flushStandardOutput();
}

double replayDueMs(uint32_t firstTicks, uint32_t ticks, double speed) {
    // Signed: the 32-bit tick count may wrap during a flight.
    return double(int32_t(ticks - firstTicks)) / speed;
}

void waitForFrame(ReplayPacer& pacer, long frame) {
    if (!pacer.flight || pacer.pace <= 0) return;
    using namespace std::chrono;
    const double now = duration<double>(steady_clock::now().time_since_epoch()).count();
    // The first call fixes the start, so frame 1 is due at once and every later frame is timed
    // from it.
    if (pacer.wallStart < 0) pacer.wallStart = now;
    const std::vector<FlightFrame>& frames = pacer.flight->frames;
    const uint32_t ticks = frames[size_t(frame - 1)].ticks;
    // Converted to seconds: a frame 1200 ms into the flight at pace 2 is due 0.6 s after the
    // start.
    const double due = pacer.wallStart + replayDueMs(frames[0].ticks, ticks, pacer.pace) / 1000;
    if (due > now) std::this_thread::sleep_for(duration<double>(due - now));
}

long videoCopiesOfFrame(const Flight* flight, double speed, long frame, int fps, bool last) {
    if (!flight || last) return 1;
    const std::vector<FlightFrame>& frames = flight->frames;
    const size_t i = size_t(frame - 1);
    // This reads frame i+1, so a frame that is not last must have a successor in the recording.
    return videoFramesBetween(frames[0].ticks, frames[i].ticks, frames[i + 1].ticks, fps, speed);
}

long videoFrameTotal(const Flight* flight, double speed, int fps, long frames) {
    if (!flight) return frames;
    const std::vector<FlightFrame>& recorded = flight->frames;
    const size_t count =
        frames > 0 && size_t(frames) < recorded.size() ? size_t(frames) : recorded.size();
    long total = 1; // the last frame
    // Each gap between neighbouring frames adds its copies, matching videoCopiesOfFrame frame by
    // frame.
    for (size_t i = 0; i + 1 < count; i++)
        total += videoFramesBetween(recorded[0].ticks, recorded[i].ticks, recorded[i + 1].ticks,
                                    fps, speed);
    return total;
}
