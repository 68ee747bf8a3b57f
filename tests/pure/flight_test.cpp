// flight_test.cpp: the flight file: what the writer writes reads back the same, every kind of
// bad file is refused at its line, and a replayed flight's video frames come at a steady rate.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/flight_run.h"
#include "app/io/flight.h"
#include "app/io/video.h"

namespace {

// A small valid flight: steps as the 12 ms clock gives them (frames 30 ms apart: 2, 3 steps).
const char* const goodFlight = "cragfield-flight 1\n"
                               "screen 640 400\n"
                               "camera -536.35418701171875 0.55 150.8 70 0 0\n"
                               "start 1000 320 200\n"
                               "f 1030\n"
                               "s 318 200 W+\n"
                               "s 0 201 AW > 639 201\n"
                               "k shift\n"
                               "# a comment\n"
                               "screen 800 600\n"
                               "f 1070\n"
                               "s 630 201 -\n"
                               "s 630 201 DS\n"
                               "s 630 201 +\n"
                               "k f12 escape\n"
                               "end 2 5\n";

TEST(Flight, ReadsEveryFieldOfAValidFile) {
    Flight f;
    std::string error;
    ASSERT_TRUE(parseFlight(goodFlight, "good", &f, &error)) << error;
    EXPECT_EQ(f.screenWidth, 640);
    EXPECT_EQ(f.camera.position.x, -536.35418701171875f);
    EXPECT_EQ(f.camera.yaw, 70.0f);
    EXPECT_EQ(f.startTicks, 1000u);
    EXPECT_EQ(f.startCursor.x, 320);
    ASSERT_EQ(f.frames.size(), 2u);
    ASSERT_EQ(f.steps.size(), 5u);
    EXPECT_EQ(f.frames[0].ticks, 1030u);
    EXPECT_EQ(f.frames[0].stepCount, 2u);
    EXPECT_EQ(f.frames[0].keys, flightShift);
    EXPECT_EQ(f.frames[1].firstStep, 2u);
    EXPECT_EQ(f.frames[1].stepCount, 3u);
    EXPECT_EQ(f.frames[1].keys, flightF12 | flightEscape);

    const CameraInput& a = f.steps[0].input;
    EXPECT_EQ(a.cursor.x, 318);
    EXPECT_EQ(a.moveZ, -1.0f);
    EXPECT_EQ(a.moveX, 0.0f);
    EXPECT_TRUE(a.boost);
    const FlightStep& wrap = f.steps[1];
    EXPECT_EQ(wrap.input.moveX, -1.0f);
    EXPECT_TRUE(wrap.moved);
    EXPECT_EQ(wrap.movedTo.x, 639);
    EXPECT_EQ(wrap.movedTo.y, 201);
    EXPECT_EQ(wrap.input.screenWidth, 640);
    // The second "screen" line applies to the steps after it.
    EXPECT_EQ(f.steps[2].input.screenWidth, 800);
    EXPECT_EQ(f.steps[2].input.screenHeight, 600);
    EXPECT_EQ(f.steps[3].input.moveX, 1.0f);
    EXPECT_EQ(f.steps[3].input.moveZ, 1.0f);
    EXPECT_FALSE(f.steps[3].input.boost);
}

// Files written before the seed line existed were flown in the designed world.
TEST(Flight, TheSeedLineIsReadAndAFirstVersionFileHasTheDesignedSeed) {
    const struct {
        std::string text;
        uint32_t seed;
    } cases[] = {
        {goodFlight, latticeSeed},
        {std::string("cragfield-flight 2\nseed 0\n") + (goodFlight + 19), 0},
        {std::string("cragfield-flight 2\nseed 4294967295\n") + (goodFlight + 19), 4294967295u},
    };
    for (const auto& c : cases) {
        Flight f;
        f.seed = 12345;
        std::string error;
        ASSERT_TRUE(parseFlight(c.text, "seeded", &f, &error)) << error;
        EXPECT_EQ(f.seed, c.seed);
        EXPECT_EQ(f.steps.size(), 5u);
    }
}

// A placed sun's azimuth is the camera's bearing from version 3 on; a version 2 file wrote it
// mirrored, so its flights replay under the sun they were recorded under.
TEST(Flight, AVersionTwoSunIsReadInTheCamerasBearing) {
    const std::string body = std::string(goodFlight + 19);
    const struct {
        int version;
        double azimuth;
    } cases[] = {{2, -290}, {3, 290}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const std::string text = "cragfield-flight " + std::to_string(c.version) + "\nseed 1\n" +
                                 body.substr(0, body.find("f 1030")) +
                                 "light sun 10 290 0.5 0.5\n" + body.substr(body.find("f 1030"));
        Flight f;
        std::string error;
        ASSERT_TRUE(parseFlight(text, "lit", &f, &error)) << error;
        EXPECT_TRUE(f.light.on);
        EXPECT_EQ(f.light.azimuth, c.azimuth);
    }
}

TEST(Flight, WhatTheWriterWritesReadsBackExactly) {
    Flight original;
    std::string error;
    ASSERT_TRUE(parseFlight(goodFlight, "good", &original, &error)) << error;
    // A start camera whose digits a float's shortest form would not keep.
    original.camera.position = {-536.354187f, 0.1f + 0.2f, 1.0f / 3.0f};
    original.camera.roll = -1e-7f;

    std::string path = testing::TempDir() + "flight-roundtrip.flight";
    FlightWriter writer;
    ASSERT_TRUE(openFlightWriter(writer, path));
    original.seed = 4294967295u;
    writeFlightHeader(writer, original.seed, original.screenWidth, original.screenHeight,
                      original.camera, original.startTicks, original.startCursor);
    for (const FlightFrame& frame : original.frames) {
        writeFlightFrame(writer, frame.ticks);
        for (uint32_t i = 0; i < frame.stepCount; i++)
            writeFlightStep(writer, original.steps[frame.firstStep + i]);
        endFlightFrame(writer, frame.keys);
    }
    ASSERT_TRUE(closeFlightWriter(writer));

    Flight back;
    ASSERT_TRUE(readFlightFile(path, &back, &error)) << error;
    EXPECT_EQ(back.seed, original.seed);
    EXPECT_EQ(back.camera.position.x, original.camera.position.x);
    EXPECT_EQ(back.camera.position.y, original.camera.position.y);
    EXPECT_EQ(back.camera.position.z, original.camera.position.z);
    EXPECT_EQ(back.camera.roll, original.camera.roll);
    ASSERT_EQ(back.frames.size(), original.frames.size());
    for (size_t i = 0; i < back.frames.size(); i++) {
        EXPECT_EQ(back.frames[i].ticks, original.frames[i].ticks);
        EXPECT_EQ(back.frames[i].keys, original.frames[i].keys);
        EXPECT_EQ(back.frames[i].stepCount, original.frames[i].stepCount);
    }
    ASSERT_EQ(back.steps.size(), original.steps.size());
    for (size_t i = 0; i < back.steps.size(); i++) {
        const CameraInput &a = back.steps[i].input, &b = original.steps[i].input;
        EXPECT_EQ(a.cursor.x, b.cursor.x) << i;
        EXPECT_EQ(a.cursor.y, b.cursor.y) << i;
        EXPECT_EQ(a.screenWidth, b.screenWidth) << i;
        EXPECT_EQ(a.screenHeight, b.screenHeight) << i;
        EXPECT_EQ(a.moveX, b.moveX) << i;
        EXPECT_EQ(a.moveZ, b.moveZ) << i;
        EXPECT_EQ(a.boost, b.boost) << i;
        EXPECT_EQ(back.steps[i].moved, original.steps[i].moved) << i;
        EXPECT_EQ(back.steps[i].movedTo.x, original.steps[i].movedTo.x) << i;
    }
}

TEST(Flight, RefusesEveryKindOfBadFileAtItsLine) {
    const std::string head = "cragfield-flight 1\nscreen 640 400\ncamera 1 2 3 4 5 6\n"
                             "start 0 1 1\n"; // lines 1 to 4
    struct Case {
        std::string text;
        const char* where; // "NAME:LINE: "
        const char* what;
    } cases[] = {
        {"", "bad:1: ", "empty"},
        {"hello\n", "bad:1: ", "not a flight file"},
        {"cragfield-flight 4\n",
         "bad:1: ", "format version 4 is not known (this program reads versions 1 to 3)"},
        {"cragfield-flight 2\nscreen 640 400\n", "bad:2: ", "expected \"seed N\""},
        {"cragfield-flight 2\nseed -1\n", "bad:2: ", "from 0 to 4294967295"},
        {"cragfield-flight 2\nseed 4294967296\n", "bad:2: ", "from 0 to 4294967295"},
        {"cragfield-flight 2\nseed 7 8\n", "bad:2: ", "expected \"seed N\""},
        {"cragfield-flight one\n", "bad:1: ", "format version"},
        {"cragfield-flight 1\ncamera 1 2 3 4 5 6\n", "bad:2: ", "expected \"screen"},
        {"cragfield-flight 1\nscreen 0 400\n", "bad:2: ", "from 1 to 16384"},
        {"cragfield-flight 1\nscreen 640 400\ncamera 1 2 3 4 5\n", "bad:3: ", "camera X Y Z"},
        {"cragfield-flight 1\nscreen 640 400\ncamera 1 2 3 4 5 nan\n", "bad:3: ", "finite"},
        {head + "s 1 1 W\n", "bad:5: ", "before the first frame"},
        {head + "f 12\ns 1 1 Q\nend 1 1\n", "bad:6: ", "KEYS"},
        {head + "f 12\ns 1 1 WA\nend 1 1\n", "bad:6: ", "KEYS"},
        {head + "f 12\ns 1 W\nend 1 1\n", "bad:6: ", "s CURSOR_X CURSOR_Y KEYS"},
        {head + "f 12\ns 1 1 W > 3\nend 1 1\n", "bad:6: ", "\"> X Y\""},
        {head + "f 12\nk space\nend 1 0\n", "bad:6: ", "unknown key \"space\""},
        {head + "f -5\n", "bad:5: ", "f TICKS"},
        {head + "f 24\n", "bad:6: ", "truncated"},             // no end line
        {head + "f 36\ns 1 1 W\ns 1", "bad:7: ", "truncated"}, // cut mid-line, no whole frame
        {"cragfield-flight 1\nscreen 640 400\ncam", "bad:3: ", "truncated"}, // header cut
        {head + "f 24\nend 1 0\n", "bad:6: ", "runs 1 camera steps, but the file lists 0"},
        {head + "f 12\ns 1 1 W\nend 1 1\n", "bad:7: ", "runs 0 camera steps, but the file lists 1"},
        {head + "f 12\nf 6\n", "bad:6: ", "goes back in time"},
        {head + "f 300000000\n", "bad:5: ", "comes more than a day after the one before"},
        // A wrapped difference of 2100000007 ms: counting its steps never ended.
        {"cragfield-flight 1\nscreen 64 36\ncamera 0 5 0 0 0 5\nstart 2194967290 1 1\nf 1\n",
         "bad:5: ", "comes more than a day after the one before"},
        {head + "f 12\nend 2 0\n", "bad:6: ", "counts 2 frames and 0 steps"},
        {head + "end 0 0\n", "bad:5: ", "no frames"},
        {head + "f 12\nend 1 0\nf 24\n", "bad:7: ", "after the end line"},
        {head + "f 12\nflap\n", "bad:6: ", "unexpected \"flap\""},
        {head + std::string("f 1\0 2\n", 7), "bad:5: ", "NUL"},
    };
    for (const Case& c : cases) {
        Flight f;
        std::string error;
        EXPECT_FALSE(parseFlight(c.text, "bad", &f, &error)) << c.text;
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.text << "\n  gave: " << error;
        EXPECT_NE(error.find(c.what), std::string::npos) << c.text << "\n  gave: " << error;
    }
}

TEST(Flight, AFileCutShortGivesItsWholeFrames) {
    // Frames at ticks 30 and 70 run two and three camera steps.
    const std::string head = "cragfield-flight 1\nscreen 640 400\ncamera 1 2 3 4 5 6\n"
                             "start 0 1 1\nf 30\ns 1 1 W\ns 2 1 W\nk shift\n"; // lines 1 to 8
    struct Case {
        std::string text;
        size_t frames, steps;
        const char* truncated;
    } cases[] = {
        {head, 1, 2, "cut:9: the flight ends without its end line"},
        {head + "f 70\ns 3 1 -\n", 1, 2, "cut:11: the flight ends without its end line"},
        {head + "f 70\ns 3 1 -\ns 4", 1, 2, "cut:11: the last line is cut short"},
        {head + "f 70\ns 3 1 -\ns 4 1 -\ns 5 1 D\n", 2, 5,
         "cut:13: the flight ends without its end line"},
        {head + "f 70\ns 3 1 -\ns 4 1 -\ns 5 1 D\nk f12\nen", 2, 5,
         "cut:14: the last line is cut short"},
    };
    for (const Case& c : cases) {
        Flight f;
        std::string error;
        ASSERT_TRUE(parseFlight(c.text, "cut", &f, &error)) << c.text << "\n  gave: " << error;
        EXPECT_EQ(f.frames.size(), c.frames) << c.text;
        EXPECT_EQ(f.steps.size(), c.steps) << c.text;
        EXPECT_EQ(f.truncated, c.truncated) << c.text;
        EXPECT_EQ(f.frames.back().firstStep + f.frames.back().stepCount, f.steps.size());
    }
    // A whole file says nothing.
    Flight whole;
    std::string error;
    ASSERT_TRUE(parseFlight(head + "end 1 2\n", "whole", &whole, &error)) << error;
    EXPECT_EQ(whole.truncated, "");
}

TEST(Flight, AMissingFileIsRefusedByName) {
    Flight f;
    std::string error;
    EXPECT_FALSE(readFlightFile("/nonexistent/tour.flight", &f, &error));
    EXPECT_EQ(error.rfind("/nonexistent/tour.flight: cannot read", 0), 0u) << error;
}

TEST(Video, IrregularFramesGiveASteadyRate) {
    // Video frames at 0, 33.3, 66.7, 100, ... ms from the first frame, at 30 frames a second.
    struct Case {
        uint32_t ticks, next;
        long frames;
    } const cases[] = {
        {1000, 1010, 1},               // shows instant 0
        {1010, 1033, 0},               // a frame between two instants is dropped
        {1033, 1034, 1},               // 33.3 is in [33, 34)
        {1034, 1200, 4},               // 66.7, 100, 133.3, 166.7; 200 is not before 1200
        {1200, 1201, 1},               // 200 exactly
        {4294967290u, 4294967295u, 0}, // before the first frame (a wrapped clock): none
    };
    for (const Case& c : cases)
        EXPECT_EQ(videoFramesBetween(1000, c.ticks, c.next, 30), c.frames)
            << c.ticks << " to " << c.next;
    // The clock wraps past 2^32 without a jump: 10 ms on either side of the wrap.
    EXPECT_EQ(videoFramesBetween(4294967290u, 4294967290u, 4u, 100), 1);
    // Over any split of one span the counts add up to the whole.
    long sum = 0;
    for (uint32_t t = 1000; t < 3000; t += 8) sum += videoFramesBetween(1000, t, t + 8, 24);
    EXPECT_EQ(sum, videoFramesBetween(1000, 1000, 3000, 24));
}

TEST(Video, ASpedUpReplayShowsItsFramesSoonerInTheVideo) {
    // Instants every 33.3 ms of the video; at speed 2 a frame read at offset t shows at t / 2.
    struct Case {
        uint32_t first, ticks, next;
        double speed;
        long frames;
    } const cases[] = {
        {1000, 1000, 1067, 2, 2},            // 0 to 33.5: instants 0 and 33.3
        {1000, 1067, 1134, 2, 1},            // 33.5 to 67: 66.7
        {1000, 1000, 1067, 0.5, 5},          // 0 to 134: 0, 33.3, 66.7, 100, 133.3
        {1000, 1000, 1200, 0.5, 12},         // 0 to 400: 0 ... 366.7
        {1000, 1000, 1200, 1.0, 6},          // as without a speed
        {1000, 1000, 2960, 2.0, 30},         // the tour's first 50 frames: 0 to 980 ms
        {4294967290u, 4294967290u, 8, 2, 1}, // across the clock's wrap: 0 to 7 ms
    };
    for (const Case& c : cases)
        EXPECT_EQ(videoFramesBetween(c.first, c.ticks, c.next, 30, c.speed), c.frames)
            << c.ticks << " to " << c.next << " at " << c.speed;
}

TEST(Flight, AWindowReplayKeepsTheRecordedPaceAndHeadlessTheVirtualClock) {
    // Due times of frames on the wall clock, from the first frame's reading.
    EXPECT_DOUBLE_EQ(replayDueMs(1000, 1000, 1), 0);
    EXPECT_DOUBLE_EQ(replayDueMs(1000, 1480, 1), 480);
    EXPECT_DOUBLE_EQ(replayDueMs(1000, 1480, 4.8), 100);
    EXPECT_DOUBLE_EQ(replayDueMs(1000, 1480, 0.5), 960);
    EXPECT_DOUBLE_EQ(replayDueMs(4294967000u, 704, 1), 1000) << "across the clock's wrap";

    Flight flight;
    std::string error;
    ASSERT_TRUE(parseFlight(goodFlight, "pace", &flight, &error)) << error;
    struct Case {
        bool headless, benchmark;
        double speed, pace;
    } const cases[] = {
        {false, false, 1, 1}, // a window: the recorded pace
        {false, false, 2.5, 2.5},
        {true, false, 1, 0}, // headless: as fast as frames are drawn
        {true, false, 3, 0},
        {false, true, 1, 0}, // a benchmark measures how fast frames can be drawn
    };
    for (const Case& c : cases) {
        Options options;
        options.replay = "pace.flight";
        options.headless = c.headless;
        options.benchmark = c.benchmark;
        options.replaySpeed = c.speed;
        RunEnvironment environment;
        environment.flight = &flight;
        const RunPlan plan = planRun(options, environment);
        EXPECT_EQ(plan.clock.kind, ClockKind::flight);
        EXPECT_EQ(plan.clock.replayPace, c.pace) << c.headless << c.benchmark << c.speed;
        EXPECT_EQ(plan.clock.replaySpeed, c.speed);
    }
}

} // namespace
