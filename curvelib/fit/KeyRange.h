// The keys between segments as their components see them: a key's value changes to its
// neighbour keys and the tangents its segments ask of it (a TangentGoal), and the tangents a
// Hermite segment may be fitted with so that its keys' components stay within -1 to 1.
#pragma once

#include "curvelib/fit/Segmentation.h"
#include "curvelib/fit/TcbSolve.h"

namespace envhost {

// The goal of the key between `before` (the segment ending at it, if any) and `after` (the one
// starting at it, if any); at least one is given. The arriving tangent counts when `before` is
// Hermite; the leaving one when `after` is given.
TangentGoal JointGoal(SampleSpan samples, const FitSegment* before, const FitSegment* after);

// Sets the ranges of `limits` for a Hermite segment from sample a to sample b that follows
// `before` (none at the first sample): leaving tangents that, with the tangent `before` arrives
// with, keep key a's components in the usual range, and arriving tangents that leave key b room.
void SetUsualRanges(SampleSpan samples, const FitSegment* before, size_t a, size_t b, TangentLimits& limits);

// Whether the key between the two segments gets components in the usual range.
bool JointInUsualRange(const SampleSpan& samples, const FitSegment* before, const FitSegment* after);

}  // namespace envhost
