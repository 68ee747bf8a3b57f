// man_options.cpp: a build tool that writes the man page's OPTIONS section from the option
// table into the file named by its argument, so that the man page and --help cannot say
// different things.
#include <cstdio>

#include "app/io/options.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) return 1;
    const bool written = std::fputs(manPageOptions().c_str(), file) >= 0;
    return std::fclose(file) == 0 && written ? 0 : 1;
}
