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

SegmentFit::SegmentFit(const SampleSpan& samples_, double tolerance_) : samples(samples_), tolerance(tolerance_) {}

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

// Weighted least squares for the free tangents, with the samples' values less the part that the
// two key values give as the right-hand side.
HermiteTangents SegmentFit::SolveWeighted(size_t a, size_t b, TangentLimits limits) const {
    const float* f = samples.frames;
    const float p0 = samples.values[a], p1 = samples.values[b];
    const double chord = static_cast<double>(p1) - p0;
    const double pull = kChordPull * chord;
    double s00 = kChordPull, s01 = 0.0, s11 = kChordPull, r0 = pull, r1 = pull;
    for (size_t j = a + 1; j < b; ++j) {
        const HermiteBasis h = HermiteBasisAt(SegmentPosition(f[j], f[a], f[b]));
        const double w = weights[j - a - 1];
        const double rest = samples.values[j] - (h.h00 * p0 + h.h01 * p1);
        s00 += w * h.h10 * h.h10;
        s01 += w * h.h10 * h.h11;
        s11 += w * h.h11 * h.h11;
        r0 += w * h.h10 * rest;
        r1 += w * h.h11 * rest;
    }
    const std::optional<float> held = limits.leavingZero ? std::optional<float>(0.0f) : limits.leavingHeld;
    if (held && limits.arrivingZero) return {*held, 0.0f};
    if (held) return {*held, ToFloat((r1 - s01 * *held) / s11)};
    if (limits.arrivingZero) return {ToFloat(r0 / s00), 0.0f};
    const double det = s00 * s11 - s01 * s01;
    return {ToFloat((r0 * s11 - r1 * s01) / det), ToFloat((s00 * r1 - s01 * r0) / det)};
}

std::optional<HermiteTangents> SegmentFit::FitHermite(size_t a, size_t b, TangentLimits limits) const {
    weights.assign(b - a - 1, 1.0);
    HermiteTangents tangents = SolveWeighted(a, b, limits);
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
        tangents = SolveWeighted(a, b, limits);
        error = HermiteError(a, b, tangents);
        if (error <= tolerance) return tangents;
    }
    return std::nullopt;
}

}  // namespace envhost
