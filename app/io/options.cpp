// options.cpp: the command line, parsed with CLI11. Every value is checked here, so a bad
// one ends the program with status 2 before anything is drawn.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "app/core/numbers.h"
#include "app/io/options.h"
#include "cragfield_version.h"
#include "platform/output_file.h"
#include "platform/platform.h"
#include "render/core/png_text.h"

// A render farm's frame range: A-B, 1-based and inclusive, or A- for "to the end" (last 0).
static std::string parseFrameRange(const std::string& text, long long max, long long* first,
                                   long long* last) {
    // Every failure returns this one message, so the caller learns only the expected shape. "5-9"
    // gives first 5 and last 9, "5-" gives first 5 and last 0 (to the end), "-9" is refused
    // because the dash comes first, and "9-5" is refused because the end is below the start.
    const std::string expected = "expected A-B or A-, frames from 1, A at most B: " + text;
    // The first dash is taken as the separator. Frames count from 1, so a start can never carry a
    // minus sign of its own.
    const size_t dash = text.find('-');
    if (dash == std::string::npos || dash == 0) return expected;
    long long a = 0, b = 0;
    // parseWholeNumber returns an empty text on success. The start must be a whole number from 1
    // to max.
    if (!parseWholeNumber(text.substr(0, dash), 1, max, &a).empty()) return expected;
    // Everything after the dash. It is empty for "A-", which leaves b at 0 and means "to the end".
    const std::string end = text.substr(dash + 1);
    // A given end must itself be from 1 to max and not below the start. "3-3" passes and draws the
    // single frame 3.
    if (!end.empty() && (!parseWholeNumber(end, 1, max, &b).empty() || b < a)) return expected;
    *first = a;
    *last = b;
    // first and last are written only here, after both parts passed, so a refused range leaves the
    // caller's numbers as they were.
    return {};
}

// ELEVATION,AZIMUTH: the elevation from min to max, the azimuth any finite number of degrees.
static std::string parseSun(const std::string& text, double min, double max, double* elevation,
                            double* azimuth) {
    // One message for text that is not two numbers at all. Range faults get their own wording
    // below.
    const std::string usage = "expected ELEVATION,AZIMUTH in degrees, e.g. 35.26,45: " + text;
    // The first comma splits elevation from azimuth. Text without a comma cannot be a sun.
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return usage;
    const std::string_view all = text;
    double e = 0, a = 0;
    // Both halves are read before either is judged. A part that is not a number then gives the
    // usage message, rather than a range complaint about the other half.
    const NumberFault elevationFault = readRealNumber(all.substr(0, comma), min, max, &e);
    // The azimuth shares the camera's turn limit, the same bounds the yaw gets in parseCamera.
    const NumberFault azimuthFault =
        readRealNumber(all.substr(comma + 1), -maxCameraTurnDegrees, maxCameraTurnDegrees, &a);
    if (elevationFault == NumberFault::notANumber || azimuthFault == NumberFault::notANumber)
        return usage;
    // A fixed buffer for the range message. snprintf cuts anything longer than 159 characters.
    char trouble[160];
    // The elevation is reported before the azimuth when both are out of range.
    if (elevationFault != NumberFault::none) {
        std::snprintf(trouble, sizeof trouble,
                      "the elevation must be from %g to %g degrees (below 0: twilight and "
                      "night): ",
                      min, max);
        // trouble decays to a pointer, and + with the std::string text builds the full message.
        return trouble + text;
    }
    // The azimuth's fault is reached only when the elevation passed.
    if (azimuthFault != NumberFault::none) {
        std::snprintf(trouble, sizeof trouble,
                      "the azimuth must be from %g to %g degrees: ", -maxCameraTurnDegrees,
                      maxCameraTurnDegrees);
        return trouble + text;
    }
    *elevation = e;
    *azimuth = a;
    // The outputs are written only when both halves passed.
    return {};
}

// A named time of day, an hour from 0 to 24, or random.
static std::string parseTimeOfDay(const std::string& text, double* hour) {
    // "random" writes no hour. The caller draws one, and takeTimeOfDay records that it was random.
    if (text == "random") return {};
    // The named times are tried before a number, so "noon" takes the hour its table entry gives.
    for (const NamedTime& named : namedTimes)
        if (text == named.name) {
            *hour = named.hour;
            return {};
        }
    // Any real number from 0 to 24, both ends included, is an hour.
    if (readRealNumber(text, 0, 24, hour) == NumberFault::none) return {};
    return "expected dawn, morning, noon, afternoon, dusk, night, random or an hour from 0 to "
           "24: " +
           text;
}

// An X window id, decimal or 0x hex, not 0.
static std::string parseWindowId(const std::string& text, uint64_t* id) {
    // Base 0 in strtoull accepts decimal, 0x hex and also a leading-zero octal, so "010" reads as
    // 8.
    const char* p = text.c_str();
    char* end;
    // errno is cleared so that ERANGE afterwards can only come from this strtoull.
    errno = 0;
    // end is set to the first character strtoull did not use.
    const unsigned long long v = std::strtoull(p, &end, 0);
    // The checks, in order: no digits at all, text left after the number, a first character that
    // is not a digit, overflow, zero, and above 32 bits. The digit test refuses " 12" and "-5",
    // which strtoull itself would accept, the latter by negating. "0x1a00003" passes.
    if (end == p || *end != '\0' || !std::isdigit(uint8_t(*p)) || errno == ERANGE || v == 0 ||
        v > UINT32_MAX)
        return "expected a window id, decimal or 0x hex: " + text;
    *id = v;
    return {};
}

// "WxH" with both sides whole numbers from 1 to max.
static std::string parseSize(const std::string& text, long long max, int* width, int* height) {
    // The usage message names the limit, e.g. "each from 1 to" followed by max's digits.
    const std::string usage =
        "expected WIDTHxHEIGHT, e.g. 1280x720, each from 1 to " + std::to_string(max) + ": " + text;
    // Only a lowercase x separates the sides, so "1280X720" is refused. The first x is the split.
    const size_t x = text.find('x');
    if (x == std::string::npos) return usage;
    const std::string_view all = text;
    long long w = 0, h = 0;
    // Each side must be a whole number from 1 to max. "1280x720" gives width 1280 and height 720,
    // while "0x720" is refused because its width is 0.
    if (readWholeNumber(all.substr(0, x), 1, max, &w) != NumberFault::none ||
        readWholeNumber(all.substr(x + 1), 1, max, &h) != NumberFault::none)
        return usage;
    *width = int(w);
    *height = int(h);
    return {};
}

// Reads five or six comma-separated numbers into a camera start. Parts are read without bounds
// first, then each is range-checked against its own limit, and the first fault in the order X, Y,
// Z, YAW, PITCH, ROLL is the one reported.
std::string parseCamera(const std::string& text, CameraStart* camera) {
    // The part names used in the messages. Their order matches v and the limits chosen below.
    static const char* const names[6] = {"X", "Y", "Z", "YAW", "PITCH", "ROLL"};
    const std::string usage = "expected X,Y,Z,YAW,PITCH[,ROLL] as numbers: " + text;
    // v starts at zeros, so a five-part camera gets roll 0.
    double v[6] = {0, 0, 0, 0, 0, 0};
    NumberFault fault[6] = {};
    int count = 0;
    // Every part is read before any is judged: a line that is no camera says so first.
    for (std::string_view rest = text;; count++) {
        // npos for the last part makes substr take the rest and ends the loop after this read.
        const size_t comma = rest.find(',');
        // A seventh part means too many numbers. The test comes before the read, so index 6 is
        // never written.
        if (count == 6) return usage;
        // Unbounded here, so only notANumber and notFinite can come back. The ranges are judged
        // below.
        fault[count] = readRealNumber(rest.substr(0, comma), -HUGE_VAL, HUGE_VAL, &v[count]);
        if (fault[count] == NumberFault::notANumber) return usage;
        // The break leaves count at the last part's index, not the number of parts.
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    // ++count turns the last index into the number of parts. "1,2,3,4" ends at index 3, becomes 4
    // parts, and is refused.
    if (++count < 5) return usage;
    char trouble[160];
    // Only the parts actually given are judged. A missing roll keeps its 0.
    for (int i = 0; i < count; i++) {
        // Indices 0 to 2 are coordinates. Of the angles only PITCH starts with P, so index 4 gets
        // the pitch limit while yaw and roll get the turn limit.
        double limit = i < 3                ? maxCameraCoordinate
                       : names[i][0] == 'P' ? maxCameraPitchDegrees
                                            : maxCameraTurnDegrees;
        // Only angles get " degrees" in the range message.
        const char* unit = i < 3 ? "" : " degrees";
        // A non-finite value gets its own message, before the range test could compare infinity
        // against the limit.
        if (fault[i] == NumberFault::notFinite)
            std::snprintf(trouble, sizeof trouble, "%s must be a finite number", names[i]);
        else if (std::fabs(v[i]) > limit)
            std::snprintf(trouble, sizeof trouble, "%s = %.10g is out of range, from %g to %g%s",
                          names[i], v[i], -limit, limit, unit);
        else
            continue;
        // The parentheses make ": " + text a std::string first. trouble + ": " alone would add a
        // pointer to a pointer, which does not compile.
        return trouble + (": " + text);
    }
    // Kept in double: far from the start a float would move the camera off the asked place.
    camera->position = {v[0], v[1], v[2]};
    // The angles are narrowed to float only after passing their limits.
    camera->yaw = float(v[3]);
    camera->pitch = float(v[4]);
    // Roll is 0 when only five parts were given.
    camera->roll = float(v[5]);
    // An empty result means the camera was written.
    return {};
}

// These are the kinds whose value may start with a minus sign, so joinNegativeValues glues their
// next argument. Seeds are included so that "--seed -1" reaches the seed check and is refused in
// its words, not CLI11's.
static bool takesNumbers(OptionKind kind) {
    return kind == OptionKind::whole || kind == OptionKind::real || kind == OptionKind::camera ||
           kind == OptionKind::seed || kind == OptionKind::sun;
}

// An exact, linear match against the table's names. Callers strip any "=value" before asking.
static const OptionEntry* findOption(std::string_view name) {
    for (const OptionEntry& entry : optionTable())
        if (name == entry.name) return &entry;
    return nullptr;
}

// CLI11 would read "-536.35,..." after --camera as an unknown short option; glue such values
// to their option so that negative numbers work as written (and are refused by our own
// checks, with our own words, where they do not belong). A screensaver's single-dash
// spellings become the double-dash ones.
static std::vector<std::string> joinNegativeValues(int argc, const char* const* argv) {
    // args leaves out argv[0], the program name.
    std::vector<std::string> args;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        // The two screensaver spellings become the table's names by gaining a second dash. "-root"
        // becomes "--root".
        if (arg == "-root" || arg == "-window-id") arg = "-" + arg;
        // An argument already written as "--camera=..." matches no name, so it passes through
        // untouched.
        const OptionEntry* entry = findOption(arg);
        // Glued only when there is a next argument and it begins with '-', whatever it is.
        // "--camera -536.35,0.55,150.8,70,0" becomes "--camera=-536.35,0.55,150.8,70,0", and a
        // value without a minus stays a separate word for CLI11.
        if (entry && takesNumbers(entry->kind) && i + 1 < argc && argv[i + 1][0] == '-')
            arg += std::string("=") + argv[++i];
        args.push_back(arg);
    }
    return args;
}

// Edits from one name to the other, a swap of neighbours counting as one: "--windw" and
// "--widnow" are both one from "--window".
static size_t editDistance(std::string_view a, std::string_view b) {
    // This is the optimal string alignment distance. It keeps three rows: before is the row for
    // i-2, previous the row for i-1, and row is being filled for i.
    std::vector<size_t> before(b.size() + 1), previous(b.size() + 1), row(b.size() + 1);
    // Turning an empty prefix of a into the first j characters of b takes j insertions.
    for (size_t j = 0; j <= b.size(); j++) previous[j] = j;
    for (size_t i = 1; i <= a.size(); i++) {
        // Turning the first i characters of a into nothing takes i deletions.
        row[0] = i;
        for (size_t j = 1; j <= b.size(); j++) {
            const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            // The usual three edits: a deletion from a, an insertion of b's character, or a change
            // that is free when the characters agree.
            row[j] = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + change});
            // An adjacent transposition costs one edit from two rows back. "ab" against "ba" at
            // i=2, j=2 gives before[0]+1 = 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                row[j] = std::min(row[j], before[j - 2] + 1);
        }
        // The two swaps rotate the rows. previous becomes the row just filled, before the one
        // above it, and row gets storage that is overwritten next time round.
        std::swap(before, previous);
        std::swap(previous, row);
    }
    // After the last rotation, previous holds the final row. For an empty a the loop never runs
    // and the result is b's length.
    return previous[b.size()];
}

// The first argument that looks like an option the table does not have, with the nearest name
// it has when that is close: at most two edits and at most a third of the name typed.
static std::string unknownOption(const std::vector<std::string>& args) {
    // Only the first unknown option is reported, even when several are wrong.
    for (const std::string& arg : args) {
        // A word counts as an option when a dash is followed by another dash or a letter.
        // "-536.35" and "-5" are values, not options.
        const bool option =
            arg.size() > 1 && arg[0] == '-' && (arg[1] == '-' || std::isalpha(uint8_t(arg[1])));
        // "--" alone is skipped here and left for CLI11.
        if (!option || arg == "--") continue;
        // "--frames=10" is judged by "--frames".
        const std::string name = arg.substr(0, arg.find('='));
        // --help, -h and --version are CLI11's own and not in the table, so they must not be
        // called unknown.
        if (findOption(name) || name == "--help" || name == "-h" || name == "--version") continue;
        // The leading dashes are not counted as typed characters: two for "--", one for a single
        // dash.
        const std::string_view typed = std::string_view(name).substr(name[1] == '-' ? 2 : 1);
        std::string nearest;
        // best starts at 3, so a suggestion must be at most two edits away. Because only a smaller
        // distance replaces it, a tie keeps the name met first.
        size_t best = 3;
        auto consider = [&](std::string_view known) {
            // The known names begin with "--", which is cut so both sides compare bare words.
            const size_t distance = editDistance(typed, known.substr(2));
            // The second test keeps short typos from matching everything. "windw" (5 letters, 1
            // edit, 3 <= 5) suggests --window, while "fp" against "fps" (1 edit, 3 > 2) gets no
            // suggestion.
            if (distance < best && distance * 3 <= typed.size()) {
                best = distance;
                nearest = known;
            }
        };
        for (const OptionEntry& entry : optionTable()) consider(entry.name);
        // The help and version flags can be suggested too.
        for (const char* known : {"--help", "--version"}) consider(known);
        std::string problem = "unknown option '" + name + "'";
        if (!nearest.empty()) problem += "; did you mean '" + nearest + "'?";
        return problem;
    }
    // An empty result lets CLI11 parse.
    return {};
}

// A picture's name in a format the screenshot cannot write: refused rather than given PNG
// bytes under a name that promises something else.
static std::string pictureFormatProblem(const std::string& path) {
    // Only a dot after the last slash starts an ending, so "out.d/frame" has none and passes, and
    // is written as PNG per the help.
    const size_t dot = path.find_last_of('.'), slash = path.find_last_of('/');
    // No dot at all, which includes an empty path, is not refused here.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    // The ending includes its dot and is lowercased, so "OUT.GIF" is refused like "out.gif".
    std::string ending = path.substr(dot);
    for (char& c : ending) c = char(std::tolower(uint8_t(c)));
    // Only these endings are refused. Any ending not listed, known or not, passes and becomes a
    // PNG.
    for (const char* other : {".gif", ".webp", ".tif", ".tiff", ".avif", ".heic", ".jxl", ".ppm",
                              ".pgm", ".pnm", ".exr", ".hdr", ".svg", ".pdf"})
        if (ending == other)
            return "--screenshot: cannot write " + ending +
                   " pictures: name the file .png, "
                   ".jpg, .jpeg, .bmp or .tga: " +
                   path;
    // An empty result: nothing to refuse.
    return {};
}

// The folders a flight or a path named without a folder (tour, or tour.flight) is looked for in,
// after the current one: the installed flights, in share/cragfield/flights beside the executable's
// bin; and, for a program run from its build tree, the source tree's own.
static std::vector<std::filesystem::path> flightFolders() {
    namespace fs = std::filesystem;
    // The error_code overloads report failure instead of throwing.
    std::error_code error;
    std::vector<fs::path> folders;
    // /proc/self/exe names the running executable on Linux. Where it cannot be read, no folders
    // are searched.
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    // An empty list means only the current folder and named paths work.
    if (error) return folders;
    // Two folders up from the executable, then share/cragfield/flights. An executable at
    // /usr/bin/cragfield looks in /usr/share/cragfield/flights.
    folders.push_back(exe.parent_path().parent_path() / "share" / "cragfield" / "flights");
#ifdef CRAGFIELD_BUILD_DIR
    // The source tree's flights are added only when the executable sits directly in the configured
    // build folder. Both macros must be defined together.
    if (exe.parent_path() == fs::path(CRAGFIELD_BUILD_DIR))
        folders.push_back(fs::path(CRAGFIELD_SOURCE_DIR) / "bench" / "flights");
#endif
    return folders;
}

// A name with a slash, or one that exists here, is used as given. Otherwise each folder is tried
// with the bare name, then with the ending added, and the first file found wins. "tour" can become
// .../flights/tour.flight. When nothing is found the name comes back unchanged, so opening it
// later reports it missing.
static std::string installedFlight(const std::string& name, const char* ending = ".flight") {
    namespace fs = std::filesystem;
    std::error_code error;
    // A name with a folder is never searched for elsewhere.
    if (name.find('/') != std::string::npos || fs::exists(name, error)) return name;
    for (const fs::path& folder : flightFolders())
        for (const std::string& file : {name, name + ending})
            if (fs::exists(folder / file, error)) return (folder / file).string();
    return name;
}

// This only tests the name itself: empty for a name with a slash or a file in the current folder.
// It does not look in the installed folders; it lists them in the message, e.g. "no flight tour
// (nor tour.flight) here, in ...".
std::string missingFlight(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code unknown;
    // Same first test as installedFlight. A name it would use as given is never called missing.
    if (name.find('/') != std::string::npos || fs::exists(name, unknown)) return {};
    std::string places = "here";
    // Each folder searched is named, in the same order installedFlight tries them.
    for (const fs::path& folder : flightFolders()) places += ", in " + folder.string();
    return "no flight " + name + " (nor " + name + ".flight) " + places;
}

// All six numbers are always passed. A format that uses fewer leaves the rest unread, which
// printf-style calls allow.
static std::string numberText(const char* format, double a, double b = 0, double c = 0,
                              double d = 0, double e = 0, double f = 0) {
    // Output past 399 characters is cut by snprintf.
    char text[400];
    std::snprintf(text, sizeof text, format, a, b, c, d, e, f);
    return text;
}

// A number as the help writes it: every digit of a whole one (4294967295, not 4.29497e+09).
static std::string helpNumber(double value) {
    // A whole value below 1e15 is printed with every digit and no fraction. UINT32_MAX gives
    // 4294967295, and 0.01 goes on to realText.
    if (value == std::floor(value) && std::fabs(value) < 1e15) return numberText("%.0f", value);
    return realText(value);
}

// The help's "{min}", "{max}", "{default}" and "{narrowedMax}", from the entry's own numbers.
static void fillHelpNumbers(OptionEntry& entry) {
    // The four marks and the entry's numbers they stand for. An entry's unused numbers still have
    // values, so a mark in the wrong help would print them.
    const struct {
        const char* mark;
        double value;
    } numbers[] = {{"{min}", entry.min},
                   {"{max}", entry.max},
                   {"{default}", entry.fallback},
                   {"{narrowedMax}", entry.narrowedMax}};
    // Each mark is searched from the start again after every replacement, so every occurrence is
    // replaced. The loop ends because the digits put in contain no mark.
    for (const auto& number : numbers)
        for (size_t at; (at = entry.help.find(number.mark)) != std::string::npos;)
            entry.help.replace(at, std::strlen(number.mark), helpNumber(number.value));
}

// What one option's text gave, as its kind reads it; a take reads it whole.
struct OptionValue {
    // Set from CLI11's count, or when an environment variable stands in for the option.
    bool given = false;
    // The raw text as typed. CLI11 writes it into this member directly.
    std::string text;
    // A whole number, a seed, or a frame range's first frame.
    long long whole = 0;
    // A real number, a time of day's hour, or a sun's elevation.
    double real = 0;
    int width = 0, height = 0;
    CameraStart camera;
    // A window id, already checked to be from 1 to UINT32_MAX.
    uint64_t id = 0;
    long long last = 0; // a frame range's end; whole is its start
    double second = 0;  // a sun's azimuth; real is its elevation
};

// --benchmark FILE is --benchmark --replay FILE.
static void takeBenchmarkFlight(const OptionValue& value, Options* options) {
    // A bare --benchmark gives an empty text and leaves replay alone. A file is resolved among the
    // installed flights as --replay would be.
    if (!value.text.empty()) options->replay = installedFlight(value.text);
}

static void takePath(const OptionValue& value, Options* options) {
    // A path is searched in the same folders as flights, with ".path" as its ending.
    options->path = installedFlight(value.text, ".path");
}

static void takeSeedRandom(const OptionValue& value, Options* options) {
    // The seed field itself is left alone by storeField for "random"; this flag is what records
    // it.
    options->seedRandom = value.text == "random";
}

// Each light option turns the light on. The sun stands still unless --time-of-day or
// --day-length puts it on the day's path (parseOptions starts it standing, the day at dawn).
static void takeSun(const OptionValue& value, Options* options) {
    // Both on and a standing sun, whatever other light options were taken before.
    options->light.on = options->light.fixedSun = true;
    // The elevation and azimuth come from parseSun's two halves.
    options->light.elevation = value.real;
    options->light.azimuth = value.second;
}

static void takeTimeOfDay(const OptionValue& value, Options* options) {
    // Any time of day puts the sun back on its day's path, even after --sun. The rules refuse that
    // pair anyway.
    options->light.on = true;
    options->light.fixedSun = false;
    options->light.hour = value.real; // random: the caller's hour replaces it
    // For "random", parseTimeOfDay wrote no hour, so light.hour gets whatever value.real held.
    options->timeOfDayRandom = value.text == "random";
}

// A day length alone also moves the sun, starting from the hour parseInto set, unless
// --time-of-day changes it.
static void takeDayLength(const OptionValue& value, Options* options) {
    options->light.on = true;
    options->light.fixedSun = false;
    // Minutes of the frames' clock for one whole day.
    options->light.dayLengthMin = value.real;
}

// Haze and clouds turn the light on but do not decide whether the sun stands or moves.
static void takeHaze(const OptionValue& value, Options* options) {
    options->light.on = true;
    options->light.haze = value.real;
}

static void takeClouds(const OptionValue& value, Options* options) {
    options->light.on = true;
    options->light.clouds = value.real;
}

// Built once, on the first call, by the static's initialiser, and the same vector is returned by
// reference from then on. The order of the entries is the order values are read and stored, the
// order of the help and manual page, the order breakRules reports the first broken rule in, and
// the order that wins a tie among suggestions.
const std::vector<OptionEntry>& optionTable() {
    using enum OptionKind;
    using enum OptionRule::How;
    // Refusals shared by several rules, so that each rule breaking them gives the same words. The
    // lambda uses them only while building, inside this call.
    const char* const hostRefusal =
        "--root and --window-id draw into a window given: not with --headless or --window";
    // Given both to --replay-speed's needs rule and its excludes rule.
    const char* const replaySpeedRefusal =
        "--replay-speed goes with --replay (a benchmark flies as fast as it can)";
    // Every light option excludes --replay with this one text.
    const char* const lightReplayRefusal =
        "--sun, --time-of-day, --day-length, --haze and --clouds exclude --replay: the flight "
        "carries its light";
    // The lambda runs at once, and its vector becomes the static table.
    static const std::vector<OptionEntry> table = [&] {
        std::vector<OptionEntry> entries = {
            {.name = "--window",
             .value = "WxH",
             .help = "An ordinary window of this client size instead of full screen",
             .kind = size,
             .field = std::pair{&Options::windowWidth, &Options::windowHeight},
             .min = 1,
             .max = maxImageSide,
             .rules = {{excludes, {"--headless"}, "--window and --headless exclude each other"}}},
            {.name = "--headless",
             .value = nullptr,
             .help = "Draw off-screen (EGL): no display, no input. It needs an end: --frames, "
                     "--screenshot alone (one frame), --replay, --path or --benchmark",
             .given = &Options::headless,
             .draws = true},
            {.name = "--gles",
             .value = nullptr,
             .help = "Draw through OpenGL ES 3.0 instead of desktop OpenGL (EGL headless, SDL "
                     "in a window): for devices without desktop OpenGL; Linux only",
             .given = &Options::gles,
             .draws = true},
            {.name = "--size",
             .value = "WxH",
             .help = "Size of the off-screen image (default " + helpNumber(defaultImageWidth) +
                     "x" + helpNumber(defaultImageHeight) + "), each side from 1 to {max}",
             .kind = size,
             .field = std::pair{&Options::width, &Options::height},
             .given = &Options::hasSize,
             .draws = true,
             .min = 1,
             .max = maxImageSide},
            {.name = "--frames",
             .value = "N",
             .help = "End after N frames, from {min} to {max} (with --benchmark at most "
                     "{narrowedMax})",
             .kind = whole,
             .field = &Options::frames,
             .draws = true,
             .min = 1,
             .max = maxFrames,
             .narrowedBy = "--benchmark",
             .narrowedMax = maxBenchmarkFrames},
            {.name = "--screenshot",
             .value = "FILE",
             .help = "Write the last frame to FILE in the format its name ends in: .jpg or "
                     ".jpeg (quality 95), .bmp or .tga; any other name gets an 8-bit RGB PNG, "
                     "the only format that carries the command line that draws it again "
                     "(--redraw)",
             .kind = text,
             .field = &Options::screenshot,
             .writes = true},
            {.name = "--camera",
             .value = "X,Y,Z,YAW,PITCH[,ROLL]",
             .help =
                 numberText("Start the camera there: X, Y and Z from %g to %g, YAW and ROLL "
                            "from %g to %g degrees, PITCH from %g to %g degrees",
                            -maxCameraCoordinate, maxCameraCoordinate, -maxCameraTurnDegrees,
                            maxCameraTurnDegrees, -maxCameraPitchDegrees, maxCameraPitchDegrees),
             .kind = camera,
             .field = &Options::camera,
             .given = &Options::hasCamera,
             .draws = true,
             .rules = {{excludes,
                        {"--replay", "--benchmark FILE"},
                        "--camera and --replay exclude each other: the flight starts where it "
                        "was recorded"}}},
            {.name = "--ticks",
             .value = "MS",
             .help = "Virtual clock: first reading, ms, from {min} to {max}",
             .kind = whole,
             .field = &Options::ticks,
             .given = &Options::hasTicks,
             .draws = true,
             .min = 0,
             .max = UINT32_MAX},
            {.name = "--frame-ms",
             .value = "MS",
             .help = "Virtual clock: ms from frame to frame, from {min} (a clock that stands "
                     "still) to {max}; headless runs always use the virtual clock",
             .kind = real,
             .field = &Options::frameMs,
             .given = &Options::hasFrameMs,
             .draws = true,
             .min = 0,
             .max = maxFrameMs,
             .rules = {{excludes,
                        {"--video"},
                        "--frame-ms and --video exclude each other: the video's clock is "
                        "--fps-video"}}},
            {.name = "--no-error-boxes",
             .value = nullptr,
             .help = "Errors go to standard error only, never to a dialog box (also: "
                     "CRAGFIELD_NO_ERROR_BOXES=1)",
             .given = &Options::noErrorBoxes},
            {.name = "--benchmark",
             .value = "[FILE]",
             .help = "Fly a fixed scripted path on the virtual clock (default " +
                     helpNumber(benchmarkDefaultFrames) + " frames, " +
                     helpNumber(benchmarkDefaultFrameMs) +
                     " ms a frame), or the recorded flight FILE (a name without a folder, such "
                     "as tour, is also looked for among the installed flights), and report "
                     "frame times",
             .kind = optionalText,
             .given = &Options::benchmark,
             .take = takeBenchmarkFlight},
            {.name = "--benchmark-json",
             .value = "FILE",
             .help = "With --benchmark: also write the figures and every frame's times as JSON",
             .kind = text,
             .field = &Options::benchmarkJson,
             .writes = true,
             .rules = {{needs, {"--benchmark"}, "--benchmark-json goes with --benchmark"}}},
            {.name = "--fps",
             .value = nullptr,
             .help = "Print the frame rate once a second",
             .given = &Options::fps},
            {.name = "--hud",
             .value = nullptr,
             .help = "Show the display of figures from the start (frame rate and time, scale "
                     "and quality, seed, hour, position and height; F3 shows and hides it), "
                     "also in the saved frames, the recording and the video",
             .given = &Options::hud},
            {.name = "--record",
             .value = "DIR",
             .help = "Write every frame as DIR/frame-000001.png, ... on the virtual clock "
                     "(default 1000/" +
                     helpNumber(recordDefaultFps) + " ms a frame)",
             .kind = text,
             .field = &Options::recordDir,
             .writes = true},
            {.name = "--record-flight",
             .value = "FILE",
             .help = "In the window: write what the flight reads from the clock, keys and mouse "
                     "into FILE",
             .kind = text,
             .field = &Options::recordFlight,
             .writes = true,
             .rules = {{excludes,
                        {"--replay", "--benchmark FILE"},
                        "--record-flight and --replay exclude each other"},
                       {excludes,
                        {"--headless"},
                        "--record-flight records the window's input: not with --headless"}}},
            {.name = "--replay",
             .value = "FILE",
             .help = "Fly the recorded flight FILE again, in a window or headless (at its "
                     "recorded size unless --size says otherwise)",
             .kind = text,
             .field = &Options::replay,
             .rules = {{excludes,
                        {"--benchmark FILE"},
                        "--benchmark FILE and --replay FILE exclude each other: both fly a "
                        "flight"}}},
            {.name = "--replay-speed",
             .value = "X",
             .help = "With --replay: fly X times as fast as recorded, from {min} to {max} "
                     "(default {default}): in a window on the wall clock, headless in the "
                     "--video",
             .kind = real,
             .field = &Options::replaySpeed,
             .min = minReplaySpeed,
             .max = maxReplaySpeed,
             .fallback = defaultReplaySpeed,
             .rules = {{needs, {"--replay"}, replaySpeedRefusal},
                       {excludes, {"--benchmark"}, replaySpeedRefusal}}},
            {.name = "--path",
             .value = "FILE",
             .help =
                 "Fly the camera path FILE (\"cragfield path 1\", keys placed by "
                 "--record-path or by hand): the camera is at each key at its time, the "
                 "light at its hour, and the run ends at the last key. In a window it plays on the "
                 "wall clock; headless, with --record or with --video its frames are "
                 "1/{default} s of its time apart (1/N with --fps-video N). A name without a "
                 "folder, such as golden-hour, is also looked "
                 "for among the installed paths",
             .kind = text,
             .take = takePath,
             .fallback = defaultFpsVideo,
             .rules = {{excludes,
                        {"--replay", "--benchmark FILE", "--camera", "--autopilot",
                         "--record-flight", "--record-path", "--frame-ms", "--screensaver",
                         "--root", "--window-id"},
                        "--path puts the camera at its keys: not with --replay, --benchmark "
                        "FILE, --camera, --autopilot, --record-flight, --record-path, --frame-ms "
                        "or a screensaver's --screensaver, --root and --window-id"}}},
            {.name = "--record-path",
             .value = "FILE",
             .help = "In the window: K adds the view as a key of the camera path FILE, "
                     "Backspace takes the last key back; the file is written whole at each "
                     "change, and a line on standard output says what it holds",
             .kind = text,
             .field = &Options::recordPath,
             .writes = true,
             .rules = {{excludes,
                        {"--headless", "--screensaver", "--root", "--window-id"},
                        "--record-path places keys with the window's K and Backspace: not with "
                        "--headless, --screensaver, --root or --window-id"}}},
            {.name = "--key-seconds",
             .value = "S",
             .help = "With --record-path: each key S seconds after the one before, from {min} "
                     "to {max}, instead of at the time since the first key",
             .kind = real,
             .field = &Options::keySeconds,
             .min = minKeySeconds,
             .max = maxKeySeconds,
             .rules = {{needs, {"--record-path"}, "--key-seconds goes with --record-path"}}},
            {.name = "--video",
             .value = "FILE",
             .help = "Encode the frames into FILE (.mp4 or .webm) with the ffmpeg program",
             .kind = text,
             .field = &Options::video,
             .writes = true,
             .endings = {".mp4", ".webm"}},
            {.name = "--fps-video",
             .value = "N",
             .help = "Frames a second of --video, from {min} to {max} (default {default})",
             .kind = whole,
             .field = &Options::fpsVideo,
             .min = 1,
             .max = maxFpsVideo,
             .fallback = defaultFpsVideo,
             .rules = {{needs, {"--video"}, "--fps-video goes with --video"}}},
            {.name = "--seed",
             .value = "N|random",
             .help = "Build the world from seed N ({min} to {max}) instead of the designed one; "
                     "random: pick one and print it",
             .kind = seed,
             .field = &Options::seed,
             .given = &Options::hasSeed,
             .take = takeSeedRandom,
             .draws = true,
             .min = 0,
             .max = UINT32_MAX,
             .rules = {{excludes,
                        {"--replay"},
                        "--seed and --replay exclude each other: the flight carries its world's "
                        "seed"}}},
            {.name = "--autopilot",
             .value = nullptr,
             .help = "The camera flies itself; a touch of the mouse or a key takes over",
             .given = &Options::autopilot,
             .rules = {{excludes,
                        {"--replay"},
                        "--autopilot and --replay exclude each other: a replay flies its "
                        "recorded input"}}},
            {.name = "--autopilot-idle",
             .value = "S",
             .help = "Seconds without a touch before the autopilot flies on, from {min} to {max} "
                     "(default {default})",
             .kind = real,
             .field = &Options::autopilotIdleS,
             .min = 0,
             .max = maxAutopilotIdleS,
             .fallback = defaultAutopilotIdleS,
             .rules = {{needs, {"--autopilot"}, "--autopilot-idle goes with --autopilot"}}},
            {.name = "--autopilot-speed",
             .value = "X",
             .help = "With --autopilot or a screensaver: fly X times as fast, from {min} to "
                     "{max} (default {default}); the clouds and the water keep pace, like a film "
                     "run faster",
             .kind = real,
             .field = &Options::autopilotSpeed,
             .min = minAutopilotSpeed,
             .max = maxAutopilotSpeed,
             .fallback = defaultAutopilotSpeed,
             .rules = {{needs,
                        {"--autopilot", "--screensaver", "--root", "--window-id"},
                        "--autopilot-speed goes with --autopilot (or a screensaver: "
                        "--screensaver, --root, --window-id)"}}},
            // Only the chunk decides the frame: anything else would draw a different one.
            {.name = "--redraw",
             .value = "FILE.png",
             .help = "Draw again, headless, the frame a PNG of this program shows (from its "
                     "text chunk, of which only the options that decide the pixels are taken); "
                     "with --screenshot OUT",
             .kind = text,
             .field = &Options::redraw,
             .rules = {{only,
                        {"--screenshot", "--no-error-boxes"},
                        "--redraw takes only --screenshot OUT (and --no-error-boxes)"},
                       {needs,
                        {"--screenshot"},
                        "--redraw needs --screenshot OUT: where to write the frame"}}},
            {.name = "--scale",
             .value = "S",
             .help = "Draw at S times the window's pixels, from {min} to {max}, and filter to "
                     "the window (above 1: smoother edges, for videos and screenshots)",
             .kind = real,
             .field = &Options::scale,
             .draws = true,
             .min = minScale,
             .max = maxScale},
            // The scale follows the frames' wall time: on a virtual clock the same command
            // would draw other frames at each run.
            {.name = "--target-fps",
             .value = "N",
             .help = "Let the picture follow the frame time to hold N frames a second, from "
                     "{min} to {max}: the quality levels from --quality down to low first, then "
                     "the scale between --scale-min and 1 (or --scale); on the wall clock only: "
                     "not with --headless, --record, --video, --ticks or --frame-ms",
             .kind = whole,
             .field = &Options::targetFps,
             .min = 1,
             .max = maxTargetFps,
             .rules = {{excludes,
                        {"--headless", "--record", "--video", "--ticks", "--frame-ms"},
                        "--target-fps follows the wall clock: not with --headless, --record, "
                        "--video, --ticks or --frame-ms, whose virtual clock would make each "
                        "run of the same command draw different frames"}}},
            {.name = "--scale-min",
             .value = "S",
             .help = "With --target-fps: the lowest scale, from {min} to {max} and at most --scale "
                     "(default {default})",
             .kind = real,
             .field = &Options::scaleMin,
             .min = minScale,
             .max = maxScale,
             .fallback = minScale,
             .rules = {{needs, {"--target-fps"}, "--scale-min goes with --target-fps"}}},
            {.name = "--quality",
             .value = "designed|high|medium|low",
             .help = "The picture's level (default designed): each lower one draws a little "
                     "differently, and faster; with --target-fps the lowest it may step down to "
                     "before the scale",
             .kind = choice,
             .field = &Options::quality,
             .draws = true},
            {.name = "--vsync",
             .value = "on|off",
             .help = "on: wait for the display's refresh to present (default off)",
             .kind = onOff,
             .field = &Options::vsync,
             .given = &Options::hasVsync},
            {.name = "--sun",
             .value = "ELEVATION,AZIMUTH",
             .help = "Light the world by a sun that stands ELEVATION degrees above the horizon "
                     "({min} to {max}; below 0 twilight, then night under the moon and stars) "
                     "at AZIMUTH degrees, the camera's bearing: a camera at yaw A looks towards "
                     "a sun at azimuth A (0 along -z, 90 along -x, 270 along +x, the east). The "
                     "designed sun's direction is 35.2643897,315. Any light option draws under "
                     "the daylight sky, which differs from the designed picture everywhere",
             .kind = sun,
             .take = takeSun,
             .draws = true,
             .min = minSunElevation,
             .max = maxSunElevation,
             .rules = {{excludes,
                        {"--time-of-day", "--day-length"},
                        "--sun stands still; --time-of-day and --day-length put the sun on the "
                        "day's path: give one or the other"},
                       {excludes, {"--replay"}, lightReplayRefusal}}},
            {.name = "--time-of-day",
             .value = "TIME",
             .help = "The sun on its day's path at TIME: dawn, morning, noon, afternoon, dusk, "
                     "night, an hour from 0 to 24 (it rises in the east, +x, azimuth 270, at 6 "
                     "and sets in the west, -x, azimuth 90, at 18), or random: pick an hour "
                     "and print it",
             .kind = timeOfDay,
             .take = takeTimeOfDay,
             .draws = true,
             .rules = {{excludes, {"--replay"}, lightReplayRefusal}}},
            {.name = "--day-length",
             .value = "MINUTES",
             .help = "The sun runs through a whole day in MINUTES ({min} to {max}) of the "
                     "frames' clock, from --time-of-day (default dawn)",
             .kind = real,
             .take = takeDayLength,
             .draws = true,
             .min = 0.01,
             .max = maxDayLengthMinutes,
             .rules = {{excludes, {"--replay"}, lightReplayRefusal}}},
            {.name = "--haze",
             .value = "H",
             .help = "Haze from {min} (clear air, thin fog) to {max} (a hazy day, thick fog); "
                     "0.5 gives the designed fog's density (under the daylight sky), each 0.25 "
                     "doubles it",
             .kind = real,
             .take = takeHaze,
             .draws = true,
             .min = 0,
             .max = 1,
             .rules = {{excludes, {"--replay"}, lightReplayRefusal}}},
            {.name = "--clouds",
             .value = "C",
             .help = "Cloud cover from {min} (clear) to {max} (overcast: the sun dimmed, the "
                     "light soft); 0.5 gives the designed cover (under the daylight sky)",
             .kind = real,
             .take = takeClouds,
             .draws = true,
             .min = 0,
             .max = 1,
             .rules = {{excludes, {"--replay"}, lightReplayRefusal}}},
            {.name = "--frame-range",
             .value = "A-B",
             .help = "With --headless: draw only frames A to B of the flight (from 1 to {max}; "
                     "A- to its end); the frames before A are flown, not drawn. A frame already "
                     "in --record DIR is not drawn again, and a --video chunk that exists is "
                     "complete: a render farm's task",
             .kind = frameRange,
             .field = std::pair{&Options::rangeFirst, &Options::rangeLast},
             .min = 1,
             .max = maxFrames,
             .rules = {{needs,
                        {"--headless"},
                        "--frame-range draws part of a flight headless: add --headless"}}},
            {.name = "--count-frames",
             .value = nullptr,
             .help = "With --headless: print how many frames the run draws (a path's from its "
                     "keys' times and the frame rate, a replay's from its file, at most "
                     "--frames; 0: it has no end) and end, drawing and writing nothing: a "
                     "render farm's count",
             .given = &Options::countFrames,
             .rules = {{needs,
                        {"--headless"},
                        "--count-frames counts a headless run's frames: add --headless"}}},
            {.name = "--screensaver",
             .value = nullptr,
             .help = "Full screen, the cursor hidden, until a key, a mouse button or a mouse "
                     "movement of more than a few pixels ends it with status 0",
             .given = &Options::screensaver,
             .rules = {{excludes,
                        {"--headless", "--window", "--root", "--window-id", "--benchmark",
                         "--replay", "--record-flight"},
                        "--screensaver runs full screen on its own: not with --headless, "
                        "--window, --root, --window-id, --benchmark, --replay or "
                        "--record-flight"}}},
            {.name = "--monitors",
             .value = "each|primary|span",
             .help =
                 "With --screensaver: each monitor shows the landscape at its own size "
                 "(default), the primary only with the others black, or one view spans them all",
             .kind = choice,
             .field = &Options::monitors,
             .rules = {{needs, {"--screensaver"}, "--monitors goes with --screensaver"}}},
            {.name = "--root",
             .value = nullptr,
             .help = "Draw into the window a screensaver hands over (XSCREENSAVER_WINDOW), else "
                     "into the root window: xscreensaver's hack (also -root)",
             .given = &Options::hostRoot,
             .rules = {{excludes, {"--headless", "--window"}, hostRefusal}}},
            {.name = "--window-id",
             .value = "ID",
             .help = "Draw into the X window ID, decimal or 0x hex, that a screensaver hands "
                     "over (also -window-id)",
             .kind = windowId,
             .field = &Options::hostWindow,
             .environment = "XSCREENSAVER_WINDOW",
             .rules = {{excludes, {"--headless", "--window"}, hostRefusal}}},
        };
        // Numbers are put into the help only after all entries exist. "--frames" gets maxFrames's
        // digits for {max}, and maxBenchmarkFrames for {narrowedMax}.
        for (OptionEntry& entry : entries) fillHelpNumbers(entry);
        // The filled entries become the static table; nothing changes them afterwards.
        return entries;
    }();
    // Every caller shares this one vector, so no caller may keep it past the program's end or
    // expect a copy.
    return table;
}

// Roff escapes: a hyphen is \-, a backslash \e; a line must not begin with a dot.
static std::string roff(const std::string& text) {
    // "--frames" becomes "\-\-frames" and a backslash becomes \e, so roff prints the characters
    // rather than reading them as hyphens or escapes.
    std::string out;
    for (char c : text) {
        if (c == '-')
            out += "\\-";
        else if (c == '\\')
            out += "\\e";
        else
            out += c;
    }
    // Only the text's very start is checked. A leading dot or quote would make roff read a
    // request, and \& is an empty character that stops it.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

// One .TP item per table entry, in the table's order, then the two flags CLI11 adds itself.
std::string manPageOptions() {
    std::string page;
    for (const OptionEntry& entry : optionTable()) {
        page += ".TP\n";
        // .BI alternates bold and italic: the name in bold, then the value in italic with a space
        // before it, both quoted.
        if (entry.value)
            page += ".BI \"" + roff(entry.name) + "\" \" " + roff(entry.value) + "\"\n";
        else
            page += ".B " + roff(entry.name) + "\n";
        // Every help text is given a closing period here, so the table's texts carry none.
        page += roff(entry.help) + ".\n";
    }
    // --help and --version are not in the table, so their items are written by hand.
    page += ".TP\n.B \\-\\-help\nPrint this help message and exit.\n";
    page += ".TP\n.B \\-\\-version\nDisplay program version information and exit.\n";
    return page;
}

// The place of word among the words of choices ("a|b|c"), or -1.
static int choiceIndex(std::string_view choices, std::string_view word) {
    // The word's position among the choices. "medium" in "designed|high|medium|low" gives 2, and
    // storeField stores that position, so the order of the words decides the stored number.
    for (int index = 0;; index++) {
        const size_t bar = choices.find('|');
        // substr up to npos takes the last word whole.
        if (choices.substr(0, bar) == word) return index;
        // -1 after the last word fails, so an empty choices matches only an empty word.
        if (bar == std::string_view::npos) return -1;
        choices.remove_prefix(bar + 1);
    }
}

// "a, b or c" for "a|b|c".
static std::string choiceList(std::string_view choices) {
    // Every bar but the last becomes ", ", and the last becomes " or ". "each|primary|span" gives
    // "each, primary or span", and a single word stays as it is.
    std::string list(choices);
    for (size_t bar; (bar = list.find('|')) != std::string::npos;)
        list.replace(bar, 1, list.find('|', bar + 1) == std::string::npos ? " or " : ", ");
    return list;
}

// A file name that ends in one of endings (any name, when there are none).
static std::string checkEnding(const std::string& text, const std::vector<const char*>& endings) {
    // list is completed only when no ending matches, because a match returns at once.
    std::string list;
    for (size_t i = 0; i < endings.size(); i++) {
        const std::string ending = endings[i];
        // Any case: OUT.PNG is a PNG too.
        if (text.size() > ending.size() &&
            std::equal(ending.begin(), ending.end(), text.end() - long(ending.size()),
                       [](char a, char b) { return a == std::tolower(uint8_t(b)); }))
            return {};
        // ", " between endings and " or " before the last: ".mp4 or .webm".
        list += (i == 0 ? "" : i + 1 == endings.size() ? " or " : ", ") + ending;
    }
    // No endings means any name passes.
    if (endings.empty()) return {};
    return "the file name must end in " + list + ": " + text;
}

// One of the words of choices ("a|b|c"), or what they are, with the nearest when it is close
// (as for an option's name).
static std::string checkChoice(std::string_view choices, const std::string& text) {
    // An exact word is accepted; case counts here.
    if (choiceIndex(choices, text) >= 0) return {};
    std::string problem = "expected " + choiceList(choices) + ": " + text, nearest;
    // The same closeness rule as option names: at most two edits and no more than a third of the
    // text. "hgh" against "high" (1 edit, 3 <= 3) suggests 'high'.
    size_t best = 3;
    for (std::string_view rest = choices;;) {
        const size_t bar = rest.find('|');
        const std::string_view word = rest.substr(0, bar);
        // Each word is measured against the whole text, and a tie keeps the earlier word.
        const size_t distance = editDistance(text, word);
        if (distance < best && distance * 3 <= text.size()) {
            best = distance;
            nearest = word;
        }
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
    }
    if (!nearest.empty()) problem += "; did you mean '" + nearest + "'?";
    return problem;
}

// Checks one value as its entry's kind reads it and fills the matching members of value. An empty
// result means it passed. max is passed apart from the entry so the narrowed maximum can replace
// entry.max.
static std::string readOptionValue(const OptionEntry& entry, double max, OptionValue* value) {
    const std::string& text = value->text;
    switch (entry.kind) {
    // Flags carry no text, and an optional value is any text at all, so there is nothing to check.
    case OptionKind::flag:
    case OptionKind::optionalText:
        return {};
    case OptionKind::text:
        // An empty name would write nothing and say nothing.
        if (text.empty()) return "expected a file name, not an empty one";
        // The name must end in one of the entry's endings when it lists any: --video needs .mp4 or
        // .webm.
        return checkEnding(text, entry.endings);
    case OptionKind::whole:
        // The table's bounds are doubles; here they become whole-number bounds.
        return parseWholeNumber(text, (long long)entry.min, (long long)max, &value->whole);
    case OptionKind::real:
        return parseRealNumber(text, entry.min, max, &value->real);
    case OptionKind::size:
        return parseSize(text, (long long)max, &value->width, &value->height);
    case OptionKind::camera:
        return parseCamera(text, &value->camera);
    case OptionKind::seed:
        // "random" passes without a number, and whole stays 0. storeField then leaves the seed
        // field alone.
        if (text == "random") return {};
        return parseWholeNumber(text, (long long)entry.min, (long long)max, &value->whole);
    case OptionKind::onOff:
        if (text == "on" || text == "off") return {};
        return "expected on or off: " + text;
    case OptionKind::choice:
        // The entry's value name, such as "each|primary|span", is also its list of words.
        return checkChoice(entry.value, text);
    case OptionKind::windowId:
        return parseWindowId(text, &value->id);
    case OptionKind::frameRange:
        // The frame range's maximum is the entry's, or the narrowed one.
        return parseFrameRange(text, (long long)max, &value->whole, &value->last);
    case OptionKind::sun:
        // The sun's elevation bounds come from the entry. The azimuth's bounds are fixed in
        // parseSun.
        return parseSun(text, entry.min, max, &value->real, &value->second);
    case OptionKind::timeOfDay:
        return parseTimeOfDay(text, &value->real);
    }
    // Reached only by a kind not listed in the switch.
    return {};
}

// The first rule of the table that the options given break; empty when they keep them all.
// given holds the names on the command line, "--benchmark FILE", and --window-id when
// XSCREENSAVER_WINDOW named a window; typed only those on the command line.
static std::string breakRules(const std::vector<std::string>& given,
                              const std::vector<std::string>& typed) {
    // A linear membership test on a list of names.
    auto has = [](const std::vector<std::string>& names, std::string_view name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    for (const OptionEntry& entry : optionTable()) {
        // Only the rules of options that were given are checked.
        if (!has(given, entry.name)) continue;
        for (const OptionRule& rule : entry.rules) {
            bool any = false;
            // any tells whether at least one of the rule's names was given, including "--benchmark
            // FILE" and a --window-id from the environment.
            for (const char* name : rule.names) any = any || has(given, name);
            // needs: none of its names given. --benchmark-json without --benchmark stops here.
            if (rule.how == OptionRule::needs && !any) return rule.refusal;
            // excludes: any of its names given. Both options' rules can say so; the first in the
            // table speaks.
            if (rule.how == OptionRule::excludes && any) return rule.refusal;
            // Only an "only" rule goes on past here.
            if (rule.how != OptionRule::only) continue;
            // Checked against typed alone, so an option that came from the environment never
            // breaks it. "--redraw a.png --screenshot b.png --hud" gives the refusal followed by
            // ", not --hud".
            for (const std::string& other : typed)
                if (other != entry.name &&
                    std::none_of(rule.names.begin(), rule.names.end(),
                                 [&](const char* name) { return other == name; }))
                    return rule.refusal + (", not " + other);
        }
    }
    // An empty result means every rule of every given option holds.
    return {};
}

// The value into the member the entry's field names; false when that member is not of a type
// the entry's kind reads into.
static bool storeField(const OptionEntry& entry, const OptionValue& value, Options* options) {
    using enum OptionKind;
    // Each alternative the field may hold accepts only certain kinds. On a mismatch nothing is
    // stored and the result is false, which optionFieldFits relies on.
    const OptionKind kind = entry.kind;
    Options& o = *options;
    return std::visit(
        [&]<class Field>(Field field) {
            if constexpr (std::is_same_v<Field, std::monostate>) {
                // No field: nothing to store, so the entry's given member or take does the work.
                return true;
            } else if constexpr (std::is_same_v<Field, bool Options::*>) {
                if (kind != onOff) return false;
                // onOff: "on" is true, and anything else, which readOptionValue limits to "off",
                // is false.
                o.*field = value.text == "on";
            } else if constexpr (std::is_same_v<Field, int Options::*>) {
                if (kind != whole && kind != choice) return false;
                // A choice stores its word's position, from 0.
                o.*field = kind == whole ? int(value.whole) : choiceIndex(entry.value, value.text);
            } else if constexpr (std::is_same_v<Field, long Options::*>) {
                if (kind != whole) return false;
                o.*field = long(value.whole);
            } else if constexpr (std::is_same_v<Field, uint32_t Options::*>) {
                // Only whole and seed kinds fit a 32-bit field.
                if (kind != whole && kind != seed) return false;
                // A random seed is drawn by the caller, into the designed one's place.
                if (kind != seed || value.text != "random") o.*field = uint32_t(value.whole);
            } else if constexpr (std::is_same_v<Field, uint64_t Options::*>) {
                if (kind != windowId) return false;
                // The id passed parseWindowId's 32-bit limit.
                o.*field = value.id;
            } else if constexpr (std::is_same_v<Field, float Options::*>) {
                if (kind != real) return false;
                // A float field gets the checked double narrowed.
                o.*field = float(value.real);
            } else if constexpr (std::is_same_v<Field, double Options::*>) {
                if (kind != real) return false;
                o.*field = value.real;
            } else if constexpr (std::is_same_v<Field, MonitorUse Options::*>) {
                if (kind != choice) return false;
                // The choice's position becomes the MonitorUse value, so "each|primary|span" must
                // follow that enum's order.
                o.*field = MonitorUse(choiceIndex(entry.value, value.text));
            } else if constexpr (std::is_same_v<Field, std::string Options::*>) {
                if (kind != text && kind != optionalText) return false;
                // Text, optional or not, is stored as typed: any installed-flight search happens
                // in a take.
                o.*field = value.text;
            } else if constexpr (std::is_same_v<Field, CameraStart Options::*>) {
                if (kind != camera) return false;
                o.*field = value.camera;
            } else if constexpr (std::is_same_v<Field, std::pair<int Options::*, int Options::*>>) {
                // A size's width and height go into the pair's first and second members.
                if (kind != size) return false;
                o.*(field.first) = value.width;
                o.*(field.second) = value.height;
            } else {
                // Every other alternative was handled above. If a new one is added to the field's
                // variant without a branch, this assert fails the build instead of it being
                // silently skipped.
                static_assert(std::is_same_v<Field, std::pair<long Options::*, long Options::*>>);
                if (kind != frameRange) return false;
                // A frame range: first frame into the first member, last frame (0 for "to the
                // end") into the second.
                o.*(field.first) = long(value.whole);
                o.*(field.second) = long(value.last);
            }
            // The kind matched and the value was stored.
            return true;
        },
        entry.field);
}

// Tells whether an entry's field, given member, take and kind agree. A flag must have no field but
// a given member. A valued option without a field must have a take. Any other entry is tried
// against a scratch Options with an empty value, so only the type-against-kind test decides, and
// nothing real is written.
bool optionFieldFits(const OptionEntry& entry) {
    const bool valueless = std::holds_alternative<std::monostate>(entry.field);
    // A flag has nothing to store, so it fits only by setting its given member.
    if (entry.kind == OptionKind::flag) return valueless && entry.given;
    Options scratch;
    // storeField on an empty value may store defaults or -1 for a choice, but only into scratch.
    return valueless ? entry.take != nullptr : storeField(entry, OptionValue{}, &scratch);
}

// A given option's value, read without trouble, into options where its entry says.
static void storeOption(const OptionEntry& entry, const OptionValue& value, Options* options) {
    // The result is not looked at here. A field that does not fit the kind stores nothing and lets
    // given and take still run.
    storeField(entry, value, options);
    // given is set after the field, so the member's flag is true only for options that were read
    // without trouble.
    if (entry.given) options->*entry.given = true;
    // take runs last and sees the field already stored, so it may add to or override it.
    if (entry.take) entry.take(value, options);
}

// How the rules name an option given with the value it may leave out: "--benchmark FILE".
static std::string withItsValue(const OptionEntry& entry) {
    // The value name must be bracketed: "[FILE]" becomes "FILE", giving "--benchmark FILE". It is
    // called only for optional-text entries.
    const std::string_view value = entry.value; // "[FILE]"
    return entry.name + (" " + std::string(value.substr(1, value.size() - 2)));
}

// The command line into options: -1 to go on, 0 after --help or --version (printed), or 2
// with what is wrong in problem.
static int parseInto(int argc, const char* const* argv, Options* options, std::string* problem);

// Status 2 is printed here with a pointer to --help. For 0 the help or version was already
// printed, and -1 prints nothing.
int parseOptions(int argc, const char* const* argv, Options* options) {
    std::string problem;
    // problem stays empty unless the status is 2.
    const int status = parseInto(argc, argv, options, &problem);
    if (status == 2)
        std::fprintf(stderr, "cragfield: %s\nTry 'cragfield --help' for more information.\n",
                     problem.c_str());
    return status;
}

// What a PNG's redraw text may carry: the options that decide the pixels. A picture from
// elsewhere must not make the program write files, open windows or read other files.
static std::string redrawTextProblem(const std::vector<std::string>& args) {
    // Index 0 is skipped, because it plays the program name just as argv[0] does.
    for (size_t i = 1; i < args.size(); i++) {
        const std::string& arg = args[i];
        // A word is an option when a dash is followed by something other than a digit or a dot, so
        // a camera value like "-536.35,..." is not taken for one.
        const bool option =
            arg.size() > 1 && arg[0] == '-' && !std::isdigit(uint8_t(arg[1])) && arg[1] != '.';
        if (!option) continue;
        // "--camera=..." is judged by "--camera".
        const OptionEntry* entry = findOption(arg.substr(0, arg.find('=')));
        // Both unknown names and known ones that do not decide the pixels are refused.
        // --screenshot, --redraw and --no-error-boxes are among the latter, so the text can never
        // name an output or another PNG.
        if (!entry || !entry->draws)
            return "it holds " + arg.substr(0, arg.find('=')) +
                   ", which does not decide a frame's pixels: a picture may carry only those";
    }
    return {};
}

static int parseInto(int argc, const char* const* argv, Options* options, std::string* out) {
    // The app's description becomes the first lines of --help's output.
    CLI::App app{"Cragfield: a real-time fly-through of an endless mountain landscape.\n"
                 "Mouse turns, W/A/S/D or the arrow keys fly, Space flies faster, Shift shows "
                 "the mesh, F12 saves the frame, F11 or Alt+Enter switches full screen, Escape "
                 "quits.",
                 "cragfield"};
    // --version makes parse throw CallForVersion, whose message is printed below.
    app.set_version_flag("--version", "cragfield " CRAGFIELD_VERSION);

    // Every value comes in as text and is checked below, so that every refusal says in plain
    // words what the program takes.
    const std::vector<OptionEntry>& table = optionTable();
    // CLI11 keeps a reference to each values[i].text once it is bound below, so this vector must
    // not grow or shrink after the loop.
    std::vector<OptionValue> values(table.size());
    std::vector<CLI::Option*> cliOptions(table.size());
    // Every table entry becomes a CLI11 option with the same index as its value and entry.
    for (size_t i = 0; i < table.size(); i++) {
        const OptionEntry& entry = table[i];
        // An entry without a value name is a flag. Its count is read after parsing.
        if (!entry.value) {
            cliOptions[i] = app.add_flag(entry.name, entry.help);
        } else {
            // type_name shows the entry's value name, such as "WxH", in CLI11's help.
            cliOptions[i] =
                app.add_option(entry.name, values[i].text, entry.help)->type_name(entry.value);
            // A bracketed value name, "[FILE]" for --benchmark, makes the value optional: zero or
            // one word.
            if (entry.value[0] == '[') cliOptions[i]->expected(0, 1);
        }
    }

    std::string& problem = *out;
    // Negative values are glued and screensaver spellings renamed before anything else looks at
    // the words.
    std::vector<std::string> args = joinNegativeValues(argc, argv);
    // The unknown-option check runs first, so its suggestion is the message rather than CLI11's.
    problem = unknownOption(args);
    std::reverse(args.begin(), args.end()); // CLI11 takes a reversed vector
    // A word that is no option's value is ours to word, not CLI11's.
    app.allow_extras();
    try {
        // CLI11 parses only when no unknown option was found.
        if (problem.empty()) app.parse(args);
    } catch (const CLI::CallForHelp& e) {
        // --help prints the whole help and ends with status 0, before any value is checked.
        std::printf("%s", app.help().c_str());
        return 0;
    } catch (const CLI::CallForVersion& e) {
        std::printf("%s\n", e.what());
        return 0;
    } catch (const CLI::ParseError& e) {
        // Any other CLI11 error keeps CLI11's own words as the problem.
        problem = e.what();
    }
    // Only the first stray word is named.
    if (problem.empty() && !app.remaining().empty())
        problem = "unexpected argument '" + app.remaining().front() +
                  "': options begin with --, and only the options that take a value are "
                  "followed by one";

    // Every parse starts from the defaults: what it gives is the command line's alone. The
    // light's options stand the sun still unless they put it on its day, which starts at dawn.
    *options = Options{};
    // The sun stands still unless --time-of-day or --day-length clears this, so --haze alone
    // lights a standing sun.
    options->light.fixedSun = true;
    // The first named time is the day's start when only --day-length is given.
    options->light.hour = namedTimes[0].hour;

    // given: the names the rules see, typed: those on the command line.
    std::vector<std::string> typed;
    for (size_t i = 0; i < table.size(); i++) {
        // A flag or option is given when CLI11 saw it at least once.
        values[i].given = cliOptions[i]->count() > 0;
        if (values[i].given) typed.push_back(table[i].name);
    }
    // given begins as typed, and gains the value-carrying and environment names below.
    std::vector<std::string> given = typed;
    // Each value as its kind reads it, in the table's order, stored where its entry says.
    for (size_t i = 0; i < table.size(); i++) {
        const OptionEntry& entry = table[i];
        if (!values[i].given) continue;
        // The narrowed maximum applies only when the narrowing option was typed. --frames with
        // --benchmark is held to maxBenchmarkFrames.
        const bool narrowed = entry.narrowedBy && std::find(typed.begin(), typed.end(),
                                                            entry.narrowedBy) != typed.end();
        const std::string trouble =
            readOptionValue(entry, narrowed ? entry.narrowedMax : entry.max, &values[i]);
        // A good value is stored even after an earlier problem. Only the first problem is kept,
        // and any problem makes the status 2.
        if (trouble.empty())
            storeOption(entry, values[i], options);
        else if (problem.empty())
            problem = entry.name + (": " + trouble);
        // --benchmark with a file also counts as "--benchmark FILE", which --camera, --replay,
        // --path and --record-flight exclude.
        if (entry.kind == OptionKind::optionalText && !values[i].text.empty())
            given.push_back(withItsValue(entry));
    }
    // A variable that stands for an option keeps its rules (the screensaver names its window
    // in the environment of the hack it starts).
    for (size_t i = 0; i < table.size(); i++) {
        const OptionEntry& entry = table[i];
        // An environment variable stands in only when its option was not typed and the variable is
        // not empty. XSCREENSAVER_WINDOW gives --window-id.
        const char* text = entry.environment ? std::getenv(entry.environment) : nullptr;
        if (values[i].given || !text || !*text) continue;
        values[i].text = text;
        // No narrowing applies to an environment value.
        const std::string trouble = readOptionValue(entry, entry.max, &values[i]);
        if (trouble.empty())
            storeOption(entry, values[i], options);
        else if (problem.empty())
            problem = entry.environment + (": " + trouble);
        // The name joins given, whether or not its text passed, but not typed. So its excludes
        // rules still apply: XSCREENSAVER_WINDOW set with --window typed is refused, while
        // --redraw's only rule ignores it.
        given.push_back(entry.name);
    }

    // The platform checks run after the values were stored, since they read the stored flags.
    if (problem.empty() && options->gles && !platformOffersGLES())
        problem = "--gles is not offered on this platform: OpenGL ES contexts come from EGL and "
                  "SDL, which only the Linux build uses; leave --gles out for desktop OpenGL";
    if (problem.empty() && options->headless && !platformOffersHeadless())
        problem = "--headless is not offered on this platform: off-screen drawing needs EGL, "
                  "which only the Linux build has; use --window WxH for a window of that size";
    // Rules are checked only when nothing else is wrong, and the first broken one is the message.
    if (problem.empty()) problem = breakRules(given, typed);
    // The rules that are not one option needing or excluding others.
    if (problem.empty() && options->scaleMin > options->scale) {
        char limits[120];
        std::snprintf(limits, sizeof limits,
                      "--scale-min %g is above the highest scale, %g (--scale, or 1)",
                      double(options->scaleMin), double(options->scale));
        problem = limits;
    }
    // Headless there is no Escape: something on the command line must end the run.
    const bool ends = options->frames > 0 || options->benchmark || !options->replay.empty() ||
                      !options->path.empty() || options->rangeLast > 0;
    // A screenshot alone counts as an end, because such a run draws one frame.
    if (problem.empty() && options->headless && !ends && options->screenshot.empty())
        problem = "--headless has nothing to end it: give --frames N, --screenshot FILE (one "
                  "frame), --replay FILE, --path FILE or --benchmark";
    // Every range of a flight must fly the same world.
    const bool range = options->rangeFirst > 0;
    if (problem.empty() && range && options->seedRandom)
        problem = "--frame-range and --seed random exclude each other: every range must fly the "
                  "same world; give --seed N";
    if (problem.empty() && range && options->timeOfDayRandom)
        problem = "--frame-range and --time-of-day random exclude each other: every range must "
                  "fly in the same light; give --time-of-day HOUR";
    // An empty screenshot name has no dot and passes.
    if (problem.empty()) problem = pictureFormatProblem(options->screenshot);
    if (problem.empty() && !options->redraw.empty()) {
        // A copy, since options is replaced further down.
        const std::string png = options->redraw;
        std::vector<std::string> redrawArgs;
        std::string chunk, trouble;
        // Reading, splitting and judging the PNG's text happen in that order, and the first
        // failure is the problem.
        if (!readPngRedrawText(png, &chunk, &trouble))
            problem = "--redraw: " + trouble;
        else if (!splitRedrawText(chunk, &redrawArgs))
            problem =
                "--redraw: " + png + ": the redraw text is not a command line of this program";
        else if (const std::string refused = redrawTextProblem(redrawArgs); !refused.empty())
            problem = "--redraw: " + png + ": its redraw text: " + refused;
        if (problem.empty()) {
            // Always headless, whatever the text says, and written only where this command
            // line says.
            if (std::find(redrawArgs.begin(), redrawArgs.end(), "--headless") == redrawArgs.end())
                redrawArgs.push_back("--headless");
            // The text cannot carry --screenshot, as redrawTextProblem refuses it, so this command
            // line's OUT is the only output.
            redrawArgs.push_back("--screenshot");
            redrawArgs.push_back(options->screenshot);
            // --no-error-boxes comes from this command line for the same reason.
            if (options->noErrorBoxes) redrawArgs.push_back("--no-error-boxes");
            // The pointers point into redrawArgs' strings, which live until this block ends. Index
            // 0 is the text's first word, which joinNegativeValues skips as the program name.
            std::vector<const char*> redrawArgv;
            for (const std::string& a : redrawArgs) redrawArgv.push_back(a.c_str());
            Options redrawn;
            std::string refused;
            // The built command line goes through every check again, rules included. It holds no
            // --redraw, since the text may not carry one, so this goes one level deep. Any status
            // but -1 refuses it.
            if (parseInto(int(redrawArgv.size()), redrawArgv.data(), &redrawn, &refused) != -1) {
                problem = "--redraw: " + png + ": its redraw text: " + refused;
            } else {
                // The redrawn options replace this command line's wholly, but keep the PNG they
                // came from.
                redrawn.redraw = png;
                *options = redrawn;
                // -1 means parsing succeeded and the program goes on to draw.
                return -1;
            }
        }
    }
    // -1 to go on, 2 with problem set.
    return problem.empty() ? -1 : 2;
}

// Checks the four output files, in this order. The first that cannot be written is reported on
// standard error, and the result is false. Empty paths were not asked for and are skipped.
bool checkOutputPaths(const Options& options) {
    // Each output's option name is paired with a reference to its path in options, so nothing is
    // copied.
    const struct {
        const char* option;
        const std::string& path;
    } outputs[] = {{"--screenshot", options.screenshot},
                   {"--benchmark-json", options.benchmarkJson},
                   {"--video", options.video},
                   {"--record-path", options.recordPath}};
    for (const auto& output : outputs) {
        std::string error;
        // checkOutputPath fills error with the reason when the path cannot be written.
        if (output.path.empty() || checkOutputPath(output.path, &error)) continue;
        std::fprintf(stderr, "cragfield: %s: cannot write %s\n", output.option, error.c_str());
        return false;
    }
    // Every output that was asked for can be written.
    return true;
}
