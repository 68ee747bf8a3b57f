// web_main.cpp: the program in a page. The page turns its address's query into a command line
// (Module.arguments), which reaches the same parser as the desktop's; the run is then stepped by
// the browser's animation-frame callback instead of a loop. What cannot work in a page (files
// written, a desktop's windows) is refused in the program's own words before the parser runs.
#include <cstdio>
#include <cstring>
#include <emscripten.h>
#include <emscripten/html5.h>

#include "app/main.h"
#include "app/run.h"
#include "platform/platform_internal.h"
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
    long offeredFrame = 0; // the last frame whose saved PNG the page was told of
    const char* arguments[128] = {};
};
Page page;

// The page shows a message over a dark background (and in the console): an end with a fault,
// or a lost context.
EM_JS(void, showPageMessage, (const char* text, int fault), {
    if (Module.showMessage) Module.showMessage(UTF8ToString(text), fault);
});
EM_JS(void, pageEnded, (int status), {
    if (Module.runEnded) Module.runEnded(status);
});

// F12's PNG lands in the current folder of the page's memory file system; the page offers
// each new one for download.
EM_JS(void, offerSavedFrames, (), {
    if (Module.offerSavedFrames) Module.offerSavedFrames();
});

EM_BOOL animationFrame(double, void*) {
    if (page.finished) return false;
    // The browser stops calling while the tab is hidden; a lost context waits to be restored.
    if (webTabHidden() || webContextLost()) return true;
    const bool goesOn = stepRun(page.run, Pace::hostPaces);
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

const char* refusedOption(int argc, char** argv) {
    for (int i = 1; i < argc; i++)
        for (const char* name : refusedInPage) {
            const size_t length = std::strlen(name);
            if (std::strncmp(argv[i], name, length) == 0 &&
                (argv[i][length] == 0 || argv[i][length] == '='))
                return name;
        }
    return nullptr;
}

// The command line drawn through WebGL 2 (the renderer's ES dialect), with the benchmark's
// JSON asked for where the page reads it.
int pageCommandLine(int argc, char** argv) {
    int count = 0;
    bool benchmark = false;
    for (int i = 0; i < argc && count < 124; i++) {
        if (i == 1) page.arguments[count++] = "--gles";
        benchmark = benchmark || std::strncmp(argv[i], "--benchmark", 11) == 0;
        page.arguments[count++] = argv[i];
    }
    if (argc == 1) page.arguments[count++] = "--gles";
    if (benchmark) {
        page.arguments[count++] = "--benchmark-json";
        page.arguments[count++] = benchmarkJson;
    }
    return count;
}

} // namespace

// The page's button asks for the frame as F12 does.
extern "C" EMSCRIPTEN_KEEPALIVE void cragfieldSaveFrame() {
    notePress(Key::F12);
}

int main(int argc, char** argv) {
    if (const char* name = refusedOption(argc, argv)) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "%s: not in the browser (it writes files or needs a desktop)", name + 2);
        std::fprintf(stderr, "cragfield: %s\n", text);
        pageEnded(2);
        return 2;
    }
    const int count = pageCommandLine(argc, argv);
    const int status = prepareRun(count, page.arguments, page.app, &page.plan);
    if (status >= 0) {
        std::fflush(stdout);
        std::fflush(stderr);
        pageEnded(status);
        return status;
    }
    if (!startRun(page.run, page.app, page.plan)) {
        std::fflush(stderr);
        pageEnded(1);
        return 1;
    }
    emscripten_request_animation_frame_loop(animationFrame, nullptr);
    return 0;
}
