// camera_path.cpp: the keyed path's curves. The shape and the pace are kept apart: the
// position runs along a centripetal Catmull-Rom curve in its own parameter, and each key
// interval's time is mapped onto its stretch of that curve by a monotone cubic. Plain
// Catmull-Rom segments laid linearly onto intervals of different lengths turn corners at the
// keys in speed; here the curve's tangent is the same on both sides of a key and so is the
// time map's slope, so the velocity (their product) is continuous in time. Moving a key's time
// changes only the pace, never the shape, and a centripetal curve neither loops nor cusps
// within an interval however unevenly its keys are spaced.
#include "app/core/camera_path.h"

#include <algorithm>
#include <cmath>

namespace {

// 2a / (a + b) for a, b >= 0: from 0 to 2, for amounts as far apart as a double allows (one of
// them may be 0 or infinite).
double twiceShare(double a, double b) {
    if (a == b) return 1;
    if (a > b) return 2 / (1 + b / a);
    const double r = a / b;
    return 2 * r / (1 + r);
}

// A key's slope as the share of each neighbouring interval's rise: the before share times the
// rise before is the slope over the interval before, in its own units, likewise after.
struct KeyShares {
    double before = 0, after = 0;
};

// The harmonic mean of the secants either side (Fritsch and Butland), zero where the rises
// differ in sign or one is zero. Both shares stay within 2, so no interval's cubic overshoots
// its two ends or turns back: the pitch stays within its keys' range, the time map runs forward.
KeyShares keyShares(double rise0, double time0, double rise1, double time1) {
    if (!(rise0 > 0 && rise1 > 0) && !(rise0 < 0 && rise1 < 0)) return {};
    // Seconds per unit of rise rather than rises per second: no 0 / 0 for keys a double's step
    // apart.
    const double p0 = time0 / std::fabs(rise0), p1 = time1 / std::fabs(rise1);
    return {twiceShare(p0, p1), twiceShare(p1, p0)};
}

// The span's value at s, less its start value: the cubic Hermite basis in the form that gives
// the start to the bit at s = 0 and no drift while the rise and the slopes are zero.
double spanAt(const PathSpan& span, double s) {
    const double r = 1 - s;
    return span.rise * s * s * (3 - 2 * s) + span.leave * s * r * r - span.arrive * s * s * r;
}

// The way from a to b round a circle of the given period that is no longer than half of it.
double shorterWay(double a, double b, double period) {
    return std::remainder(b - a, period);
}

double dayHour(double hour) {
    hour = std::fmod(hour, 24);
    if (hour < 0) hour += 24;
    return hour >= 24 ? hour - 24 : hour; // -1e-17 + 24 rounds to 24
}

Vec3d scaled(const Vec3d& v, double f) {
    return {v.x * f, v.y * f, v.z * f};
}

double axis(const Vec3d& v, int k) {
    return k == 0 ? v.x : k == 1 ? v.y : v.z;
}

// The share of offset that may be added to p, from 0 to 1, before p + offset lies farther than
// allowed outside the box on some axis.
double reachWithin(const Vec3d& p, const Vec3d& offset, const Vec3d& lo, const Vec3d& hi,
                   double allowed) {
    double reach = 1;
    for (int k = 0; k < 3; k++) {
        const double o = axis(offset, k);
        if (o > 0) reach = std::min(reach, (axis(hi, k) - axis(p, k) + allowed) / o);
        if (o < 0) reach = std::min(reach, (axis(p, k) - axis(lo, k) + allowed) / -o);
    }
    return reach;
}

struct Chord {
    Vec3d direction; // unit; zero for a key that repeats the one before
    double length = 0;
    double step = 0; // the centripetal parameter's step over it: the square root of the length
};

void buildShape(CameraPath& path) {
    const std::vector<CameraKey>& keys = path.keys;
    const size_t n = keys.size();
    std::vector<Chord> chords(n - 1);
    Vec3d lo = keys[0].camera.position, hi = lo;
    for (size_t j = 0; j + 1 < n; j++) {
        const Vec3d& a = keys[j].camera.position;
        const Vec3d& b = keys[j + 1].camera.position;
        const Vec3d d{b.x - a.x, b.y - a.y, b.z - a.z};
        Chord& c = chords[j];
        c.length = std::hypot(d.x, d.y, d.z);
        // Divided, not scaled by the reciprocal: the reciprocal of the least length is infinite.
        if (c.length > 0) c.direction = {d.x / c.length, d.y / c.length, d.z / c.length};
        c.step = std::sqrt(c.length);
        lo = {std::min(lo.x, b.x), std::min(lo.y, b.y), std::min(lo.z, b.z)};
        hi = {std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z)};
    }

    // The curve's tangent at each key, per unit of the centripetal parameter. At an inner key
    // Catmull-Rom's three-point derivative over steps a and b reduces to the sum of the two
    // chords' directions times ab / (a + b): it vanishes at a hairpin and where a key repeats
    // (the camera stops there rather than loop). An end key takes its chord's direction, as a
    // key mirrored beyond it would give.
    std::vector<Vec3d> tangents(n);
    tangents[0] = scaled(chords[0].direction, chords[0].step);
    tangents[n - 1] = scaled(chords[n - 2].direction, chords[n - 2].step);
    for (size_t i = 1; i + 1 < n; i++) {
        const Chord& c0 = chords[i - 1];
        const Chord& c1 = chords[i];
        if (c0.step == 0 || c1.step == 0) continue;
        const Vec3d sum{c0.direction.x + c1.direction.x, c0.direction.y + c1.direction.y,
                        c0.direction.z + c1.direction.z};
        tangents[i] = scaled(sum, c0.step * c1.step / (c0.step + c1.step));
    }

    // An interval's curve lies in the hull of its two keys and the points a third of its end
    // tangents in (its Bezier control points). Keeping those within a tenth of the interval's
    // length of the keys' box, per axis a tenth over sqrt(3), keeps every point of it there:
    // a key at the box's edge whose tangent points out (a tight turn there) is shortened, one
    // tangent for both sides, so the speed stays continuous.
    const double tenthPerAxis = 0.1 / std::sqrt(3.0);
    for (size_t i = 0; i < n; i++) {
        const Vec3d& p = keys[i].camera.position;
        double reach = 1;
        if (i + 1 < n)
            reach = std::min(reach, reachWithin(p, scaled(tangents[i], chords[i].step / 3), lo, hi,
                                                tenthPerAxis * chords[i].length));
        if (i > 0)
            reach = std::min(reach, reachWithin(p, scaled(tangents[i], -chords[i - 1].step / 3), lo,
                                                hi, tenthPerAxis * chords[i - 1].length));
        tangents[i] = scaled(tangents[i], reach);
    }

    for (size_t j = 0; j + 1 < n; j++) {
        PathSegment& s = path.segments[j];
        s.leave = scaled(tangents[j], chords[j].step);
        s.arrive = scaled(tangents[j + 1], chords[j].step);
        s.pace.rise = 1;
    }
    // The time map's slopes, as shares of each interval's stretch of the curve; zero at the
    // first and the last key, so the camera eases out and in.
    for (size_t i = 1; i + 1 < n; i++) {
        const KeyShares k = keyShares(chords[i - 1].step, keys[i].time - keys[i - 1].time,
                                      chords[i].step, keys[i + 1].time - keys[i].time);
        path.segments[i - 1].pace.arrive = k.before;
        path.segments[i].pace.leave = k.after;
    }
}

void buildAngles(CameraPath& path) {
    const std::vector<CameraKey>& keys = path.keys;
    const size_t n = keys.size();
    auto angles = [](const CameraKey& k, double* a) {
        a[0] = k.camera.yaw;
        a[1] = k.camera.pitch;
        a[2] = k.camera.roll;
    };
    for (size_t j = 0; j + 1 < n; j++) {
        double a[3], b[3];
        angles(keys[j], a);
        angles(keys[j + 1], b);
        PathSegment& s = path.segments[j];
        s.angle[0].rise = shorterWay(a[0], b[0], 360);
        s.angle[1].rise = b[1] - a[1]; // within +-89: never the long way round
        s.angle[2].rise = shorterWay(a[2], b[2], 360);
    }
    for (size_t i = 1; i + 1 < n; i++) {
        PathSegment& before = path.segments[i - 1];
        PathSegment& after = path.segments[i];
        for (int k = 0; k < 3; k++) {
            const KeyShares shares =
                keyShares(before.angle[k].rise, keys[i].time - keys[i - 1].time,
                          after.angle[k].rise, keys[i + 1].time - keys[i].time);
            before.angle[k].arrive = before.angle[k].rise * shares.before;
            after.angle[k].leave = after.angle[k].rise * shares.after;
        }
    }
}

// The keys with hours, each span the shorter way round the day to the next; keys without an
// hour take the hour of their time.
void buildHours(CameraPath& path) {
    std::vector<PathHourKnot>& knots = path.hourKnots;
    for (const CameraKey& k : path.keys)
        if (k.hasHour) knots.push_back({k.time, k.hour, {}});
    for (size_t j = 0; j + 1 < knots.size(); j++)
        knots[j].span.rise = shorterWay(knots[j].hour, knots[j + 1].hour, 24);
    for (size_t i = 1; i + 1 < knots.size(); i++) {
        PathSpan& before = knots[i - 1].span;
        PathSpan& after = knots[i].span;
        const KeyShares shares = keyShares(before.rise, knots[i].time - knots[i - 1].time,
                                           after.rise, knots[i + 1].time - knots[i].time);
        before.arrive = before.rise * shares.before;
        after.leave = after.rise * shares.after;
    }
}

double hourAt(const std::vector<PathHourKnot>& knots, double t) {
    if (!(t > knots.front().time)) return dayHour(knots.front().hour);
    if (t >= knots.back().time) return dayHour(knots.back().hour);
    const auto next = std::upper_bound(knots.begin(), knots.end(), t,
                                       [](double v, const PathHourKnot& k) { return v < k.time; });
    const PathHourKnot& k = next[-1];
    return dayHour(k.hour + spanAt(k.span, (t - k.time) / (next->time - k.time)));
}

} // namespace

CameraPath buildCameraPath(std::vector<CameraKey> keys) {
    CameraPath path;
    path.keys = std::move(keys);
    if (path.keys.size() >= 2) {
        path.segments.resize(path.keys.size() - 1);
        buildShape(path);
        buildAngles(path);
    }
    buildHours(path);
    return path;
}

PathPoint cameraPathAt(const CameraPath& path, double t) {
    PathPoint point;
    const std::vector<CameraKey>& keys = path.keys;
    if (keys.empty()) return point;
    point.hasHour = !path.hourKnots.empty();
    if (point.hasHour) point.hour = hourAt(path.hourKnots, t);

    size_t j = 0;
    if (t >= keys.back().time)
        j = keys.size() - 1;
    else if (t > keys.front().time)
        j = size_t(std::upper_bound(keys.begin(), keys.end(), t,
                                    [](double v, const CameraKey& k) { return v < k.time; }) -
                   keys.begin()) -
            1;
    const CameraKey& key = keys[j];
    point.camera = key.camera;
    if (j + 1 == keys.size() || !(t > key.time)) return point;

    const CameraKey& next = keys[j + 1];
    const PathSegment& seg = path.segments[j];
    const double s = (t - key.time) / (next.time - key.time);
    const double w = spanAt(seg.pace, s);
    const Vec3d& a = key.camera.position;
    const Vec3d& b = next.camera.position;
    point.camera.position = {a.x + spanAt({b.x - a.x, seg.leave.x, seg.arrive.x}, w),
                             a.y + spanAt({b.y - a.y, seg.leave.y, seg.arrive.y}, w),
                             a.z + spanAt({b.z - a.z, seg.leave.z, seg.arrive.z}, w)};
    point.camera.yaw = float(key.camera.yaw + spanAt(seg.angle[0], s));
    point.camera.pitch = float(key.camera.pitch + spanAt(seg.angle[1], s));
    point.camera.roll = float(key.camera.roll + spanAt(seg.angle[2], s));
    return point;
}

double cameraPathDuration(const CameraPath& path) {
    return path.keys.empty() ? 0 : path.keys.back().time;
}

// A frame within a millionth of a frame of a key is that key's frame: the products and sums of
// times in decimal seconds are rarely exact.
constexpr double frameSnap = 1e-6;

long cameraPathFrameCount(const CameraPath& path, int fps) {
    if (path.keys.empty() || fps <= 0) return 0;
    const double span = path.keys.back().time - path.keys.front().time;
    return long(std::floor(span * fps + frameSnap)) + 1;
}

double cameraPathFrameTime(const CameraPath& path, int fps, long frame) {
    const std::vector<CameraKey>& keys = path.keys;
    if (keys.empty() || fps <= 0) return 0;
    const double first = keys.front().time;
    // Whole numbers divided: frame 1 + k fps comes out k seconds after the first key exactly.
    const double steps = double(frame - 1);
    const double t = first + steps / fps;
    const auto next = std::lower_bound(keys.begin(), keys.end(), t,
                                       [](const CameraKey& k, double v) { return k.time < v; });
    for (auto k = next == keys.begin() ? next : next - 1; k != keys.end() && k <= next; ++k)
        if (std::fabs((k->time - first) * fps - steps) <= frameSnap) return k->time;
    return t;
}

void keepPathAboveGround(PathPoint& point, const World& world) {
    liftAboveGround(point.camera.position, world);
}
