// web_main.cpp: the program in a page. The address's query becomes a command line
// (page_query.cpp), which reaches the same parser as the desktop's; the run is then stepped by
// the browser's animation-frame callback instead of a loop. What cannot work in a page (files
// written, a desktop's windows) is refused in the program's own words before the parser runs.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <string>
#include <vector>

#include "app/io/options.h"
#include "app/main.h"
#include "app/run.h"
#include "platform/platform_internal.h"
#include "platform/web/page_query.h"
#include "platform/web/web_platform.h"

namespace {

// Options that write files beside the program or need a desktop's windows.
constexpr const char* refusedInPage[] = {
    "--record", "--record-flight", "--record-path", "--video",      "--fps-video",
    "--replay", "--path",          "--screensaver", "--root",       "--window-id",
    "--window", "--headless",      "--redraw",      "--screenshot", "--benchmark-json",
};

// The benchmark's JSON is written where the page finds it to offer for download.
constexpr const char* benchmarkJson = "/cragfield-benchmark.json";

// The page's whole program: the run and where its frames stand.
struct Page {
    App app;
    RunPlan plan;
    Run run;
    bool finished = false;
    bool shown = false;                 // the first frame is on the canvas
    long offeredFrame = 0;              // the last frame whose saved PNG the page was told of
    std::vector<std::string> words;     // the query's arguments
    std::vector<const char*> arguments; // the command line the parser reads
    char cameraText[160] = {}; // the camera as camera= takes it, written when the page asks
};
Page page;

// The page shows a message over a dark background (and in the console): an end with a fault,
// or a lost context.
EM_JS(void, showPageMessage, (const char* text, int fault), {
    if (Module.showMessage) Module.showMessage(UTF8ToString(text), fault);
});
EM_JS(void, firstFrameShown, (), {
    if (Module.firstFrameShown) Module.firstFrameShown();
});
// What the page shows at the end besides a fault: the benchmark's report and JSON, or what
// --help and --version printed.
enum class Shown { nothing, benchmark, printed };
EM_JS(void, pageEndedAs, (int status, int shown), {
    if (Module.runEnded) Module.runEnded(status, shown);
});
Shown shownAtEnd() {
    for (const std::string& word : page.words) {
        if (word.rfind("--benchmark", 0) == 0) return Shown::benchmark;
        if (word == "--help" || word == "--version") return Shown::printed;
    }
    return Shown::nothing;
}
void pageEnded(int status) {
    pageEndedAs(status, int(shownAtEnd()));
}

// The address's query, undecoded; the caller frees it.
EM_JS(char*, addressQuery, (), { return stringToNewUTF8(location.search); });

// F12's PNG lands in the current folder of the page's memory file system; the page offers
// each new one for download.
EM_JS(void, offerSavedFrames, (), {
    if (Module.offerSavedFrames) Module.offerSavedFrames();
});

// The browser gave the context back empty: the renderer's objects are made again on it, at
// the light and size that stood, while the simulation, its clock and camera, go on untouched.
bool rebuildRenderer() {
    App& app = page.app;
    const RunPlan& plan = page.plan;
    const DaylightSettings light = app.scene.daylight;
    const uint32_t dayStart = app.scene.dayStartTicks;
    const int width = app.views[0].width, height = app.views[0].height;
    // The lost objects' names mean nothing now: nothing of them is deleted, all is forgotten.
    app.scene = Scene{};
    app.views[0] = View{};
    const RendererSetup setup{plan.scale, plan.targetFps > 0, plan.quality, light,
                              GLDialect::gles3};
    SceneStartTimes times{};
    if (!createScene(app.scene, app.views[0], app.world, width, height, setup, &times))
        return false;
    app.scene.dayStartTicks = dayStart;
    return true;
}

EM_BOOL animationFrame(double, void*) {
    if (page.finished) return false;
    // The browser stops calling while the tab is hidden; a lost context waits to be restored.
    if (webTabHidden() || webContextLost()) return true;
    if (webTakeContextRestored() && !rebuildRenderer()) {
        page.finished = true;
        std::fflush(stderr);
        pageEnded(1);
        return false;
    }
    const bool goesOn = stepRun(page.run, Pace::hostPaces);
    if (!page.shown) {
        page.shown = true;
        firstFrameShown();
    }
    if (page.run.redrawFrame != page.offeredFrame) {
        page.offeredFrame = page.run.redrawFrame;
        offerSavedFrames();
    }
    if (goesOn) return true;
    page.finished = true;
    std::fflush(stdout);
    std::fflush(stderr);
    pageEnded(finishRun(page.run));
    return false; // the last frame stays on the canvas
}

const char* refusedOption() {
    for (const std::string& word : page.words)
        for (const char* name : refusedInPage) {
            const size_t length = std::strlen(name);
            if (word.compare(0, length, name) == 0 &&
                (word.size() == length || word[length] == '='))
                return name;
        }
    return nullptr;
}

// The command line drawn through WebGL 2 (the renderer's ES dialect), with the benchmark's
// JSON asked for where the page reads it. No query: the page is a link to the landscape, so it
// flies itself until touched.
void pageCommandLine() {
    page.arguments = {"cragfield", "--gles"};
    for (const std::string& word : page.words) page.arguments.push_back(word.c_str());
    if (page.words.empty()) page.arguments.push_back("--autopilot");
    if (shownAtEnd() == Shown::benchmark) {
        page.arguments.push_back("--benchmark-json");
        page.arguments.push_back(benchmarkJson);
    }
}

// size= fixes the drawing buffer while the canvas fills the window, as --size fixes a headless
// image. The plan keeps a size only for a window, so the page takes it from the options.
void fixDrawingBuffer(const Options& options) {
    if (!options.hasSize) return;
    PlatformConfig config = platformConfig;
    config.width = options.width;
    config.height = options.height;
    configurePlatform(config);
}

} // namespace

// The camera where the last frame left it, as camera= takes it: what the page's tests read, and
// what a page started again would resume from.
extern "C" EMSCRIPTEN_KEEPALIVE const char* cragfieldCamera() {
    const Camera& camera = page.app.sim.camera;
    std::snprintf(page.cameraText, sizeof page.cameraText, "%.17g,%.17g,%.17g,%.9g,%.9g,%.9g",
                  camera.position.x, camera.position.y, camera.position.z, double(camera.yaw),
                  double(camera.pitch), double(camera.roll));
    return page.cameraText;
}

// The page's button asks for the frame as F12 does.
extern "C" EMSCRIPTEN_KEEPALIVE void cragfieldSaveFrame() {
    notePress(Key::F12);
}

int main() {
    char* query = addressQuery();
    std::string problem;
    const bool read = queryArguments(query, &page.words, &problem);
    std::free(query);
    if (!read) {
        std::fprintf(stderr, "cragfield: %s\n", problem.c_str());
        pageEnded(2);
        return 2;
    }
    if (const char* name = refusedOption()) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "%s: not in the browser (it writes files or needs a desktop)", name + 2);
        std::fprintf(stderr, "cragfield: %s\n", text);
        pageEnded(2);
        return 2;
    }
    pageCommandLine();
    Options options;
    const int status = prepareRun(int(page.arguments.size()), page.arguments.data(), page.app,
                                  &page.plan, &options);
    if (status >= 0) {
        std::fflush(stdout);
        std::fflush(stderr);
        pageEnded(status);
        return status;
    }
    fixDrawingBuffer(options);
    if (!startRun(page.run, page.app, page.plan)) {
        std::fflush(stderr);
        pageEnded(1);
        return 1;
    }
    emscripten_request_animation_frame_loop(animationFrame, nullptr);
    return 0;
}
