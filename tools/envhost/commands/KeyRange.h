// The range of a curve's keys, the default range of `sample` and `plot`.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "curvelib/CurveSampling.h"

namespace envhost {

// The lowest and highest finite frame of the envelope's keys, or nothing without keys.
inline std::optional<std::pair<float, float>> KeyRange(Kel_EnvelopeChannel& envelope) {
    std::optional<std::pair<float, float>> range;
    for (float frame : KeyFrames(envelope)) {
        if (!std::isfinite(frame)) continue;
        if (!range) range.emplace(frame, frame);
        range->first = std::min(range->first, frame);
        range->second = std::max(range->second, frame);
    }
    return range;
}

}  // namespace envhost
