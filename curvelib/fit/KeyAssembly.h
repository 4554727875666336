// Keys from segments: one key on the first sample of each segment, of the segment's type, and
// one on the last sample; Hermite keys get the TCB components that give them the tangents
// their segments were fitted with.
#pragma once

#include <vector>

#include "curvelib/fit/FitTypes.h"
#include "curvelib/fit/Segmentation.h"

namespace envhost {

std::vector<FitKey> AssembleKeys(SampleSpan samples, const std::vector<FitSegment>& segments);

}  // namespace envhost
