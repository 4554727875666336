#include "curvelib/fit/TcbSolve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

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

// Candidate components in the usual range, -1 to 1: a and b from 0 with a + b at most 4, and a
// continuity from a grid. The one nearest to zero components wins.
constexpr int kContinuitySteps = 20;  // the grid: -1 to 1 in steps of 1/20

struct Candidate {
    double a, b, c;
    bool found = false;
    double cost = 0.0;
};

bool InRange(double a, double b) { return a >= 0.0 && b >= 0.0 && a + b <= 4.0; }

void Consider(double a, double b, double c, Candidate& best) {
    if (!InRange(a, b)) return;
    const double t = 1.0 - (a + b) / 2.0;
    const double bias = a + b > 0.0 ? (a - b) / (a + b) : 0.0;
    const double cost = t * t + bias * bias + c * c;
    if (!best.found || cost < best.cost) best = {a, b, c, true, cost};
}

// a alpha + b beta = target: the point nearest (1, 1), and where the line crosses the edges of
// the range (a = 0, b = 0, a + b = 4).
void ConsiderLine(double alpha, double beta, double target, double c, Candidate& best) {
    const double norm = alpha * alpha + beta * beta;
    if (norm == 0.0) {
        if (target == 0.0) Consider(1.0, 1.0, c, best);
        return;
    }
    const double lambda = (target - alpha - beta) / norm;
    Consider(1.0 + lambda * alpha, 1.0 + lambda * beta, c, best);
    if (beta != 0.0) Consider(0.0, target / beta, c, best);
    if (alpha != 0.0) Consider(target / alpha, 0.0, c, best);
    if (alpha != beta)
        Consider((target - 4.0 * beta) / (alpha - beta), (4.0 * alpha - target) / (alpha - beta), c, best);
}

// 0, then -1/20 and 1/20, -2/20 and 2/20, and so on.
std::vector<int> ContinuityOrder() {
    std::vector<int> order{0};
    for (int step = 1; step <= kContinuitySteps; ++step) {
        order.push_back(-step);
        order.push_back(step);
    }
    return order;
}

// Components in the usual range that give the goal's tangents exactly, if there are any: with
// continuity 0 where that serves, else with the continuity of the grid that needs the least.
Candidate InRangeSolution(const TangentGoal& goal) {
    const double dl = goal.toLeft, dr = goal.toRight;
    Candidate best{0.0, 0.0, 0.0};
    static const std::vector<int> order = ContinuityOrder();
    for (int step : order) {
        if (best.found && std::abs(step) > std::labs(std::lround(best.c * kContinuitySteps))) break;
        const double c = static_cast<double>(step) / kContinuitySteps;
        if (goal.leaving && goal.arriving) {
            const double p = *goal.leaving, q = *goal.arriving;
            const double det = 4.0 * c * dl * dr;
            if (det != 0.0) {
                Consider(((1.0 + c) * dr * p - (1.0 - c) * dr * q) / det,
                         ((1.0 + c) * dl * q - (1.0 - c) * dl * p) / det, c, best);
            } else if (std::fabs(p - q) <= kSameTangent * std::fabs(p + q) && c == 0.0) {
                ConsiderLine(dl, dr, (p + q) / 2.0, c, best);
            }
        } else if (goal.leaving) {
            ConsiderLine((1.0 + c) * dl, (1.0 - c) * dr, *goal.leaving, c, best);
        } else {
            ConsiderLine((1.0 - c) * dl, (1.0 + c) * dr, *goal.arriving, c, best);
        }
    }
    return best;
}

}  // namespace

TcbComponents SolveTcb(const TangentGoal& goal) {
    if (!goal.leaving && !goal.arriving) return {};
    const Candidate usual = InRangeSolution(goal);
    if (usual.found) {
        const double weight = usual.a + usual.b;
        return {Finite(1.0 - weight / 2.0), weight > 0.0 ? Finite((usual.a - usual.b) / weight) : 0.0f,
                Finite(usual.c)};
    }
    // Beyond the usual range: the shares nearest the default.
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
