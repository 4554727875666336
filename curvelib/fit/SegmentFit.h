// Whether one segment between two samples reproduces the samples inside it within the
// tolerance, for each interpolation type, and the tangents of a Hermite segment that does.
// A segment runs from sample `a` to sample `b` (a < b): its keys sit on those two samples, so
// only the samples strictly between them can miss.
#pragma once

#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "curvelib/fit/FitTypes.h"
#include "curvelib/fit/TcbRange.h"

namespace envhost {

// The tangents of a Hermite segment, per unit of position (the tangent pair's units).
struct HermiteTangents {
    float leaving = 0.0f;
    float arriving = 0.0f;
};

// Tangents held: the leaving one at zero where the key's tangent can only be zero, or at the
// slope the segment before arrives with, for a smooth key; the arriving one at zero where the
// next key is not Hermite. Tangents bounded: to ranges that keep the keys' components within
// -1 to 1 (KeyRange), per unit of position; unbounded by default.
struct TangentLimits {
    bool leavingZero = false;
    bool arrivingZero = false;
    std::optional<float> leavingHeld;                                  // a leaving tangent given, unless leavingZero
    std::vector<TangentInterval> leavingRange{{-INFINITY, INFINITY}};  // none: no leaving tangent
    TangentInterval arrivingRange{-INFINITY, INFINITY};
};

class SegmentFit {
public:
    SegmentFit(const SampleSpan& samples, double tolerance, ComponentRange components);

    // Whether a constant key at `a` holds every sample before `b` within the tolerance.
    bool ConstantHolds(size_t a, size_t b) const;
    // Whether a linear key at `a` reaches every sample between `a` and `b`.
    bool LinearFits(size_t a, size_t b) const;
    // Tangents of a Hermite key at `a` that fit every sample between `a` and `b`, if any do:
    // least squares reweighted towards the smallest largest error.
    std::optional<HermiteTangents> FitHermite(size_t a, size_t b, const TangentLimits& limits) const;
    // The largest error of a Hermite segment with these tangents over the samples between.
    double HermiteError(size_t a, size_t b, HermiteTangents tangents) const;

    const SampleSpan& Samples() const { return samples; }
    double Tolerance() const { return tolerance; }
    ComponentRange Components() const { return components; }

private:
    std::optional<HermiteTangents> SolveWeighted(size_t a, size_t b, const TangentLimits& limits) const;
    double ErrorAt(size_t j, double predicted) const;

    SampleSpan samples;
    double tolerance;
    ComponentRange components;
    mutable std::vector<double> weights;  // per sample between a and b, reused across fits
};

}  // namespace envhost
