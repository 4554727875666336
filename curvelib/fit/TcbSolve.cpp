#include "curvelib/fit/TcbSolve.h"

#include <algorithm>
#include <cmath>

namespace envhost {

namespace {

constexpr double kSameTangent = 1e-6;

// a D_L and b D_R: the shares of the two value changes in both tangents.
struct Shares {
    double a = 1.0, b = 1.0;
    double x = 0.0, y = 0.0;
};

// Shares with x + y = sum and, when the tangents differ by `corner` (= C (x - y)), |x - y| at
// least |corner| so that the continuity stays within -1 to 1 where the value changes allow it.
Shares SharesFor(double dl, double dr, double sum, double corner) {
    Shares s;
    if (dl != 0.0 && dr != 0.0) {
        const double lambda = (sum - dl - dr) / (dl * dl + dr * dr);
        s.a = 1.0 + lambda * dl;
        s.b = 1.0 + lambda * dr;
        s.x = s.a * dl;
        s.y = s.b * dr;
        if (std::fabs(s.x - s.y) < std::fabs(corner)) {
            const double spread = std::copysign(std::fabs(corner), s.x != s.y ? s.x - s.y : corner);
            s.x = (sum + spread) / 2.0;
            s.y = (sum - spread) / 2.0;
            s.a = s.x / dl;
            s.b = s.y / dr;
        }
    } else if (dl != 0.0) {
        s.x = sum;
        s.a = s.b = sum / dl;
    } else if (dr != 0.0) {
        s.y = sum;
        s.a = s.b = sum / dr;
    }
    return s;
}

float Finite(double value) {
    if (!std::isfinite(value)) return 0.0f;
    return static_cast<float>(std::clamp(value, -1e30, 1e30));
}

}  // namespace

TcbComponents SolveTcb(const TangentGoal& goal) {
    if (!goal.leaving && !goal.arriving) return {};
    double sum = 0.0, corner = 0.0;
    if (goal.leaving && goal.arriving) {
        sum = (*goal.leaving + *goal.arriving) / 2.0;
        corner = (*goal.leaving - *goal.arriving) / 2.0;
        // Tangents that differ by their rounding to float are one tangent: a smooth key.
        if (std::fabs(corner) <= kSameTangent * std::fabs(sum)) corner = 0.0;
    } else {
        sum = goal.leaving ? *goal.leaving : *goal.arriving;
    }
    const Shares s = SharesFor(goal.toLeft, goal.toRight, sum, corner);
    const double weight = s.a + s.b;
    TcbComponents c;
    c.tension = Finite(1.0 - weight / 2.0);
    c.bias = weight != 0.0 ? Finite((s.a - s.b) / weight) : 0.0f;
    c.continuity = corner != 0.0 && s.x != s.y ? Finite(corner / (s.x - s.y)) : 0.0f;
    return c;
}

}  // namespace envhost
