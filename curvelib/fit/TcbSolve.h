// TCB components that give a Hermite key the tangents a fit asks of it. A key's tangents are
// blends of the value changes to its neighbour keys, D_L and D_R, over the frames between them
// (S): with a = (1 - T)(1 + B) and b = (1 - T)(1 - B), the leaving tangent is
//   (a (1 + C) D_L + b (1 - C) D_R) span / S
// and the arriving one (a (1 - C) D_L + b (1 + C) D_R) span' / S, span and span' being the
// segments after and before the key. Two tangents and three components leave a choice: the
// solution keeps a and b nearest 1 (T and B nearest 0), and continuity is 0 unless the two
// tangents differ (a corner). Components in the usual range, -1 to 1, are preferred: the ones
// nearest zero among those that give the tangents (to within a rounding of float tangents),
// with continuities on a grid of 1/20; only where none do, components beyond it. TcbRange
// gives the tangents that this finds components in the usual range for.
#pragma once

#include <optional>

namespace envhost {

// The continuities the solution tries in the usual range: -1 to 1 in steps of 1/kContinuitySteps.
inline constexpr int kContinuitySteps = 20;

struct TangentGoal {
    double toLeft = 0.0;   // D_L: the key's value less its left neighbour's (0 at the first key)
    double toRight = 0.0;  // D_R: the right neighbour's value less the key's (0 at the last key)
    // The tangents asked for, multiplied by S / span: in the units of D_L and D_R.
    std::optional<double> leaving;
    std::optional<double> arriving;
};

struct TcbComponents {
    float tension = 0.0f;
    float bias = 0.0f;
    float continuity = 0.0f;
};

// The components, finite whatever the goal; a goal that no components reach (a nonzero tangent
// beside two zero value changes) gets the nearest the formula allows.
TcbComponents SolveTcb(const TangentGoal& goal);

}  // namespace envhost
