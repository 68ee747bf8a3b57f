// camera_path_file.cpp: the path file's reader and writer. The reader checks every key as
// --camera and --time-of-day check theirs, so that a path built from it can trust its keys.
#include "app/io/camera_path_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <type_traits>

#include "app/core/numbers.h"
#include "app/io/options.h"
#include "app/io/text_file.h"
#include "platform/output_file.h"

namespace {

// One line's words, a comment cut off first.
struct Words {
    // Holds at most five words, each a view into the caller's line text, so a Words value must not
    // outlive that text; a sixth word sets tooMany instead of being stored.
    std::string_view word[5];
    int count = 0;
    bool tooMany = false;
};

Words splitLine(std::string_view line) {
    // With no '#' the find gives npos, and substr(0, npos) keeps the whole line.
    line = line.substr(0, line.find('#'));
    Words w;
    for (size_t at = line.find_first_not_of(" \t\r"); at != std::string_view::npos;
         at = line.find_first_not_of(" \t\r", at)) {
        // The last word has no separator after it; find_first_of then gives npos, which min turns
        // into the line's end.
        size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
        // The count is checked before storing, so a sixth word only sets the flag; the five stored
        // words stay, and the caller decides what the extra words mean.
        if (w.count == 5) {
            w.tooMany = true;
            break;
        }
        w.word[w.count++] = line.substr(at, end - at);
        at = end;
    }
    return w;
}

struct Parser {
    const std::string& name;
    // Counts the lines read so far, so fail always names the line being parsed.
    long line = 0;

    std::string fail(const std::string& what) const {
        return name + ":" + std::to_string(line) + ": " + what;
    }
};

const char* const keyForm = "\"SECONDS X,Y,Z,YAW,PITCH[,ROLL] [hour H]\"";

} // namespace

// The file starts out empty; on failure it still holds the keys accepted before the failing line,
// so callers should look at it only when the result is empty.
std::string parseCameraPathFile(std::string_view text, const std::string& name,
                                CameraPathFile* file) {
    Parser p{name};
    *file = CameraPathFile{};
    const std::string header = "cragfield path " + std::to_string(cameraPathFormatVersion);
    if (text.empty()) {
        p.line = 1;
        return p.fail("empty: not a path file");
    }
    // A positive line from nulByteLine ends the parse, and the message names that line.
    if ((p.line = nulByteLine(text)) > 0) return p.fail("a NUL byte: not a text file");

    // Points into text, which outlives the loop, so the time is quoted in its written form rather
    // than re-formatted.
    std::string_view previousTime; // as written, for the message
    for (size_t at = 0; at < text.size();) {
        // A last line without a newline ends at the text's size; at then passes the size and the
        // loop stops, so a final newline adds no empty line.
        size_t end = std::min(text.find('\n', at), text.size());
        const Words w = splitLine(text.substr(at, end - at));
        at = end + 1;
        p.line++;

        // The header must be the very first line, with exactly three words: no blank or comment
        // line may come before it, though a trailing "# ..." is cut off like anywhere else.
        if (p.line == 1) {
            long long version;
            if (w.count != 3 || w.word[0] != "cragfield" || w.word[1] != "path")
                return p.fail("not a path file: it does not begin with \"" + header + "\"");
            if (readWholeNumber(w.word[2], 0, 1000000, &version) != NumberFault::none)
                return p.fail("cannot read the format version");
            if (version != cameraPathFormatVersion)
                return p.fail("format version " + std::to_string(version) +
                              " is not known (this program reads version " +
                              std::to_string(cameraPathFormatVersion) + ")");
            continue;
        }
        if (w.count == 0) continue;

        if (w.word[0] == "seed") {
            long long seed;
            // The seed is accepted once, and only before the first key.
            if (!file->keys.empty()) return p.fail("the seed line comes before the keys");
            if (file->hasSeed) return p.fail("a second seed line");
            if (w.count != 2 ||
                readWholeNumber(w.word[1], 0, UINT32_MAX, &seed) != NumberFault::none)
                return p.fail("expected \"seed N\", N from 0 to 4294967295");
            file->hasSeed = true;
            file->seed = uint32_t(seed);
            continue;
        }

        CameraKey key;
        // A first word that is not a number is taken as an unknown line; a number outside 0 to
        // maxCameraPathSeconds gets its own range message.
        const NumberFault timeFault = readRealNumber(w.word[0], 0, maxCameraPathSeconds, &key.time);
        if (timeFault == NumberFault::notANumber)
            return p.fail("unexpected \"" + std::string(w.word[0]) + "\": expected a key " +
                          keyForm + " or \"seed N\"");
        if (timeFault != NumberFault::none)
            return p.fail("the time " + std::string(w.word[0]) + " is out of range, from 0 to " +
                          realText(maxCameraPathSeconds) + " seconds");
        // Times must strictly increase: writing !(a > b) also rejects an equal time, so "2.5"
        // after "2.5" fails.
        if (!file->keys.empty() && !(key.time > file->keys.back().time))
            return p.fail("the time " + std::string(w.word[0]) +
                          " does not come after the key before it, at " +
                          std::string(previousTime) + ": times must increase");
        if (w.count < 2)
            return p.fail("a key without its camera: expected " + std::string(keyForm));
        // parseCamera returns an empty string on success and its own message otherwise, and that
        // message is passed on with this line's prefix.
        const std::string camera = parseCamera(std::string(w.word[1]), &key.camera);
        if (!camera.empty()) return p.fail(camera);
        // Past the camera only "hour H" may follow, making exactly four words; a fifth word, or a
        // sixth that set tooMany, is rejected.
        if (w.count > 2) {
            if (w.word[2] != "hour" || w.count > 4 || w.tooMany)
                return p.fail("unexpected text after the camera: expected " + std::string(keyForm));
            if (w.count < 4) return p.fail("expected \"hour H\" after the camera, H from 0 to 24");
            const NumberFault hourFault = readRealNumber(w.word[3], 0, 24, &key.hour);
            if (hourFault == NumberFault::notANumber)
                return p.fail("expected \"hour H\", H a number: " + std::string(w.word[3]));
            if (hourFault != NumberFault::none)
                return p.fail("the hour " + std::string(w.word[3]) + " is outside 0 to 24");
            key.hasHour = true;
        }
        // Recorded only once the key is accepted, so the next ordering message quotes the last
        // good key.
        previousTime = w.word[0];
        file->keys.push_back(key);
    }
    // The message points at the line after the last one, where another key was needed.
    if (file->keys.size() < 2) {
        p.line++;
        return p.fail("a path needs at least two keys; this one has " +
                      std::to_string(file->keys.size()));
    }
    return {};
}

std::string readCameraPathFile(const std::string& path, CameraPathFile* file) {
    // A key a line: a path of a million keys is far beyond any film's.
    constexpr size_t maxBytes = size_t(64) << 20;
    std::string text;
    if (std::string trouble = readTextFile(path, maxBytes, "path", &text); !trouble.empty())
        return trouble;
    return parseCameraPathFile(text, path, file);
}

namespace {

// The fewest significant digits that read back to the same value, whole numbers written out
// (70, not 7e+01). Angles are read as --camera reads them, a double kept as a float.
template <typename Number> void appendNumber(std::string& out, Number v) {
    // Nine significant digits round-trip every float and seventeen every double, so the search
    // always ends. For 0.1 it stops at one digit, "0.1". For 70 one digit gives "7e+01", which
    // reads back as 70, so the first loop stops; the second loop then widens to two digits, "70".
    const int most = std::is_same_v<Number, float> ? 9 : 17;
    char text[40];
    int digits = 1;
    auto write = [&] { std::snprintf(text, sizeof text, "%.*g", digits, double(v)); };
    // The text read back is cast to Number before comparing, so a float is matched at float
    // precision rather than double.
    for (write(); digits < most && Number(std::strtod(text, nullptr)) != v; write()) digits++;
    // Only values of magnitude 1 or more are widened out of exponent form; small values such as
    // 1e-05 keep it.
    while (std::fabs(v) >= 1 && std::strchr(text, 'e') && digits < most) {
        digits++;
        write();
    }
    out += text;
}

} // namespace

// Writes the lines in the order the parser insists on: header, the optional seed before any key,
// then one key a line. Roll is always written, and the hour only when the key has one.
std::string cameraPathText(const CameraPathFile& file) {
    std::string out = "cragfield path " + std::to_string(cameraPathFormatVersion) + "\n";
    if (file.hasSeed) out += "seed " + std::to_string(file.seed) + "\n";
    for (const CameraKey& key : file.keys) {
        const CameraStart& c = key.camera;
        appendNumber(out, key.time);
        out += ' ';
        // The position is written as three comma-joined numbers, then yaw, pitch and roll, forming
        // the single word the parser hands to parseCamera.
        for (double v : {c.position.x, c.position.y, c.position.z}) {
            appendNumber(out, v);
            out += ',';
        }
        appendNumber(out, c.yaw);
        out += ',';
        appendNumber(out, c.pitch);
        out += ',';
        appendNumber(out, c.roll);
        if (key.hasHour) {
            out += " hour ";
            appendNumber(out, key.hour);
        }
        out += '\n';
    }
    return out;
}

std::string cameraPathSummary(const CameraPathFile& file, const std::string& path) {
    const std::vector<CameraKey>& keys = file.keys;
    // Zero and one key get their own wording, since a path needs two keys.
    if (keys.empty()) return "path: no keys: " + path + " (a path needs two)";
    if (keys.size() == 1)
        return "path: 1 key, at " + std::string(shortestDouble(keys[0].time).text) + " s: " + path +
               " (not yet a path: it needs a second key)";
    return "path: " + std::to_string(keys.size()) + " keys, " +
           shortestDouble(keys.front().time).text + " to " + shortestDouble(keys.back().time).text +
           " s: " + path;
}

std::string writeCameraPathFile(const std::string& path, const CameraPathFile& file) {
    const std::string text = cameraPathText(file);
    OutputFile out;
    std::string error;
    if (!openOutput(out, path, &error)) return error;
    // A short write abandons the output before returning. The message uses errno, or EIO when
    // errno is zero.
    if (std::fwrite(text.data(), 1, text.size(), out.file) != text.size()) {
        const int code = errno ? errno : EIO;
        abandonOutput(out);
        return path + ": " + std::strerror(code);
    }
    // finishOutput reports its own failure through error.
    if (!finishOutput(out, &error)) return error;
    return {};
}
