// main.h: the program behind the platform's entry point.
#pragma once

#include "app/app.h"
#include "app/core/run_plan.h"

// The command line into the run's plan: the options parsed, a replayed flight read, the
// outputs checked and the platform configured. -1 to go on to startRun, or the status to exit
// with (after --help, or a message). parsed, when given, gets the options as read.
int prepareRun(int argc, const char* const* argv, App& app, RunPlan* plan,
               Options* parsed = nullptr);

// Never returns on a normal run: the process ends inside it.
int cragfieldMain(int argc, const char* const* argv);
