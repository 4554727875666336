#include "curvelib/fit/Segmentation.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "curvelib/fit/KeyRange.h"

namespace envhost {

namespace {

// A change between two samples counts as a jump when it is larger than the tolerance and this
// many times larger than the changes on either side.
constexpr double kJumpRatio = 4.0;
// The look ahead of a Hermite segment's end: tried for segments of kLookAheadFrom to
// kLookAheadUpTo samples (over long ones the reaches it compares cost most: 3.5 times the time
// for one key of 27 on 10^6 samples of filtered noise), and ends up to kLookBack samples short
// of the farthest for segments of kLookBackFrom on (white noise, whose segments are a sample or
// two long, gains nothing by them).
constexpr size_t kLookAheadFrom = 2;
constexpr size_t kLookBack = 1;
constexpr size_t kLookBackFrom = 4;
constexpr size_t kLookAheadUpTo = 1024;
// How far a Hermite segment's first end that fits is sought: shorter ones may find no tangents
// in range for their key that fit.
constexpr size_t kRangeSearch = 128;

// The farthest end in (a, last] for which `fits` holds, given that it holds at `good` (a + 1
// unless given): doubling steps until it fails, then bisection between the last end that held
// and the first that failed.
template <typename Test>
size_t Reach(size_t a, size_t last, Test fits, size_t good = 0) {
    if (good == 0) good = a + 1;
    size_t step = 1;
    size_t bad = last + 1;
    while (good < last) {
        const size_t probe = std::min(last, good + step);
        if (!fits(probe)) {
            bad = probe;
            break;
        }
        good = probe;
        step *= 2;
    }
    while (bad <= last && bad - good > 1) {
        const size_t middle = good + (bad - good) / 2;
        (fits(middle) ? good : bad) = middle;
    }
    return good;
}

// The first index at or after a position where a property holds, for positions that never
// go back: the search resumes where the last one ended, so a pass costs O(n) in all.
template <typename Property>
class ForwardSearch {
public:
    ForwardSearch(size_t end_, Property holds_) : end(end_), holds(holds_) {}
    size_t AtOrAfter(size_t position) {
        if (found < position || found == kUnset) found = position;
        while (found < end && !holds(found)) ++found;
        return found;
    }

private:
    static constexpr size_t kUnset = static_cast<size_t>(-1);
    size_t end;
    Property holds;
    size_t found = kUnset;
};

class Segmenter {
public:
    Segmenter(const SegmentFit& fit_, const std::vector<bool>& barred_)
        : fit(fit_),
          samples(fit_.Samples()),
          barred(barred_),
          jumps(samples.count - 1, [this](size_t gap) { return IsJump(gap); }),
          bars(samples.count - 1, [this](size_t gap) { return !barred.empty() && barred[gap]; }) {}

    std::vector<FitSegment> Run();

private:
    double Change(size_t i) const { return std::fabs(static_cast<double>(samples.values[i + 1]) - samples.values[i]); }
    bool IsJump(size_t i) const;
    size_t ConstantReach(size_t a) const;
    size_t SlopeLast(size_t a);
    size_t HermiteLast(size_t a);
    TangentLimits LimitsFrom(size_t a, size_t b, bool smooth, bool looseArrival = false);
    bool SmoothPossible() const;
    size_t HermiteReach(size_t a, bool smooth, bool looseArrival = false);
    size_t FarthestFrom(const FitSegment& candidate);
    void LookAhead(FitSegment& segment, bool smooth);
    FitSegment Next(size_t a);

    const SegmentFit& fit;
    SampleSpan samples;
    const std::vector<bool>& barred;
    ForwardSearch<std::function<bool(size_t)>> jumps, bars;
    std::vector<FitSegment> segments;
};

bool Segmenter::IsJump(size_t i) const {
    const double change = Change(i);
    const double before = i > 0 ? Change(i - 1) : 0.0;
    const double after = i + 2 < samples.count ? Change(i + 1) : 0.0;
    return change > fit.Tolerance() && change > kJumpRatio * std::max(before, after);
}

// A constant key holds a run of samples within the tolerance of its value. Its segment ends on
// the run's last sample, or on the first sample after the run when a jump leads to it; a
// constant key never makes a step between samples that do not jump.
size_t Segmenter::ConstantReach(size_t a) const {
    const double held = samples.values[a];
    size_t r = a + 1;
    while (r < samples.count && std::fabs(samples.values[r] - held) <= fit.Tolerance()) ++r;
    if (r == samples.count) return r - 1;
    if (IsJump(r - 1)) return r;
    return r - 1 > a ? r - 1 : 0;
}

// The last sample a linear or Hermite segment from `a` may end on: a jump is left to a constant
// key, so the first jump's gap stops it.
size_t Segmenter::SlopeLast(size_t a) { return jumps.AtOrAfter(a); }

// The last sample a Hermite segment from `a` may end on: a barred gap stops it too.
size_t Segmenter::HermiteLast(size_t a) { return std::min(SlopeLast(a), bars.AtOrAfter(a)); }

// A leaving tangent held (at zero, or the slope before) narrows its ranges to it, or to none.
void HoldLeaving(TangentLimits& limits) {
    std::optional<double> held = limits.leavingHeld;
    if (limits.leavingZero) held = 0.0;
    if (!held) return;
    const bool allowed = std::any_of(limits.leavingRange.begin(), limits.leavingRange.end(),
                                     [&](const TangentInterval& range) { return range.Holds(*held); });
    limits.leavingRange.clear();
    if (allowed) limits.leavingRange.push_back({*held, *held});
}

// A Hermite key's leaving tangent is a blend of the value changes to its neighbour keys, so it
// is zero when both are: at the first key, or after a key of the same value, towards a key of
// the same value again. A segment that ends where Hermite keys stop (at a jump or a barred
// gap) arrives at a key of another type, with a zero tangent.
// A smooth key leaves with the slope per frame that the Hermite segment before arrives with.
// With `looseArrival`, the arriving tangent is bounded only at the last sample: the next key's
// range, found when the segment after it is fitted, is left to judge it (LookAhead).
TangentLimits Segmenter::LimitsFrom(size_t a, size_t b, bool smooth, bool looseArrival) {
    const bool flatLeft = segments.empty() || samples.values[segments.back().start] == samples.values[a];
    const bool stopped = b == HermiteLast(a) && b + 1 < samples.count;
    TangentLimits limits;
    limits.leavingZero = flatLeft && samples.values[b] == samples.values[a];
    limits.arrivingZero = stopped;
    if (fit.Components() == ComponentRange::kUsual) {
        SetUsualRanges(samples, segments.empty() ? nullptr : &segments.back(), a, b, limits);
        if (looseArrival && b + 1 < samples.count) limits.arrivingRange = {-INFINITY, INFINITY};
    }
    if (smooth) {
        const FitSegment& before = segments.back();
        const double slope =
            before.tangents.arriving / (static_cast<double>(samples.frames[before.end]) - samples.frames[before.start]);
        limits.leavingHeld = static_cast<float>(slope * (static_cast<double>(samples.frames[b]) - samples.frames[a]));
    }
    HoldLeaving(limits);
    return limits;
}

size_t Segmenter::HermiteReach(size_t a, bool smooth, bool looseArrival) {
    const size_t last = HermiteLast(a);
    if (last == a) return 0;
    const auto fits = [&](size_t b) {
        return fit.FitHermite(a, b, LimitsFrom(a, b, smooth, looseArrival)).has_value();
    };
    if (fit.Components() == ComponentRange::kAny) return Reach(a, last, fits);
    // Key a's leaving tangents depend on the value change to the segment's end, so a short
    // segment may have none that fit where a longer one has some: the first end that fits, by
    // doubling up to kRangeSearch samples, and the reach from there.
    size_t first = a + 1;
    for (size_t step = 1; !fits(first); step *= 2) {
        first = a + 2 * step;
        if (step >= kRangeSearch || first > last) return 0;
    }
    return Reach(a, last, fits, first);
}

// How far the segment after `candidate` reaches, were `candidate` the last one: a Hermite one,
// or one of another type if `candidate` still fits arriving with a zero tangent.
size_t Segmenter::FarthestFrom(const FitSegment& candidate) {
    const size_t e = candidate.end;
    segments.push_back(candidate);
    size_t farthest = HermiteReach(e, false);
    TangentLimits flat = candidate.limits;
    flat.arrivingZero = true;
    if (fit.FitHermite(candidate.start, e, flat)) {
        farthest = std::max(farthest, ConstantReach(e));
        const size_t linearLast = SlopeLast(e);
        if (linearLast > e) {
            farthest = std::max(farthest, Reach(e, linearLast, [&](size_t b) { return fit.LinearFits(e, b); }));
        }
    }
    segments.pop_back();
    return farthest;
}

// The greedy end of a Hermite segment may leave its end key no tangent within the usual range
// for the curve after it. Among the ends a few samples short of the farthest, and the farthest
// with the arriving tangent free, the segment takes the one from which the next segment
// reaches farthest (the farthest end on a tie).
void Segmenter::LookAhead(FitSegment& segment, bool smooth) {
    if (fit.Components() != ComponentRange::kUsual || segment.end + 1 >= samples.count ||
        segment.end - segment.start < kLookAheadFrom || segment.end - segment.start > kLookAheadUpTo) {
        return;
    }
    struct Option {
        size_t end;
        bool loose;
    };
    std::vector<Option> options;
    for (const Option farthest :
         {Option{segment.end, false}, Option{HermiteReach(segment.start, smooth, true), true}}) {
        const size_t backs = segment.end - segment.start < kLookBackFrom ? 0 : kLookBack;
        for (size_t back = 0; back <= backs && farthest.end >= segment.start + 1 + back; ++back) {
            options.push_back({farthest.end - back, farthest.loose});
        }
    }
    size_t bestReach = 0;
    for (const Option& option : options) {
        FitSegment candidate{
            segment.start, option.end, kFitHermite, {}, LimitsFrom(segment.start, option.end, smooth, option.loose)};
        const std::optional<HermiteTangents> tangents =
            fit.FitHermite(candidate.start, candidate.end, candidate.limits);
        if (!tangents) continue;
        candidate.tangents = *tangents;
        const size_t reach = FarthestFrom(candidate);
        if (reach > bestReach || (reach == bestReach && candidate.end > segment.end)) {
            bestReach = reach;
            segment = candidate;
        }
    }
}

// Whether a Hermite segment from the next key may be smooth: the segment before is Hermite
// and arrives with a tangent of its own choosing.
bool Segmenter::SmoothPossible() const {
    return !segments.empty() && segments.back().type == kFitHermite && !segments.back().limits.arrivingZero;
}

FitSegment Segmenter::Next(size_t a) {
    size_t hermiteEnd = HermiteReach(a, false);
    // A smooth key where it reaches as far as a corner would.
    bool smooth = false;
    if (SmoothPossible() && hermiteEnd > a) {
        const size_t smoothEnd = HermiteReach(a, true);
        smooth = smoothEnd >= hermiteEnd;
        if (smooth) hermiteEnd = smoothEnd;
    }
    const size_t linearLast = SlopeLast(a);
    const size_t linearEnd = linearLast == a ? 0 : Reach(a, linearLast, [&](size_t b) { return fit.LinearFits(a, b); });
    const size_t constantEnd = ConstantReach(a);
    FitSegment segment{a, linearEnd, kFitLinear, {}, {}};
    if (constantEnd > a && constantEnd >= linearEnd && constantEnd >= hermiteEnd) {
        segment = {a, constantEnd, kFitConstant, {}, {}};
    } else if (hermiteEnd > linearEnd) {
        segment.type = kFitHermite;
        segment.end = hermiteEnd;
    }
    // A Hermite segment that arrives at a key of another type arrives with a zero tangent.
    if (segment.type != kFitHermite && !segments.empty() && segments.back().type == kFitHermite) {
        FitSegment& previous = segments.back();
        TangentLimits limits = previous.limits;
        limits.arrivingZero = true;
        if (auto flat = fit.FitHermite(previous.start, previous.end, limits)) {
            previous.tangents = *flat;
            previous.limits = limits;
        } else if (hermiteEnd > a) {
            segment = {a, hermiteEnd, kFitHermite, {}, {}};
        }
    }
    if (segment.type == kFitHermite) {
        segment.limits = LimitsFrom(a, segment.end, smooth);
        segment.tangents = fit.FitHermite(a, segment.end, segment.limits).value_or(HermiteTangents{});
        LookAhead(segment, smooth);
    }
    return segment;
}

std::vector<FitSegment> Segmenter::Run() {
    for (size_t a = 0; a + 1 < samples.count; a = segments.back().end) segments.push_back(Next(a));
    return std::move(segments);
}

}  // namespace

std::vector<FitSegment> SegmentSamples(const SegmentFit& fit, const std::vector<bool>& hermiteBarred) {
    return Segmenter(fit, hermiteBarred).Run();
}

}  // namespace envhost
