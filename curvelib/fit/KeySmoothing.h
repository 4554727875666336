// Smooth keys where the samples allow: the segmentation fits each Hermite segment's tangents
// on their own, so the tangents arriving at and leaving a key differ a little, which the key's
// components can only give with a continuity away from 0. Where one tangent serves both sides
// within the tolerance (and, unless any components are allowed, with components within -1 to
// 1), the key takes it, and its continuity stays 0; corners keep theirs.
#pragma once

#include <vector>

#include "curvelib/fit/SegmentFit.h"
#include "curvelib/fit/Segmentation.h"

namespace envhost {

void SmoothKeys(const SegmentFit& fit, std::vector<FitSegment>& segments);

}  // namespace envhost
