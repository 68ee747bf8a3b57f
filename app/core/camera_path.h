// camera_path.h: a camera flown through keys a film-maker placed: each key a camera as
// --camera takes it at a time, and maybe the hour of the day there. The path is worked out once
// from its keys; where it puts the camera at any time is then read without allocating. Pure: no
// GL, no platform; the ground is applied apart, from a world the caller hands over.
#pragma once

#include <vector>

#include "app/core/camera.h"

struct CameraKey {
    double time = 0;    // seconds from the path's start
    CameraStart camera; // position in double, angles in float, as --camera keeps them
    bool hasHour = false;
    double hour = 0; // 0 to 24
};

// Where the path has the camera at one time, and the hour when any key has one.
struct PathPoint {
    CameraStart camera;
    bool hasHour = false;
    double hour = 0; // in [0, 24)
};

// A cubic over one key interval, from its start value: its rise to the end and its slopes at
// the two ends, all in units of the interval's own parameter s (0 to 1).
struct PathSpan {
    double rise = 0, leave = 0, arrive = 0;
};

// One key interval, worked out when the path is built.
struct PathSegment {
    // The shape's tangents at the two keys, over the whole interval (the shape's own
    // parameter, not time).
    Vec3d leave, arrive;
    // The share of the shape covered against the share of the interval's time: rise 1.
    PathSpan pace;
    PathSpan angle[3]; // yaw, pitch, roll in degrees, yaw and roll the shorter way round
};

// A key that has an hour, and the interval to the next such key.
struct PathHourKnot {
    double time = 0, hour = 0;
    PathSpan span; // in hours, the shorter way round the day
};

struct CameraPath {
    std::vector<CameraKey> keys;
    std::vector<PathSegment> segments;   // from each key to the next
    std::vector<PathHourKnot> hourKnots; // empty: the path has no hour
};

// Works the path out from keys whose times strictly increase (the file reader checks that);
// at least two keys make a flight, one stands still.
CameraPath buildCameraPath(std::vector<CameraKey> keys);

// The camera at t seconds: each key's own camera at its time to the bit, before the first key
// the first, after the last the last. Between keys the position and the angles run smoothly
// in time, still at the first and the last key. Yaw and roll turn the shorter way to the next
// key, so that where a key's yaw is written whole turns away from its neighbour's, the angle
// steps by those whole turns at that key: the view does not change.
PathPoint cameraPathAt(const CameraPath& path, double t);

// The last key's time.
double cameraPathDuration(const CameraPath& path);

// Frames of a video at fps frames a second from the first key to the last, both included: a
// 40 s path from 0 has 40 fps + 1.
long cameraPathFrameCount(const CameraPath& path, int fps);

// When frame n (from 1) is drawn: the first key's time plus (n - 1) / fps, and a key's time to
// the bit for the frames that land on keys.
double cameraPathFrameTime(const CameraPath& path, int fps, long frame);

struct World;
// Lifts the camera over the ground where the path passes under a hill, as the designed camera's
// floor does (no ceiling: a key placed high keeps its height).
void keepPathAboveGround(PathPoint& point, const World& world);
