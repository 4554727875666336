/*
 * Turns n adjoining segments into n + 1 keys: a first pass lays down frames, values and types, and
 * a second gives each Hermite key the components solved from the segments on either side.
 */
#include "curvelib/fit/KeyAssembly.h"

#include "curvelib/fit/KeyRange.h"
#include "curvelib/fit/TcbSolve.h"

namespace envhost {

std::vector<FitKey> AssembleKeys(SampleSpan samples, const std::vector<FitSegment>& segments) {
    std::vector<FitKey> keys;
    keys.reserve(segments.size() + 1);
    for (const FitSegment& segment : segments) {
        keys.push_back({samples.frames[segment.start], samples.values[segment.start], segment.type});
    }
    // The last key starts no segment, so it takes its type from the segment ending there; only as
    // a Hermite key does the second pass solve its arriving tangent.
    const bool hermiteLast = !segments.empty() && segments.back().type == kFitHermite;
    // Needs at least one sample: with a count of 0 the subtraction would wrap.
    const size_t last = samples.count - 1;
    keys.push_back({samples.frames[last], samples.values[last], hermiteLast ? kFitHermite : kFitLinear});
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].type != kFitHermite) continue;
        const FitSegment* before = i > 0 ? &segments[i - 1] : nullptr;
        const FitSegment* after = i < segments.size() ? &segments[i] : nullptr;
        const TcbComponents c = SolveTcb(JointGoal(samples, before, after));
        keys[i].tension = c.tension;
        keys[i].bias = c.bias;
        keys[i].continuity = c.continuity;
    }
    return keys;
}

}  // namespace envhost
