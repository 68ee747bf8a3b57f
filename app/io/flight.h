// flight.h: a flight as a text file: what the frame loop read from the machine, frame by
// frame (the tick reading, each camera step's cursor, screen size and keys, the cursor moves
// the program made, the keys polled once a frame), so that it can be flown again exactly.
//
//   cragfield-flight 2
//   seed 2323                             the world's lattice seed (version 1: always 2323)
//   screen 640 400                        the screen size the following steps read
//   camera -536.354 0.55 150.798 70 0 0   the start camera: x y z yaw pitch roll
//   start 1000 320 200                    the tick reading and the cursor at start-up
//   light day 6.2 10 0.5 0.5              only a run with a chosen light: "day HOUR MINUTES"
//                                           (the day's path, its length, 0: it stands) or
//                                           "sun ELEVATION AZIMUTH", then haze and clouds
//   f 1016                                a frame and its tick reading
//   s 318 200 W+                          a camera step: the cursor, then the keys that counted
//   s 0 200 W > 639 200                     (A or D, W or S, + for Space, - for none), and
//                                           where the program moved the cursor, if it did
//   k shift f12                           keys polled once a frame: Shift (before the terrain
//                                           pass), F12, Escape; only when one counted
//   end 2 2                               frames and steps: a file without it is truncated
//
// Lines starting with # are comments. A "screen" line may come again between frames.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/camera.h"
#include "render/core/sky_model.h"
#include "terrain/noise.h"

// Version 3: a placed sun's azimuth is the camera's bearing; version 2 wrote it mirrored
// (clockwise seen from above), and is read so; version 1 has no seed and no light.
constexpr int flightFormatVersion = 3;

enum FlightKey : uint8_t {
    flightShift = 1,
    flightF12 = 2,
    flightEscape = 4,
};

struct FlightStep {
    CameraInput input;
    bool moved = false; // the step wrapped the cursor and the program moved it to movedTo
    CursorPoint movedTo;
};

struct FlightFrame {
    uint32_t ticks = 0;
    uint8_t keys = 0; // FlightKey bits
    uint32_t firstStep = 0, stepCount = 0;
};

struct Flight {
    uint32_t seed = latticeSeed;
    int screenWidth = 0, screenHeight = 0; // as the first step read it
    CameraStart camera;
    uint32_t startTicks = 0;
    CursorPoint startCursor;
    DaylightSettings light; // off: the designed light (and every file without a light line)
    std::vector<FlightFrame> frames;
    std::vector<FlightStep> steps;
    std::string truncated; // a file cut short: "NAME:LINE: how it ends"; empty when whole
};

// The longest time from one frame to the next: a day.
constexpr uint32_t maxFlightFrameGapMs = 24 * 60 * 60 * 1000;

// Far beyond any real flight (a million frames take about 50 MiB).
constexpr size_t maxFlightFileBytes = size_t(1) << 30;

// Parses a whole file's text. Every frame's steps are checked against the count the 12 ms
// clock gives for its tick reading, so a replay never runs out of steps. On failure, error
// says "NAME:LINE: what is wrong". A file cut short after its header (no end line, as a crash
// leaves it) gives its whole frames, and says so in truncated.
bool parseFlight(std::string_view text, const std::string& name, Flight* flight,
                 std::string* error);

// Reads and parses the file; a file that cannot be read is an error too.
bool readFlightFile(const std::string& path, Flight* flight, std::string* error);

// Writes a flight as it happens: buffered, flushed once a frame, ended by closeFlightWriter.
struct FlightWriter {
    std::FILE* file = nullptr;
    std::string path;
    int screenWidth = 0, screenHeight = 0; // the last "screen" line written
    long frames = 0, steps = 0;
    bool failed = false; // a write failed and was reported
};

// Creates the file; false with a message on standard error when it cannot be written.
bool openFlightWriter(FlightWriter& writer, const std::string& path);
void writeFlightHeader(FlightWriter& writer, uint32_t seed, int screenWidth, int screenHeight,
                       const CameraStart& camera, uint32_t ticks, CursorPoint cursor);

// The run's light, after the header, when it is not the designed one.
void writeFlightLight(FlightWriter& writer, const DaylightSettings& light);
void writeFlightFrame(FlightWriter& writer, uint32_t ticks);
void writeFlightStep(FlightWriter& writer, const FlightStep& step);
// The frame's keys (FlightKey bits), then the buffer goes to the file, so that a run that
// dies leaves every whole frame on disk (replayed with a warning, but not lost). False, with
// the reason on standard error at the first failure, when the file cannot be written.
bool endFlightFrame(FlightWriter& writer, uint8_t keys);
// The end line, then closes. False with a message when anything failed to be written.
bool closeFlightWriter(FlightWriter& writer);
