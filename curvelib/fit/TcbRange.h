// The tangents a Hermite key can take with tension, bias and continuity in the usual range,
// -1 to 1, in the units of TangentGoal (D_L and D_R). With a = (1 - T)(1 + B) and
// b = (1 - T)(1 - B), the range is a, b from 0 with a + b at most 4 and C from -1 to 1; the
// continuities are those of SolveTcb's grid, so that it finds components for every tangent
// inside these ranges. The ranges keep a small margin inside the edges, for the rounding of
// the tangents to float.
#pragma once

#include <optional>
#include <vector>

#include "curvelib/fit/TcbSolve.h"

namespace envhost {

struct TangentInterval {
    double low = 0.0;
    double high = 0.0;
    bool Holds(double tangent) const { return tangent >= low && tangent <= high; }
};

// The leaving tangents a key with value changes D_L and D_R to its neighbours can take in the
// usual range, given the tangent arriving at it (when a Hermite segment ends at it): disjoint
// intervals in ascending order, none when no leaving tangent fits with that arriving one.
std::vector<TangentInterval> LeavingRange(double toLeft, double toRight, std::optional<double> arriving);

// The tangents a segment may arrive at its end key with while that key's next neighbour is not
// yet known: of the sign of D_L (the segment's change in value), up to kArrivingReach times it,
// so that the key keeps room for its leaving tangent whatever comes after it; 0 when D_L is 0.
inline constexpr double kArrivingReach = 4.0;
TangentInterval ArrivingRange(double toLeft);

// Whether the components are all within -1 to 1.
bool InUsualRange(const TcbComponents& components);

}  // namespace envhost
