#include "curvelib/fit/SegmentFit.h"

#include <algorithm>
#include <cmath>

#include "curvelib/fit/SegmentArithmetic.h"

namespace envhost {

namespace {

// Reweighting rounds after the plain least squares fit, and how far above the tolerance a fit
// may start for the rounds to be worth their cost.
constexpr int kReweightRounds = 6;
constexpr double kReweightReach = 4.0;
// Pulls underdetermined tangents (a segment with one sample or none inside) towards the chord.
constexpr double kChordPull = 1e-9;

float ToFloat(double value) {
    constexpr double kLargest = 3.4028234663852886e38;
    return static_cast<float>(std::clamp(value, -kLargest, kLargest));
}

}  // namespace

SegmentFit::SegmentFit(const SampleSpan& samples_, double tolerance_, ComponentRange components_)
    : samples(samples_), tolerance(tolerance_), components(components_) {}

double SegmentFit::ErrorAt(size_t j, double predicted) const {
    return std::fabs(predicted - static_cast<double>(samples.values[j]));
}

bool SegmentFit::ConstantHolds(size_t a, size_t b) const {
    const float held = samples.values[a];
    for (size_t j = a + 1; j < b; ++j) {
        if (!(ErrorAt(j, held) <= tolerance)) return false;
    }
    return true;
}

bool SegmentFit::LinearFits(size_t a, size_t b) const {
    const float* f = samples.frames;
    const float p0 = samples.values[a], p1 = samples.values[b];
    for (size_t j = a + 1; j < b; ++j) {
        const float x = SegmentPosition(f[j], f[a], f[b]);
        if (!(ErrorAt(j, LinearSegmentValue(p0, p1, x)) <= tolerance)) return false;
    }
    return true;
}

double SegmentFit::HermiteError(size_t a, size_t b, HermiteTangents t) const {
    const float* f = samples.frames;
    const float p0 = samples.values[a], p1 = samples.values[b];
    double largest = 0.0;
    for (size_t j = a + 1; j < b; ++j) {
        const HermiteBasis h = HermiteBasisAt(SegmentPosition(f[j], f[a], f[b]));
        const double error = ErrorAt(j, HermiteSegmentValue(h, p0, p1, t.leaving, t.arriving));
        if (!(error <= largest)) largest = error;  // a NaN error is the largest
    }
    return largest;
}

namespace {

// The normal equations of a segment's weighted least squares in its two tangents, x (leaving)
// and y (arriving): minimise s00 x^2 + 2 s01 x y + s11 y^2 - 2 (r0 x + r1 y).
struct NormalEquations {
    double s00, s01, s11, r0, r1;
    double Cost(double x, double y) const {
        return s00 * x * x + 2.0 * s01 * x * y + s11 * y * y - 2.0 * (r0 * x + r1 * y);
    }
};

struct TangentPair {
    double x, y;
};

double Clamped(double value, const TangentInterval& range) { return std::clamp(value, range.low, range.high); }

// The least squares tangents with x in `xs` and y in `ys`: the free minimum when inside, else
// the best of the minima along the box's finite edges (the cost is convex, so one of them is
// the minimum over the box).
TangentPair BoxMinimum(const NormalEquations& n, const TangentInterval& xs, const TangentInterval& ys) {
    const double det = n.s00 * n.s11 - n.s01 * n.s01;
    if (det > 0.0) {
        const TangentPair free{(n.r0 * n.s11 - n.r1 * n.s01) / det, (n.s00 * n.r1 - n.s01 * n.r0) / det};
        if (xs.Holds(free.x) && ys.Holds(free.y)) return free;
    }
    TangentPair best{Clamped(0.0, xs), Clamped(0.0, ys)};
    double lowest = INFINITY;
    const auto consider = [&](TangentPair p) {
        const double cost = n.Cost(p.x, p.y);
        if (cost < lowest) lowest = cost, best = p;
    };
    for (double x : {xs.low, xs.high}) {
        if (std::isfinite(x)) consider({x, Clamped((n.r1 - n.s01 * x) / n.s11, ys)});
    }
    for (double y : {ys.low, ys.high}) {
        if (std::isfinite(y)) consider({Clamped((n.r0 - n.s01 * y) / n.s00, xs), y});
    }
    return best;
}

}  // namespace

// Weighted least squares for the tangents within their limits, with the samples' values less
// the part that the two key values give as the right-hand side. None when no leaving tangent
// is allowed.
std::optional<HermiteTangents> SegmentFit::SolveWeighted(size_t a, size_t b, const TangentLimits& limits) const {
    const float* f = samples.frames;
    const float p0 = samples.values[a], p1 = samples.values[b];
    const double chord = static_cast<double>(p1) - p0;
    const double pull = kChordPull * chord;
    NormalEquations n{kChordPull, 0.0, kChordPull, pull, pull};
    for (size_t j = a + 1; j < b; ++j) {
        const HermiteBasis h = HermiteBasisAt(SegmentPosition(f[j], f[a], f[b]));
        const double w = weights[j - a - 1];
        const double rest = samples.values[j] - (h.h00 * p0 + h.h01 * p1);
        n.s00 += w * h.h10 * h.h10;
        n.s01 += w * h.h10 * h.h11;
        n.s11 += w * h.h11 * h.h11;
        n.r0 += w * h.h10 * rest;
        n.r1 += w * h.h11 * rest;
    }
    const TangentInterval arriving = limits.arrivingZero ? TangentInterval{0.0, 0.0} : limits.arrivingRange;
    std::optional<double> held = limits.leavingHeld;
    if (limits.leavingZero) held = 0.0;
    std::optional<TangentPair> best;
    double lowest = INFINITY;
    for (const TangentInterval& range : limits.leavingRange) {
        if (held && !range.Holds(*held)) continue;
        const TangentPair p = BoxMinimum(n, held ? TangentInterval{*held, *held} : range, arriving);
        const double cost = n.Cost(p.x, p.y);
        if (!best || cost < lowest) lowest = cost, best = p;
    }
    if (!best) return std::nullopt;
    return HermiteTangents{ToFloat(best->x), ToFloat(best->y)};
}

std::optional<HermiteTangents> SegmentFit::FitHermite(size_t a, size_t b, const TangentLimits& limits) const {
    weights.assign(b - a - 1, 1.0);
    const std::optional<HermiteTangents> first = SolveWeighted(a, b, limits);
    if (!first) return std::nullopt;
    HermiteTangents tangents = *first;
    double error = HermiteError(a, b, tangents);
    if (error <= tolerance) return tangents;
    if (!(error <= kReweightReach * tolerance)) return std::nullopt;
    // Lawson's reweighting: each round weighs a sample by its error, which moves the least
    // squares solution towards the one with the smallest largest error.
    const float* f = samples.frames;
    const float p0 = samples.values[a], p1 = samples.values[b];
    for (int round = 0; round < kReweightRounds; ++round) {
        double total = 0.0;
        for (size_t j = a + 1; j < b; ++j) {
            const HermiteBasis h = HermiteBasisAt(SegmentPosition(f[j], f[a], f[b]));
            const double e = ErrorAt(j, HermiteSegmentValue(h, p0, p1, tangents.leaving, tangents.arriving));
            double& w = weights[j - a - 1];
            w *= e + 1e-3 * tolerance;
            total += w;
        }
        if (!(total > 0.0)) return std::nullopt;
        for (double& w : weights) w /= total;
        tangents = *SolveWeighted(a, b, limits);
        error = HermiteError(a, b, tangents);
        if (error <= tolerance) return tangents;
    }
    return std::nullopt;
}

}  // namespace envhost
