// record.cpp: the recording's folder, checked before the first frame, and its frames.
#include "app/io/record.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/output_file.h"

bool prepareRecordFolder(const std::string& folder) {
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    std::string error;
    if (checkOutputPath(folder + "/frame-000001.png", &error)) return true;
    // A folder that could not be made has the reason why (a read-only disk), not the probe's
    // "No such file or directory" inside it.
    std::error_code ignored;
    const bool there = std::filesystem::exists(folder, ignored);
    const std::string reason =
        made && !there ? made.message() : error.substr(error.rfind(": ") + 2);
    std::fprintf(stderr, "cragfield: --record: cannot write into %s: %s\n", folder.c_str(),
                 reason.c_str());
    return false;
}

const char* recordedFramePath(RecordOut& record, long frame) {
    std::snprintf(record.path, sizeof record.path, "%s/frame-%06ld.png", record.folder.c_str(),
                  frame);
    return record.path;
}

bool recordFrame(RecordOut& record, const FrameCapture& pixels, const char* redrawText,
                 long frame) {
    std::string problem;
    if (saveFrameImage(pixels, recordedFramePath(record, frame), redrawText, false, &problem)) {
        if (record.first == 0) record.first = frame;
        record.last = frame;
        return true;
    }
    if (record.last > 0)
        std::fprintf(stderr,
                     "cragfield: --record: %s; the recording stops there: %s holds frames %ld "
                     "to %ld\n",
                     problem.c_str(), record.folder.c_str(), record.first, record.last);
    else
        std::fprintf(stderr, "cragfield: --record: %s; no frame was recorded\n", problem.c_str());
    return false;
}
