// main.h: the program behind the platform's entry point.
#pragma once

// Never returns on a normal run: the process ends inside it.
int cragfieldMain(int argc, const char* const* argv);
