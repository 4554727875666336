// Cuts the samples into as few segments as a greedy left-to-right pass finds: from each key it
// takes the type that reaches farthest while every sample in between stays within the
// tolerance (ties go to constant, then linear, then Hermite). Reaches are found by doubling
// steps and then bisection, so a segment of L samples costs O(L log L) and the pass
// O(n log n). Unless any components are allowed, a Hermite segment's tangents keep its keys'
// components within -1 to 1 (KeyRange), and its end is chosen among a few near the farthest
// by how far the segment after it then reaches, a constant number of reaches more per segment.
#pragma once

#include <cstdint>
#include <vector>

#include "curvelib/fit/SegmentFit.h"

namespace envhost {

// A segment from sample `start` to sample `end`; its key's type and, if Hermite, its tangents.
struct FitSegment {
    size_t start = 0;
    size_t end = 0;
    uint8_t type = kFitLinear;
    HermiteTangents tangents;
    TangentLimits limits;
};

// The segments in order, the first starting at sample 0 and the last ending at the last sample;
// none for a single sample. `hermiteBarred`, when not empty, marks the gaps (between sample j
// and j + 1) that no Hermite segment may span.
std::vector<FitSegment> SegmentSamples(const SegmentFit& fit, const std::vector<bool>& hermiteBarred);

}  // namespace envhost
