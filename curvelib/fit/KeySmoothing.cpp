#include "curvelib/fit/KeySmoothing.h"

#include "curvelib/fit/KeyRange.h"

namespace envhost {

namespace {

// The slope per frame of a tangent per unit of position over a segment.
double PerFrame(double tangent, const SampleSpan& s, const FitSegment& segment) {
    return tangent / (static_cast<double>(s.frames[segment.end]) - s.frames[segment.start]);
}

// Gives the key between `before` and `after` one slope on both sides if both segments still
// fit with it: the mean of the two slopes, else either one.
void SmoothKey(const SegmentFit& fit, FitSegment& before, FitSegment& after) {
    const SampleSpan& s = fit.Samples();
    const double arriving = PerFrame(before.tangents.arriving, s, before);
    const double leaving = PerFrame(after.tangents.leaving, s, after);
    for (double slope : {(arriving + leaving) / 2.0, leaving, arriving}) {
        HermiteTangents into = before.tangents, out = after.tangents;
        into.arriving =
            static_cast<float>(slope * (static_cast<double>(s.frames[before.end]) - s.frames[before.start]));
        out.leaving = static_cast<float>(slope * (static_cast<double>(s.frames[after.end]) - s.frames[after.start]));
        const FitSegment smoothBefore{before.start, before.end, before.type, into, before.limits};
        const FitSegment smoothAfter{after.start, after.end, after.type, out, after.limits};
        const bool usual =
            fit.Components() == ComponentRange::kAny || JointInUsualRange(s, &smoothBefore, &smoothAfter);
        if (usual && fit.HermiteError(before.start, before.end, into) <= fit.Tolerance() &&
            fit.HermiteError(after.start, after.end, out) <= fit.Tolerance()) {
            before.tangents = into;
            after.tangents = out;
            return;
        }
    }
}

}  // namespace

void SmoothKeys(const SegmentFit& fit, std::vector<FitSegment>& segments) {
    for (size_t i = 1; i < segments.size(); ++i) {
        FitSegment& before = segments[i - 1];
        FitSegment& after = segments[i];
        const bool bothFree = before.type == kFitHermite && after.type == kFitHermite && !before.limits.arrivingZero &&
                              !after.limits.leavingZero;
        if (bothFree) SmoothKey(fit, before, after);
    }
}

}  // namespace envhost
