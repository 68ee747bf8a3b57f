// posix_main.cpp: the process entry point on Linux and other POSIX systems.
#include "app/main.h"

int main(int argc, char** argv) {
    return cragfieldMain(argc, argv);
}
