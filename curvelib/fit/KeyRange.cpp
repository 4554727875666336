#include "curvelib/fit/KeyRange.h"

#include "curvelib/fit/TcbRange.h"

namespace envhost {

namespace {

double FramesBetween(SampleSpan s, size_t from, size_t to) {
    return static_cast<double>(s.frames[to]) - s.frames[from];
}

// The sample of the key where `before` ends and `after` starts, one of them given.
size_t KeyBetween(const FitSegment* before, const FitSegment* after) {
    if (after != nullptr) return after->start;
    return before != nullptr ? before->end : 0;
}

}  // namespace

// A key's tangents are blends of its value changes over the frames between its neighbours; a
// segment's tangents are per unit of its position: the goal's are the segment's times the
// frames between the neighbours over the segment's frames. Neighbours clamp to the list, as the
// module's tangents do.
TangentGoal JointGoal(SampleSpan s, const FitSegment* before, const FitSegment* after) {
    if (before == nullptr && after == nullptr) return TangentGoal{};  // no segment, no key
    const size_t key = KeyBetween(before, after);
    const size_t left = before != nullptr ? before->start : key;
    const size_t right = after != nullptr ? after->end : key;
    const double across = FramesBetween(s, left, right);
    TangentGoal goal;
    goal.toLeft = static_cast<double>(s.values[key]) - s.values[left];
    goal.toRight = static_cast<double>(s.values[right]) - s.values[key];
    if (after != nullptr) goal.leaving = after->tangents.leaving * across / FramesBetween(s, key, right);
    if (before != nullptr && before->type == kFitHermite) {
        goal.arriving = before->tangents.arriving * across / FramesBetween(s, left, key);
    }
    return goal;
}

void SetUsualRanges(SampleSpan s, const FitSegment* before, size_t a, size_t b, TangentLimits& limits) {
    const FitSegment segment{a, b, kFitHermite, {}, {}};
    const TangentGoal goal = JointGoal(s, before, &segment);
    const double perUnit = FramesBetween(s, a, b) / FramesBetween(s, before != nullptr ? before->start : a, b);
    limits.leavingRange = LeavingRange(goal.toLeft, goal.toRight, goal.arriving);
    for (TangentInterval& interval : limits.leavingRange) {
        interval.low *= perUnit;
        interval.high *= perUnit;
    }
    limits.arrivingRange = ArrivingRange(static_cast<double>(s.values[b]) - s.values[a]);
}

bool JointInUsualRange(const SampleSpan& s, const FitSegment* before, const FitSegment* after) {
    return InUsualRange(SolveTcb(JointGoal(s, before, after)));
}

}  // namespace envhost
