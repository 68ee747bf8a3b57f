// camera_path_file.h: a keyed camera path as a text file, written by hand or by a recording
// that adds a key at a time.
//
//   cragfield path 1                          the format and its version
//   seed 2323                                 optional, before the keys: the world they were
//                                               placed in
//   0 -536.35,0.55,150.8,70,0 hour 6.2        a key: seconds from the start, the camera as
//   12.5 -480,40,120,95,-10,4                   --camera takes it, and maybe the hour of the
//                                               day there (0 to 24)
//
// "#" starts a comment to the end of its line; blank lines are allowed. Times strictly
// increase; a path has at least two keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/camera_path.h"
#include "terrain/noise.h"

constexpr int cameraPathFormatVersion = 1;

// Eleven and a half days: the longest path's frames at the highest video rate still count in
// an int.
constexpr double maxCameraPathSeconds = 1.0e6;

struct CameraPathFile {
    bool hasSeed = false;
    uint32_t seed = latticeSeed;
    std::vector<CameraKey> keys;
};

// Parses a whole file's text. Empty when it was taken, otherwise "NAME:LINE: what is wrong".
std::string parseCameraPathFile(std::string_view text, const std::string& name,
                                CameraPathFile* file);

// Reads and parses the file; one that cannot be read gives "NAME: cannot read: REASON".
std::string readCameraPathFile(const std::string& path, CameraPathFile* file);

// The file's text: every number in the fewest digits that read back to the same bits.
std::string cameraPathText(const CameraPathFile& file);

// One short line on what a path file being placed holds: "path: 3 keys, 0 to 8.4 s: FILE",
// and that it is not yet a path while it has fewer than two keys.
std::string cameraPathSummary(const CameraPathFile& file, const std::string& path);

// Writes the whole file through a temporary one renamed into place, so that a failed write
// leaves the previous version whole. Empty when written, otherwise "PATH: reason".
std::string writeCameraPathFile(const std::string& path, const CameraPathFile& file);
