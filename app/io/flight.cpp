// flight.cpp: the flight file's reader and writer. The reader checks everything up front, so
// that a replay can trust every value it is handed.
#include "app/io/flight.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "app/core/numbers.h"
#include "app/core/timing.h"
#include "app/io/text_file.h"

namespace {

// One line, split into whitespace-separated words as it is read.
struct LineReader {
    // The line's unread remainder; each word taken removes itself and what comes before it.
    std::string_view rest;

    bool word(std::string_view* out) {
        // A remainder of only spaces, tabs or carriage returns counts as no word, and it is
        // cleared so later calls also fail.
        size_t start = rest.find_first_not_of(" \t\r");
        if (start == std::string_view::npos) {
            rest = {};
            return false;
        }
        size_t end = rest.find_first_of(" \t\r", start);
        if (end == std::string_view::npos) end = rest.size();
        *out = rest.substr(start, end - start);
        // Only the word and what precedes it are removed, so rest keeps the separator that
        // follows.
        rest.remove_prefix(end);
        return true;
    }

    // True when only whitespace is left; each parser ends with this check to refuse trailing text.
    bool done() { return rest.find_first_not_of(" \t\r") == std::string_view::npos; }

    // A missing word and an unreadable or out-of-range one both give false; callers only report
    // the line's expected form.
    bool integer(long long low, long long high, long long* value) {
        std::string_view w;
        return word(&w) && readWholeNumber(w, low, high, value) == NumberFault::none;
    }

    bool number(double* value) {
        std::string_view w;
        return word(&w) && readRealNumber(w, -HUGE_VAL, HUGE_VAL, value) == NumberFault::none;
    }

    // Tick readings cover the whole unsigned 32-bit range, 0 to 4294967295.
    bool ticks(uint32_t* value) {
        long long v;
        if (!integer(0, UINT32_MAX, &v)) return false;
        *value = uint32_t(v);
        return true;
    }

    bool point(CursorPoint* p) {
        long long x, y;
        if (!integer(INT32_MIN, INT32_MAX, &x) || !integer(INT32_MIN, INT32_MAX, &y)) return false;
        *p = {int32_t(x), int32_t(y)};
        return true;
    }

    // Both sides must lie from 1 to 16384; the outputs are written only when both read well.
    bool size(int* width, int* height) {
        long long w, h;
        if (!integer(1, 16384, &w) || !integer(1, 16384, &h)) return false;
        *width = int(w);
        *height = int(h);
        return true;
    }
};

// "W+", "AS", "-": A or D, W or S, + for Space, in that order.
bool parseStepKeys(std::string_view w, CameraInput* input) {
    // "-" is the written form of a step with no keys held.
    if (w == "-") return true;
    size_t i = 0;
    // Letters are taken only in the order A/D, W/S, +. "AW+" gives moveX -1, moveZ -1 and boost,
    // while "WA" stops at the A and fails because not every character was consumed.
    if (i < w.size() && (w[i] == 'A' || w[i] == 'D')) input->moveX = w[i++] == 'A' ? -1.0f : 1.0f;
    if (i < w.size() && (w[i] == 'W' || w[i] == 'S')) input->moveZ = w[i++] == 'W' ? -1.0f : 1.0f;
    if (i < w.size() && w[i] == '+') input->boost = w[i++] == '+';
    // i > 0 refuses an empty word.
    return i == w.size() && i > 0;
}

// Escape is spelled "escape" in the file, so it never reads as a camera key.
constexpr struct {
    FlightKey key;
    // Each key is a bit flag: reading ORs it into a frame's keys, and endFlightFrame tests it to
    // write the word.
    const char* word;
} frameKeyWords[] = {{flightShift, "shift"}, {flightF12, "f12"}, {flightEscape, "escape"}};

// "day HOUR MINUTES HAZE CLOUDS" or "sun ELEVATION AZIMUTH HAZE CLOUDS", each in the range
// its option takes.
bool parseLight(LineReader& in, DaylightSettings* light) {
    std::string_view kind;
    double a, b, haze, clouds;
    // Exactly five words must follow "light": the kind is checked only after all four numbers
    // read.
    if (!in.word(&kind) || !in.number(&a) || !in.number(&b) || !in.number(&haze) ||
        !in.number(&clouds) || !in.done())
        return false;
    // Haze and clouds lie in 0 to 1 for both kinds; the sun's azimuth has no range check.
    if (haze < 0 || haze > 1 || clouds < 0 || clouds > 1) return false;
    if (kind == "sun") {
        if (a < minSunElevation || a > maxSunElevation) return false;
        light->fixedSun = true;
        light->elevation = a;
        light->azimuth = b;
    } else if (kind == "day") {
        if (a < 0 || a > 24 || b < 0 || b > maxDayLengthMinutes) return false;
        light->fixedSun = false;
        light->hour = a;
        light->dayLengthMin = b;
    } else {
        return false;
    }
    // Fields of the other kind are left as they were; only the chosen kind's fields, haze, clouds
    // and on are set.
    light->on = true;
    light->haze = haze;
    light->clouds = clouds;
    return true;
}

struct Parser {
    const std::string& name;
    std::string* error;
    long line = 0;

    // Returns false so a branch can end the parse with return p.fail(...).
    bool fail(const std::string& what) {
        *error = name + ":" + std::to_string(line) + ": " + what;
        return false;
    }
};

} // namespace

bool parseFlight(std::string_view text, const std::string& name, Flight* flight,
                 std::string* error) {
    Parser p{name, error};
    *flight = Flight{};
    if (text.empty()) {
        p.line = 1;
        return p.fail("empty: not a flight file");
    }
    if ((p.line = nulByteLine(text)) > 0) return p.fail("a NUL byte: not a text file");

    // A file cut short by a crash keeps its whole lines: the last, cut one is set aside.
    long cutLine = 0;
    if (text.back() != '\n') {
        cutLine = long(std::count(text.begin(), text.end(), '\n')) + 1;
        // rfind gives npos when there is no newline; npos + 1 wraps to 0, leaving an empty text.
        text = text.substr(0, text.rfind('\n') + 1);
    }

    // Counted first, so that the frames and steps are allocated once.
    size_t frameLines = 0, stepLines = 0;
    // Only lines starting exactly "f " or "s " are counted, so the reserve is an estimate: comment
    // lines, and the frames of a file that later fails, are also counted. Since the text now ends
    // in a newline, the last find lands on its end.
    for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        if (text.compare(at, 2, "f ") == 0) frameLines++;
        if (text.compare(at, 2, "s ") == 0) stepLines++;
    }
    flight->frames.reserve(frameLines);
    flight->steps.reserve(stepLines);

    // The parse is a state machine: header lines must come in this order, then body lines until
    // "end", after which nothing but blank or comment lines may follow.
    enum Expect { magic, seed, screen, camera, start, body, after } expect = magic;
    long long version = 0;
    int width = 0, height = 0; // what the following steps read
    StepClock clock;
    uint32_t stepsDue = 0;
    // Compares the last frame's listed steps with the count its tick reading called for. It is run
    // when the next frame or the end line arrives, because only then are that frame's steps all
    // read.
    auto checkSteps = [&]() {
        if (flight->frames.empty()) return true;
        const FlightFrame& f = flight->frames.back();
        if (f.stepCount == stepsDue) return true;
        return p.fail("the frame at tick " + std::to_string(f.ticks) + " runs " +
                      std::to_string(stepsDue) + " camera steps, but the file lists " +
                      std::to_string(f.stepCount));
    };

    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        LineReader in{text.substr(at, end - at)};
        at = end + 1;
        p.line++;
        // A comment needs '#' as the line's very first character. Blank lines are skipped
        // everywhere but the first line, which must carry the magic word.
        if (in.rest.substr(0, 1) == "#" || (expect != magic && in.done())) continue;
        std::string_view tag;
        in.word(&tag);
        // Any line with a word after "end" fails, whatever its tag.
        if (expect == after) return p.fail("text after the end line");

        if (expect == magic) {
            const std::string versions = "1 to " + std::to_string(flightFormatVersion);
            if (tag != "cragfield-flight")
                return p.fail("not a flight file: it does not begin with \"cragfield-flight\" "
                              "and its format version (" +
                              versions + ")");
            if (!in.integer(0, 1000000, &version) || !in.done())
                return p.fail("cannot read the format version");
            // Version 1 files were flown in the designed world and have no seed line.
            if (version < 1 || version > flightFormatVersion)
                return p.fail("format version " + std::to_string(version) +
                              " is not known (this program reads versions " + versions + ")");
            // Version 1 skips the seed state, so the flight keeps its default seed.
            expect = version == 1 ? screen : seed;
        } else if (expect == seed) {
            long long value;
            if (tag != "seed" || !in.integer(0, UINT32_MAX, &value) || !in.done())
                return p.fail("expected \"seed N\", N from 0 to 4294967295");
            flight->seed = uint32_t(value);
            expect = screen;
        } else if (tag == "screen" && (expect == screen || expect == body)) {
            if (!in.size(&width, &height) || !in.done())
                return p.fail("expected \"screen WIDTH HEIGHT\", each from 1 to 16384");
            if (expect == screen) {
                flight->screenWidth = width;
                flight->screenHeight = height;
                expect = camera;
            }
        } else if (tag == "camera" && expect == camera) {
            CameraStart& c = flight->camera;
            double v[6];
            for (double& value : v)
                if (!in.number(&value))
                    return p.fail("expected \"camera X Y Z YAW PITCH ROLL\" as finite numbers");
            if (!in.done()) return p.fail("unexpected text after the start camera");
            // Whatever precision the camera keeps, the file's digits give it back exactly.
            c.position.x = decltype(c.position.x)(v[0]);
            c.position.y = decltype(c.position.y)(v[1]);
            c.position.z = decltype(c.position.z)(v[2]);
            c.yaw = decltype(c.yaw)(v[3]);
            c.pitch = decltype(c.pitch)(v[4]);
            c.roll = decltype(c.roll)(v[5]);
            expect = start;
        } else if (tag == "start" && expect == start) {
            if (!in.ticks(&flight->startTicks) || !in.point(&flight->startCursor) || !in.done())
                return p.fail("expected \"start TICKS CURSOR_X CURSOR_Y\"");
            // The step clock starts at the start tick, and every frame's steps are counted from
            // there.
            clock = {flight->startTicks, 0};
            expect = body;
        } else if (tag == "light" && expect == body && flight->frames.empty()) {
            if (!parseLight(in, &flight->light))
                return p.fail("expected \"light day HOUR MINUTES HAZE CLOUDS\" or \"light sun "
                              "ELEVATION AZIMUTH HAZE CLOUDS\" in their ranges");
            // Azimuths read from version 2 files have their sign flipped.
            if (version == 2) flight->light.azimuth = -flight->light.azimuth;
        } else if (tag == "f" && expect == body) {
            if (!checkSteps()) return false;
            FlightFrame f;
            if (!in.ticks(&f.ticks) || !in.done())
                return p.fail("expected \"f TICKS\", a tick reading from 0 to 4294967295");
            // The difference is taken modulo 2^32, so a counter that wraps still moves forward:
            // from 4294967290 to 5 is a gap of 11, while a gap of 2^31 or more reads as negative.
            if (int32_t(f.ticks - clock.lastTick) < 0)
                return p.fail("the tick reading " + std::to_string(f.ticks) + " goes back in time");
            // Past a day the step clock's float sum no longer counts down: the steps due could
            // not even be counted.
            if (f.ticks - clock.lastTick > maxFlightFrameGapMs)
                return p.fail("the tick reading " + std::to_string(f.ticks) +
                              " comes more than a day after the one before");
            // The index of this frame's first step, used below to drop a cut frame's steps.
            f.firstStep = uint32_t(flight->steps.size());
            // The steps this frame must list; checkSteps compares them with those read once the
            // frame is complete.
            stepsDue = uint32_t(cameraStepsDue(clock, f.ticks));
            flight->frames.push_back(f);
        } else if (tag == "s" && expect == body) {
            if (flight->frames.empty()) return p.fail("a camera step before the first frame");
            FlightStep s;
            // Each step takes the size from the most recent screen line, whether in the header or
            // the body.
            s.input.screenWidth = width;
            s.input.screenHeight = height;
            std::string_view keys, arrow;
            if (!in.point(&s.input.cursor) || !in.word(&keys) || !parseStepKeys(keys, &s.input))
                return p.fail("expected \"s CURSOR_X CURSOR_Y KEYS\" with KEYS such as W, AW+ "
                              "or - (A or D, W or S, + for Space)");
            // "> X Y" is optional and, when present, must be complete.
            if (in.word(&arrow)) {
                if (arrow != ">" || !in.point(&s.movedTo))
                    return p.fail("expected \"> X Y\" after the keys: where the cursor was moved");
                s.moved = true;
            }
            if (!in.done()) return p.fail("unexpected text after the camera step");
            flight->steps.push_back(s);
            flight->frames.back().stepCount++;
        } else if (tag == "k" && expect == body && !flight->frames.empty()) {
            uint8_t& keys = flight->frames.back().keys;
            std::string_view w;
            while (in.word(&w)) {
                bool known = false;
                for (const auto& k : frameKeyWords)
                    if (w == k.word) {
                        keys |= k.key;
                        known = true;
                    }
                if (!known)
                    return p.fail("unknown key \"" + std::string(w) +
                                  "\": a frame's keys are shift, f12 and escape");
            }
        } else if (tag == "end" && expect == body) {
            if (!checkSteps()) return false;
            long long frames, steps;
            if (!in.integer(0, INT32_MAX, &frames) || !in.integer(0, INT32_MAX, &steps) ||
                !in.done())
                return p.fail("expected \"end FRAMES STEPS\"");
            // The counts must match what was read exactly; a flight of no frames is refused even
            // when its end line agrees.
            if (size_t(frames) != flight->frames.size() || size_t(steps) != flight->steps.size())
                return p.fail("the end line counts " + std::to_string(frames) + " frames and " +
                              std::to_string(steps) + " steps, but the file has " +
                              std::to_string(flight->frames.size()) + " and " +
                              std::to_string(flight->steps.size()));
            if (frames == 0) return p.fail("a flight of no frames");
            expect = after;
        } else {
            // Entries follow the Expect order, so the current state picks what to name as
            // expected.
            static const char* const wanted[] = {
                "",
                "\"seed N\"",
                "\"screen WIDTH HEIGHT\"",
                "\"camera X Y Z YAW PITCH ROLL\"",
                "\"start TICKS CURSOR_X CURSOR_Y\"",
                "a line \"f\", \"s\", \"k\", \"screen\" or \"end\"",
                ""};
            return p.fail("unexpected \"" + std::string(tag) + "\": expected " + wanted[expect]);
        }
    }
    if (expect == after) return true;

    // Cut short: the frames whose steps are all there can still be flown.
    const std::string cut =
        cutLine ? "the last line is cut short" : "the flight ends without its end line";
    // A cut line is reported where it was; a missing end line is reported on the line after the
    // last.
    p.line = cutLine ? cutLine : p.line + 1;
    // A file that ends before the header is complete cannot be flown.
    if (expect != body) return p.fail(cut + ": the file is truncated");
    // More steps than the clock gives is no cut but a corrupt frame.
    if (!flight->frames.empty() && flight->frames.back().stepCount > stepsDue) return checkSteps();
    // A last frame with fewer steps than due is taken as cut: it and its steps go, and the frames
    // before it stay.
    if (!flight->frames.empty() && flight->frames.back().stepCount < stepsDue) {
        flight->steps.resize(flight->frames.back().firstStep);
        flight->frames.pop_back();
    }
    if (flight->frames.empty())
        return p.fail(cut + ": the file is truncated before its first whole frame");
    // Return true with a non-empty truncated message, so callers can fly what remains while still
    // reporting the cut.
    flight->truncated = name + ":" + std::to_string(p.line) + ": " + cut;
    return true;
}

bool readFlightFile(const std::string& path, Flight* flight, std::string* error) {
    std::string text;
    *error = readTextFile(path, maxFlightFileBytes, "flight", &text);
    if (!error->empty()) return false;
    return parseFlight(text, path, flight, error);
}

bool openFlightWriter(FlightWriter& writer, const std::string& path) {
    // The writer is reset first, so frame and step counts and the failure flag start clean.
    writer = FlightWriter{};
    writer.path = path;
    writer.file = std::fopen(path.c_str(), "w");
    if (!writer.file) {
        // Failure to open is reported here, on standard error, instead of through a returned
        // message.
        std::fprintf(stderr, "cragfield: --record-flight: cannot write %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    return true;
}

// Remembers the size written, so writeFlightStep writes a new screen line only when a step's size
// changes.
static void writeScreen(FlightWriter& w, int width, int height) {
    std::fprintf(w.file, "screen %d %d\n", width, height);
    w.screenWidth = width;
    w.screenHeight = height;
}

// Lines are written in the order the parser expects: magic and version, seed, screen, camera,
// start. The parser accepts light only before the first frame, so writeFlightLight must come after
// this call and before the first writeFlightFrame.
void writeFlightHeader(FlightWriter& w, uint32_t seed, int screenWidth, int screenHeight,
                       const CameraStart& camera, uint32_t ticks, CursorPoint cursor) {
    std::fprintf(w.file, "cragfield-flight %d\n", flightFormatVersion);
    std::fprintf(w.file, "seed %u\n", unsigned(seed));
    writeScreen(w, screenWidth, screenHeight);
    // Seventeen significant digits give every float and double back exactly.
    std::fprintf(w.file, "camera %.17g %.17g %.17g %.17g %.17g %.17g\n", double(camera.position.x),
                 double(camera.position.y), double(camera.position.z), double(camera.yaw),
                 double(camera.pitch), double(camera.roll));
    std::fprintf(w.file, "start %u %d %d\n", unsigned(ticks), int(cursor.x), int(cursor.y));
}

void writeFlightLight(FlightWriter& w, const DaylightSettings& light) {
    if (!light.on) return;
    if (light.fixedSun)
        std::fprintf(w.file, "light sun %.17g %.17g", light.elevation, light.azimuth);
    else
        std::fprintf(w.file, "light day %.17g %.17g", light.hour, light.dayLengthMin);
    std::fprintf(w.file, " %.17g %.17g\n", light.haze, light.clouds);
}

void writeFlightFrame(FlightWriter& w, uint32_t ticks) {
    std::fprintf(w.file, "f %u\n", unsigned(ticks));
    // The count of frames and steps written goes into the end line, which the parser checks
    // against what it reads.
    w.frames++;
}

void writeFlightStep(FlightWriter& w, const FlightStep& step) {
    const CameraInput& in = step.input;
    if (in.screenWidth != w.screenWidth || in.screenHeight != w.screenHeight)
        writeScreen(w, in.screenWidth, in.screenHeight);
    // At most three letters and the terminating zero.
    char keys[5];
    int n = 0;
    if (in.moveX != 0) keys[n++] = in.moveX < 0 ? 'A' : 'D';
    if (in.moveZ != 0) keys[n++] = in.moveZ < 0 ? 'W' : 'S';
    if (in.boost) keys[n++] = '+';
    // A step with no keys writes "-", since the parser needs a keys word.
    if (n == 0) keys[n++] = '-';
    keys[n] = 0;
    if (step.moved)
        std::fprintf(w.file, "s %d %d %s > %d %d\n", int(in.cursor.x), int(in.cursor.y), keys,
                     int(step.movedTo.x), int(step.movedTo.y));
    else
        std::fprintf(w.file, "s %d %d %s\n", int(in.cursor.x), int(in.cursor.y), keys);
    w.steps++;
}

// Reports the first failed write, with the system's reason, and remembers it.
static bool noteWriteError(FlightWriter& w, int code) {
    // Only the first failure is printed; later ones just keep the flag set.
    if (!w.failed)
        std::fprintf(stderr, "cragfield: --record-flight: cannot write %s: %s\n", w.path.c_str(),
                     std::strerror(code ? code : EIO));
    w.failed = true;
    return false;
}

bool endFlightFrame(FlightWriter& w, uint8_t keys) {
    // The keys line follows the frame's steps; the parser ORs it into the last frame read.
    if (keys) {
        std::fputc('k', w.file);
        for (const auto& k : frameKeyWords)
            if (keys & k.key) std::fprintf(w.file, " %s", k.word);
        std::fputc('\n', w.file);
    }
    // errno is cleared so any error code seen afterwards comes from this flush; zero becomes EIO
    // in the message.
    errno = 0;
    if (std::fflush(w.file) != 0 || std::ferror(w.file)) return noteWriteError(w, errno);
    // Once a write has failed, every later frame also returns false.
    return !w.failed;
}

bool closeFlightWriter(FlightWriter& w) {
    // A writer that was never opened, or is already closed, writes nothing and just reports any
    // earlier failure.
    if (!w.file) return !w.failed;
    std::fprintf(w.file, "end %ld %ld\n", w.frames, w.steps);
    errno = 0;
    // The flush's error code is kept ahead of one from fclose.
    int code = std::fflush(w.file) != 0 || std::ferror(w.file) ? errno : 0;
    if (std::fclose(w.file) != 0 && code == 0) code = errno ? errno : EIO;
    // Nulled so a second close returns at once.
    w.file = nullptr;
    if (code != 0 || w.failed) return noteWriteError(w, code);
    return true;
}
