#include "curvelib/fit/KeyAssembly.h"

#include <algorithm>

#include "curvelib/fit/TcbSolve.h"

namespace envhost {

namespace {

// The goal of Hermite key i: its leaving tangent when a segment starts at it, its arriving
// tangent when a Hermite segment ends at it. Neighbours clamp to the list, as the module's
// tangents do.
TangentGoal GoalOf(const std::vector<FitKey>& keys, const std::vector<FitSegment>& segments, size_t i) {
    const size_t last = keys.size() - 1;
    const FitKey& before = keys[i == 0 ? 0 : i - 1];
    const FitKey& key = keys[i];
    const FitKey& after = keys[std::min(i + 1, last)];
    const double across = static_cast<double>(after.frame) - before.frame;
    TangentGoal goal;
    goal.toLeft = static_cast<double>(key.value) - before.value;
    goal.toRight = static_cast<double>(after.value) - key.value;
    if (i < last) {
        const double span = static_cast<double>(after.frame) - key.frame;
        goal.leaving = segments[i].tangents.leaving * across / span;
    }
    if (i > 0 && before.type == kFitHermite) {
        const double span = static_cast<double>(key.frame) - before.frame;
        goal.arriving = segments[i - 1].tangents.arriving * across / span;
    }
    return goal;
}

}  // namespace

std::vector<FitKey> AssembleKeys(SampleSpan samples, const std::vector<FitSegment>& segments) {
    std::vector<FitKey> keys;
    keys.reserve(segments.size() + 1);
    for (const FitSegment& segment : segments) {
        keys.push_back({samples.frames[segment.start], samples.values[segment.start], segment.type});
    }
    const bool hermiteLast = !segments.empty() && segments.back().type == kFitHermite;
    const size_t last = samples.count - 1;
    keys.push_back({samples.frames[last], samples.values[last], hermiteLast ? kFitHermite : kFitLinear});
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].type != kFitHermite) continue;
        const TcbComponents c = SolveTcb(GoalOf(keys, segments, i));
        keys[i].tension = c.tension;
        keys[i].bias = c.bias;
        keys[i].continuity = c.continuity;
    }
    return keys;
}

}  // namespace envhost
