// main.cpp: the program from the command line on: parse, plan, check the outputs, then a run
// started, stepped until it ends, and finished.
// The platform's entry point (main, or WinMain) calls cragfieldMain.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "app/core/run_plan.h"
#include "app/flight_run.h"
#include "app/io/video.h"
#include "app/main.h"
#include "app/run.h"
#include "platform/output_file.h"
#include "platform/platform.h"

// What the platform is asked for, from the plan.
static PlatformConfig platformConfigFor(const RunPlan& plan) {
    PlatformConfig config;
    config.headless = plan.surface == Surface::headless;
    config.width = plan.width;
    config.height = plan.height;
    config.hostWindow = plan.hostWindow;
    config.hostRoot = plan.hostRoot;
    config.screensaver = plan.surface == Surface::screensaver;
    config.monitors = plan.monitors;
    config.errorBoxes = plan.errorBoxes;
    config.gles = plan.gles;
    return config;
}

// ffmpeg is found, output paths checked and the flight recording created, before any window
// opens. False after saying why.
static bool openOutputs(App& app, const Options& options, const RunPlan& plan) {
    if (!plan.outputs.video.empty() && !findFfmpeg()) return false;
    if (!checkOutputPaths(options)) return false;
    return plan.outputs.recordFlight.empty() ||
           openFlightWriter(app.recording, plan.outputs.recordFlight);
}

int prepareRun(int argc, const char* const* argv, App& app, RunPlan* out, Options* parsed) {
    Options local;
    Options& options = parsed ? *parsed : local;
    const int status = parseOptions(argc, argv, &options);
    if (status >= 0) return flushStandardOutput() ? status : 1;

    if (const std::string missing = missingFlight(options.replay);
        !options.replay.empty() && !missing.empty()) {
        std::fprintf(stderr, "cragfield: %s\n", missing.c_str());
        return 2;
    }
    if (!options.replay.empty() && !readReplayedFlight(options.replay, &app.flight)) return 2;
    RunEnvironment environment;
    if (!options.path.empty() && !readFlownPath(options.path, &app.path, &environment)) return 2;
    environment.noErrorBoxes = std::getenv("CRAGFIELD_NO_ERROR_BOXES") != nullptr;
    environment.flight = &app.flight;
    if (wantsRandomSeed(options)) environment.randomSeed = uint32_t(std::random_device{}());
    // In hundredths: the hour printed is the hour drawn, so the line repeats the light.
    if (options.timeOfDayRandom) environment.randomHour = (std::random_device{}() % 2400) / 100.0;
    const RunPlan& plan = *out = planRun(options, environment);
    // Asked for: said. A screensaver's own pick goes nowhere: it has no one to tell.
    if (options.seedRandom) {
        std::printf("Seed: %u\n", unsigned(plan.seed));
        std::fflush(stdout);
    }
    if (options.timeOfDayRandom) {
        std::printf("Time of day: %.2f (--time-of-day %.2f)\n", plan.light.hour, plan.light.hour);
        std::fflush(stdout);
    }

    const std::string problem = planProblem(plan, options);
    if (!problem.empty()) {
        std::fprintf(stderr, "cragfield: %s\nTry 'cragfield --help' for more information.\n",
                     problem.c_str());
        return 2;
    }
    // Counted before any output is opened: the farm asks with the chunks' outputs named.
    if (options.countFrames) {
        std::printf("%ld\n", plan.end.frames);
        return flushStandardOutput() ? 0 : 1;
    }
    // A farm's task run again: its chunk, there under its own name, is whole.
    std::error_code unknown;
    if (plan.end.resumes && !plan.outputs.video.empty() &&
        std::filesystem::exists(plan.outputs.video, unknown)) {
        std::printf("%s is complete: nothing to draw\n", plan.outputs.video.c_str());
        return flushStandardOutput() ? 0 : 1;
    }

    if (!openOutputs(app, options, plan)) return 1;
    configurePlatform(platformConfigFor(plan));
    return -1;
}

int cragfieldMain(int argc, const char* const* argv) {
    // The whole program's state: the renderer's objects are large, and live until exit.
    static App app;
    static RunPlan plan;
    const int status = prepareRun(argc, argv, app, &plan);
    if (status >= 0) return status;
    static Run run;
    if (!startRun(run, app, plan)) exitProcess(1);
    while (stepRun(run)) {
    }
    exitProcess(finishRun(run));
}
