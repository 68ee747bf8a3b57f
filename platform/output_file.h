// output_file.h: files the program writes, written so that a failure never costs the user a
// file. A regular file (or a new name) is written to a temporary file beside it and renamed
// into place only when complete, so a failed write leaves what was there untouched; a device,
// FIFO or socket (/dev/stdout, a pipe) is written in place; a folder is refused.
#pragma once

#include <cstdio>
#include <string>

struct OutputFile {
    std::FILE* file = nullptr;
    std::string path; // what the user named
    std::string temp; // the temporary file beside it; empty when written in place
};

// Whether path can be written, without writing it: a folder, a missing folder or one that
// refuses new files is an error ("PATH: what is wrong"). Regular files are probed with a
// temporary file of our own beside them, which is removed again.
bool checkOutputPath(const std::string& path, std::string* error);

// Opens the file for writing (binary); false with "PATH: reason" in error.
bool openOutput(OutputFile& out, const std::string& path, std::string* error);

// Flushes and closes; a temporary file is then renamed onto path. False with "PATH: reason"
// when anything failed, in which case a temporary file is removed and path is left as it was.
bool finishOutput(OutputFile& out, std::string* error);

// Closes without renaming: for a write given up half way. A temporary file is removed.
void abandonOutput(OutputFile& out);

// Writes all of standard output that is still buffered. False, with "write error: standard
// output: REASON" on standard error (once), when it cannot be written.
bool flushStandardOutput();
