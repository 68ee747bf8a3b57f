// win_main.cpp: the process entry point on Windows.
#include <windows.h>

#include <cstdlib>

#include "app/main.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return cragfieldMain(__argc, __argv);
}
