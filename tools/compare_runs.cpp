// compare_runs.cpp: cragfield-compare A.json B.json: two benchmark reports side by side, each
// figure with its ratio B / A (called better or worse only beyond the runs' own spread), the
// machines when they differ, and a plain warning for every way the runs differ that makes
// their figures not comparable (program version, size, scale, quality level, light, flight,
// surface, renderer).
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

struct Figure {
    const char* label;
    std::vector<const char*> path; // keys into the report
    const char* unit;
    bool higherIsBetter;
};

const Figure figures[] = {
    {"Score", {"score"}, "FPS", true},
    {"Average FPS", {"averageFps"}, "FPS", true},
    {"FPS (median)", {"fps"}, "FPS", true},
    {"1% low", {"onePercentLowFps"}, "FPS", true},
    {"Median frame", {"medianMs"}, "ms", false},
    {"5th percentile", {"p5Ms"}, "ms", false},
    {"95th percentile", {"p95Ms"}, "ms", false},
    {"99th percentile", {"p99Ms"}, "ms", false},
    {"Shortest frame", {"minMs"}, "ms", false},
    {"Longest frame", {"maxMs"}, "ms", false},
    {"Terrain pass", {"terrainMs"}, "ms", false},
    {"Shading pass", {"shadingMs"}, "ms", false},
    {"Filter pass", {"filterMs"}, "ms", false},
    {"Rest", {"restMs"}, "ms", false},
    {"Patches", {"patches"}, "", false},
    {"First frame", {"startupMs", "firstFrame"}, "ms", false},
    {"Peak memory", {"peakMemoryBytes"}, "MB", false},
};

const json* find(const json& report, const std::vector<const char*>& path) {
    const json* at = &report;
    for (const char* key : path) {
        if (!at->is_object() || !at->contains(key)) return nullptr;
        at = &(*at)[key];
    }
    return at;
}

// A value as text for the warnings: strings bare, anything else as JSON; "none" if absent.
std::string shown(const json& report, const std::vector<const char*>& path) {
    const json* value = find(report, path);
    if (!value || value->is_null()) return "none";
    if (value->is_number_float()) {
        char text[32];
        std::snprintf(text, sizeof text, "%.10g", value->get<double>());
        return text;
    }
    return value->is_string() ? value->get<std::string>() : value->dump();
}

bool load(const char* path, json* report) {
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in || in.bad()) {
        std::fprintf(stderr, "cragfield-compare: cannot read %s: %s\n", path,
                     errno ? std::strerror(errno) : "not a readable file");
        return false;
    }
    *report = json::parse(text, nullptr, false);
    if (report->is_discarded() || !report->is_object() ||
        report->value("format", "") != "cragfield-benchmark") {
        std::fprintf(stderr,
                     "cragfield-compare: %s is not a Cragfield benchmark report (from "
                     "--benchmark-json)\n",
                     path);
        return false;
    }
    return true;
}

// Where the runs differ in what they ran, each a reason their figures cannot be compared.
std::vector<std::string> differences(const json& a, const json& b) {
    struct Aspect {
        const char* what;
        std::vector<std::vector<const char*>> paths;
    } aspects[] = {
        {"program version", {{"programVersion"}}},
        {"size", {{"width"}, {"height"}}},
        {"scale", {{"scale"}, {"targetFps"}, {"scaleMin"}}},
        {"quality level", {{"quality"}}},
        {"light", {{"flight", "light"}}},
        {"flight",
         {{"flight", "name"},
          {"flight", "seed"},
          {"flight", "autopilot"},
          {"flight", "autopilotSpeed"},
          {"frames"},
          {"frameMs"}}},
        {"surface", {{"surface"}, {"vsync"}}},
        {"renderer", {{"vendor"}, {"renderer"}, {"version"}}},
    };
    std::vector<std::string> found;
    for (const Aspect& aspect : aspects) {
        std::string left, right;
        for (const auto& path : aspect.paths) {
            const std::string x = shown(a, path), y = shown(b, path);
            if (x == y) continue;
            left += (left.empty() ? "" : ", ") + std::string(path.back()) + " " + x;
            right += (right.empty() ? "" : ", ") + std::string(path.back()) + " " + y;
        }
        if (!left.empty())
            found.push_back(std::string("the ") + aspect.what + " differs: " + left + " against " +
                            right);
    }
    return found;
}

// How far the run's frames spread about their median, as a share of it: half the distance from
// the 5th to the 95th percentile. A difference within it is the runs' own noise.
double spreadOf(const json& report) {
    const json *p5 = find(report, {"p5Ms"}), *p95 = find(report, {"p95Ms"}),
               *median = find(report, {"medianMs"});
    if (!p5 || !p95 || !median || !p5->is_number() || !p95->is_number() || !median->is_number() ||
        median->get<double>() <= 0)
        return 0;
    return (p95->get<double>() - p5->get<double>()) / (2 * median->get<double>());
}

// The machine, as the report names it: its CPU and its renderer.
std::string machineOf(const json& report) {
    return shown(report, {"cpu", "model"}) + " (" + shown(report, {"cpu", "threads"}) +
           " threads), " + shown(report, {"renderer"}) + ", " + shown(report, {"system"});
}

const char* const usage = "usage: cragfield-compare A.json B.json\n"
                          "Two reports of cragfield --benchmark --benchmark-json FILE side by "
                          "side, with the ratio B / A of each figure.\n";

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("%s", usage);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    json a, b;
    if (!load(argv[1], &a) || !load(argv[2], &b)) return 2;
    std::printf("A: %s\nB: %s\n", argv[1], argv[2]);
    if (machineOf(a) != machineOf(b))
        std::printf("Machine A: %s\nMachine B: %s\n", machineOf(a).c_str(), machineOf(b).c_str());
    const double spread = std::max(spreadOf(a), spreadOf(b));
    std::printf("\n%-16s %14s %14s %8s\n", "", "A", "B", "B / A");
    for (const Figure& f : figures) {
        const json *x = find(a, f.path), *y = find(b, f.path);
        if (!x || !y || !x->is_number() || !y->is_number()) continue;
        const double scale = std::string(f.unit) == "MB" ? 1e-6 : 1;
        const double va = x->get<double>() * scale, vb = y->get<double>() * scale;
        char left[32], right[32], ratio[16] = "";
        std::snprintf(left, sizeof left, "%.2f %s", va, f.unit);
        std::snprintf(right, sizeof right, "%.2f %s", vb, f.unit);
        if (va != 0) std::snprintf(ratio, sizeof ratio, "%.3f", vb / va);
        // Which way is better, so that a ratio reads at a glance; a time within the runs' own
        // spread is neither.
        const bool timed = std::strcmp(f.unit, "ms") == 0 || std::strcmp(f.unit, "FPS") == 0;
        const bool noise = timed && va != 0 && std::fabs(vb / va - 1) <= spread;
        const bool better = !noise && va != 0 && (f.higherIsBetter ? vb > va : vb < va);
        const bool worse = !noise && va != 0 && (f.higherIsBetter ? vb < va : vb > va);
        std::printf("%-16s %14s %14s %8s%s\n", f.label, left, right, ratio,
                    better              ? "  B better"
                    : worse             ? "  B worse"
                    : noise && va != vb ? "  within the spread"
                                        : "");
    }
    if (spread > 0)
        std::printf("(the spread: half of the 5th to 95th percentile, %.1f %% of the median)\n",
                    spread * 100);
    const std::vector<std::string> found = differences(a, b);
    if (found.empty()) {
        std::printf("\nThe runs are comparable: same program, size, scale, quality level, light, "
                    "flight, surface and renderer.\n");
        return 0;
    }
    std::printf("\nWarning: these runs are not comparable; their figures differ for more reasons "
                "than the machine:\n");
    for (const std::string& d : found) std::printf("  %s\n", d.c_str());
    return 0;
}
