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
struct Candidate {
    double a, b, c;
    bool found = false;
    double cost = 0.0;
};

// How far the tangents that components in the range give may be from the tangents asked for,
// relative to their size: those are rounded to float, and the fit puts them on the edges of
// their ranges (TcbRange), where the a and b they need fall a rounding outside.
constexpr double kTangentSlack = 1e-5;

// One equation of a tangent: x a + y b = target.
struct Row {
    double x = 0.0, y = 0.0, target = 0.0;
    double Residual(double a, double b) const { return x * a + y * b - target; }
};

// The equations a candidate must meet, within `slack`.
struct Rows {
    const Row* first = nullptr;
    const Row* second = nullptr;
    double slack = 0.0;
    bool Met(double a, double b) const {
        return (first == nullptr || std::fabs(first->Residual(a, b)) <= slack) &&
               (second == nullptr || std::fabs(second->Residual(a, b)) <= slack);
    }
};

// A candidate, brought into the range, if it still meets the equations there.
void Consider(double a, double b, double c, Candidate& best, const Rows& rows) {
    if (!(std::isfinite(a) && std::isfinite(b))) return;
    a = std::max(a, 0.0);
    b = std::max(b, 0.0);
    if (a + b > 4.0) {
        const double scale = 4.0 / (a + b);
        a *= scale;
        b *= scale;
    }
    if (!rows.Met(a, b)) return;
    const double t = 1.0 - (a + b) / 2.0;
    const double bias = a + b > 0.0 ? (a - b) / (a + b) : 0.0;
    const double cost = t * t + bias * bias + c * c;
    if (!best.found || cost < best.cost) best = {a, b, c, true, cost};
}

// The points of a line: the one nearest (1, 1), and where it crosses the edges of the range
// (a = 0, b = 0, a + b = 4).
void ConsiderLine(const Row& line, double c, Candidate& best, const Rows& rows) {
    const double alpha = line.x, beta = line.y, target = line.target;
    const double norm = alpha * alpha + beta * beta;
    if (norm == 0.0) {
        if (target == 0.0) Consider(1.0, 1.0, c, best, rows);
        return;
    }
    const double lambda = (target - alpha - beta) / norm;
    Consider(1.0 + lambda * alpha, 1.0 + lambda * beta, c, best, rows);
    if (beta != 0.0) Consider(0.0, target / beta, c, best, rows);
    if (alpha != 0.0) Consider(target / alpha, 0.0, c, best, rows);
    if (alpha != beta) {
        Consider((target - 4.0 * beta) / (alpha - beta), (4.0 * alpha - target) / (alpha - beta), c, best, rows);
    }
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

// Both tangents with continuity c: one solution where the two equations are independent, else
// (a value change of 0, or continuity 0) the points of one that meet the other.
void ConsiderBoth(const Row& leaving, const Row& arriving, double c, Candidate& best) {
    const Rows both{&leaving, &arriving, kTangentSlack * (std::fabs(leaving.target) + std::fabs(arriving.target))};
    const double det = leaving.x * arriving.y - leaving.y * arriving.x;
    if (det != 0.0) {
        Consider((leaving.target * arriving.y - leaving.y * arriving.target) / det,
                 (leaving.x * arriving.target - leaving.target * arriving.x) / det, c, best, both);
        return;
    }
    const bool leavingWider =
        std::fabs(leaving.x) + std::fabs(leaving.y) >= std::fabs(arriving.x) + std::fabs(arriving.y);
    ConsiderLine(leavingWider ? leaving : arriving, c, best, both);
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
        const Row leaving{(1.0 + c) * dl, (1.0 - c) * dr, goal.leaving.value_or(0.0)};
        const Row arriving{(1.0 - c) * dl, (1.0 + c) * dr, goal.arriving.value_or(0.0)};
        if (goal.leaving && goal.arriving) {
            ConsiderBoth(leaving, arriving, c, best);
        } else {
            const Row& line = goal.leaving ? leaving : arriving;
            ConsiderLine(line, c, best, {&line, nullptr, kTangentSlack * std::fabs(line.target)});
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
