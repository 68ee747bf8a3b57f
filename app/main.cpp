// main.cpp: the program from the command line on: options, the platform's configuration,
// start-up, frame loop. The platform's entry point (main, or WinMain) calls cragfieldMain.
#include <cstdlib>

#include "app/frame_loop.h"
#include "app/io/benchmark.h"
#include "app/io/video.h"
#include "app/main.h"
#include "platform/output_file.h"
#include "platform/platform.h"

int cragfieldMain(int argc, const char* const* argv) {
    Options options;
    int status = parseOptions(argc, argv, &options);
    if (status >= 0) return flushStandardOutput() ? status : 1;

    // The whole program's state: the renderer's objects are large, and live until exit.
    static App app;
    // ffmpeg is found, output paths checked, and flight files read or created, before any
    // window opens.
    if (!options.video.empty() && !findFfmpeg()) return 1;
    if (!checkOutputPaths(options)) return 1;
    status = prepareFlightRun(app.flight, options);
    if (status >= 0) return status;
    // A replay flies in the world it was recorded in.
    app.seed = app.flight.replaying ? app.flight.flight.seed : options.seed;

    PlatformConfig config;
    config.headless = options.headless;
    if (options.headless) {
        const Flight& flight = app.flight.flight;
        const bool recordedSize = app.flight.replaying && !options.hasSize;
        config.width = recordedSize ? flight.screenWidth : options.width;
        config.height = recordedSize ? flight.screenHeight : options.height;
    } else {
        config.width = options.windowWidth;
        config.height = options.windowHeight;
    }
    config.hostWindow = options.hostWindow;
    config.hostRoot = options.hostRoot;
    config.screensaver = options.screensaver;
    config.virtualClock = options.virtualClock;
    config.startTicks = options.ticks;
    config.frameMs = options.frameMs;
    // Tests and scripts that run without a user set this: a modal box would wait forever.
    config.errorBoxes = !options.noErrorBoxes && !std::getenv("CRAGFIELD_NO_ERROR_BOXES");
    configurePlatform(config);

    if (!startUp(app, options)) exitProcess(1);
    exitProcess(runFrameLoop(app, options));
}
