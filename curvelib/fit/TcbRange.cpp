/*
 * Works out which tangents a Hermite key can take while its components stay in the usual range.
 * For each continuity on a fixed grid, the leaving tangent is linear in a and b, so its extremes
 * lie at the corners of the allowed triangle, or at the ends of the line that a given arriving
 * tangent cuts through it. The intervals found are then merged into a sorted, disjoint list.
 * Nothing is kept between calls.
 */
#include "curvelib/fit/TcbRange.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace envhost {

namespace {

struct Point {
    double a, b;
};

// The range of a and b: a >= 0, b >= 0, a + b <= 4, each as n . (a, b) <= h.
struct HalfPlane {
    double na, nb, h;
};
constexpr std::array<HalfPlane, 3> kRange{{{-1.0, 0.0, 0.0}, {0.0, -1.0, 0.0}, {1.0, 1.0, 4.0}}};

// The part of the line x a + y b = target (x, y not both 0) inside the range, as its two ends;
// false when it misses the range.
bool LineInRange(double x, double y, double target, Point& first, Point& last) {
    const double norm = x * x + y * y;
    if (norm == 0.0) return false;
    const Point base{target * x / norm, target * y / norm};
    // Perpendicular to (x, y), so moving along it from base leaves x a + y b at target; each edge
    // then limits how far. For x = y = 1 and target 2, base is (1, 1) and the ends are (0, 2) and
    // (2, 0).
    const Point along{y, -x};
    double low = -INFINITY, high = INFINITY;
    for (const HalfPlane& p : kRange) {
        const double rate = p.na * along.a + p.nb * along.b;
        const double room = p.h - (p.na * base.a + p.nb * base.b);
        // Parallel to this edge: the line is wholly inside or wholly outside it.
        if (rate == 0.0) {
            if (room < 0.0) return false;
        } else if (rate > 0.0) {
            high = std::min(high, room / rate);
        } else {
            low = std::max(low, room / rate);
        }
    }
    if (!(low <= high)) return false;
    first = {base.a + low * along.a, base.b + low * along.b};
    last = {base.a + high * along.a, base.b + high * along.b};
    return true;
}

// The leaving tangents at continuity c, as an interval; false when there are none.
bool RangeAt(double dl, double dr, std::optional<double> arriving, double c, TangentInterval& out) {
    const double x = (1.0 + c) * dl, y = (1.0 - c) * dr;
    const auto leaving = [&](Point p) { return x * p.a + y * p.b; };
    std::array<Point, 3> ends{{{0.0, 0.0}, {4.0, 0.0}, {0.0, 4.0}}};
    size_t count = 3;
    if (arriving) {
        const double ax = (1.0 - c) * dl, ay = (1.0 + c) * dr;
        if (ax != 0.0 || ay != 0.0) {
            if (!LineInRange(ax, ay, *arriving, ends[0], ends[1])) return false;
            // Only the two ends on the line count now; the third corner is left over from the
            // triangle.
            count = 2;
        } else if (*arriving != 0.0) {
            // With both factors 0 the arriving tangent is 0 for every a and b, so no other value
            // can be met.
            return false;
        }
    }
    out = {leaving(ends[0]), leaving(ends[0])};
    for (size_t i = 1; i < count; ++i) {
        out.low = std::min(out.low, leaving(ends[i]));
        out.high = std::max(out.high, leaving(ends[i]));
    }
    return true;
}

}  // namespace

std::vector<TangentInterval> LeavingRange(double toLeft, double toRight, std::optional<double> arriving) {
    std::array<TangentInterval, 2 * kContinuitySteps + 1> intervals;
    size_t count = 0;
    for (int step = -kContinuitySteps; step <= kContinuitySteps; ++step) {
        const double c = static_cast<double>(step) / kContinuitySteps;
        // A continuity without a solution leaves count alone, so the next one reuses its slot.
        if (RangeAt(toLeft, toRight, arriving, c, intervals[count])) ++count;
    }
    std::sort(intervals.begin(), intervals.begin() + static_cast<std::ptrdiff_t>(count),
              [](const TangentInterval& x, const TangentInterval& y) { return x.low < y.low; });
    std::vector<TangentInterval> merged;
    for (size_t i = 0; i < count; ++i) {
        const TangentInterval& interval = intervals[i];
        // Sorting by low means only the last merged interval can overlap: [0, 2], [1, 3], [5, 6]
        // become [0, 3], [5, 6].
        if (!merged.empty() && interval.low <= merged.back().high) {
            merged.back().high = std::max(merged.back().high, interval.high);
        } else {
            merged.push_back(interval);
        }
    }
    return merged;
}

TangentInterval ArrivingRange(double toLeft) {
    const double reach = kArrivingReach * toLeft;
    // Orders the ends for either sign: a change of -0.5 gives -2 to 0.
    return {std::min(0.0, reach), std::max(0.0, reach)};
}

bool InUsualRange(const TcbComponents& c) {
    const auto usual = [](float x) { return x >= -1.0f && x <= 1.0f; };
    return usual(c.tension) && usual(c.bias) && usual(c.continuity);
}

}  // namespace envhost
