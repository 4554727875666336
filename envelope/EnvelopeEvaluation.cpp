// The curve's value at a given time and at the current time, and whether a key stands there.
// The evaluations read the key list directly. The search is called directly when the envelope
// is exactly an envelope, else through the virtual GetLeftKey; a segment whose key points at
// one of the channel's own interpolators is computed here, with the arithmetic those
// interpolators use, any other through its interpolator's CalculateValue.
#include "envelope/Envelope.h"
#include "envelope/LeftKeySearch.h"
#include "envelope/interpolation/SegmentArithmetic.h"
#include "envelope/interpolation/SegmentEdge.h"
#include "envelope/interpolation/SegmentRules.h"

// Inline in both evaluations, which alone call it.
[[gnu::always_inline]] inline float Kel_EnvelopeChannel::SegmentValue(int left, const EnvelopeKey& from,
                                                                      const EnvelopeKey& to, float position) {
    Interpolation* const interpolation = from.pInterpolation;
    if (interpolation == pInterpolations[kTypeHermite]) {
        // A right key with an interpolator of another's is asked for its type by the
        // interpolator's own computation.
        const Interpolation* const end = to.pInterpolation;
        const uint8_t endType = end == pInterpolations[kTypeHermite]    ? kTypeHermite
                                : end == pInterpolations[kTypeLinear]   ? kTypeLinear
                                : end == pInterpolations[kTypeConstant] ? kTypeConstant
                                                                        : kTypeCount;
        if (endType < kTypeCount && segment_edge::HasHermiteArrays(from)) {
            const float* pair = from.params.pPrecalc;
            return segment_arithmetic::Hermite(from.params.value, to.params.value, pair[0],
                                               segment_rules::ArrivingTangent(pair[1], endType), position);
        }
    } else if (interpolation == pInterpolations[kTypeLinear]) {
        return segment_arithmetic::Linear(from.params.value, to.params.value, position);
    } else if (interpolation == pInterpolations[kTypeConstant]) {
        return from.params.value;
    }
    return ForeignSegmentValue(left, position);
}

[[gnu::noinline]] float Kel_EnvelopeChannel::ForeignSegmentValue(int left, float position) {
    return KeyAt(left)->pInterpolation->CalculateValue(left, &keyList, position);
}

// The first and last keys are tested here, so the search needs only its own steps. While the
// frame cache is vouched for it holds the records' frames, and an envelope that is exactly an
// envelope reads the two tests' frames there; the rest of the work is the same in all cases.
float Kel_EnvelopeChannel::CalculateFloat(float time) noexcept {
    const int n = keyList.GetItemCount();
    if (n >= 2 && frameCache.Vouched() && IsExactlyEnvelope()) {
        if (frameCache.Frame(0) >= time) return KeyAt(0)->params.value;
        if (time >= frameCache.Frame(n - 1)) return KeyAt(n - 1)->params.value;
        return ValueInSegment(SearchLeftKey(time, n), time);
    }
    return CalculateFloatFromRecords(time);
}

[[gnu::noinline]] float Kel_EnvelopeChannel::CalculateFloatFromRecords(float time) {
    const EnvelopeKey* first = KeyAt(0);
    if (first == nullptr) return 0.0f;
    if (first->frame >= time) return first->params.value;
    const int n = keyList.GetItemCount();
    if (time >= KeyAt(n - 1)->frame) return KeyAt(n - 1)->params.value;
    return ValueInSegment(IsExactlyEnvelope() ? SearchLeftKey(time, n) : GetLeftKey(time), time);
}

[[gnu::always_inline]] inline float Kel_EnvelopeChannel::ValueInSegment(int left, float time) {
    if (left == -2) return 0.0f;  // a time that is not a number, among few keys
    const EnvelopeKey* from = KeyAt(left);
    const EnvelopeKey* to = KeyAt(left + 1);
    const float position = (time - from->frame) / (to->frame - from->frame);
    return SegmentValue(left, *from, *to, position);
}

float Kel_EnvelopeChannel::GetFloat() noexcept {
    const int n = keyList.GetItemCount();
    if (KeyAt(0) == nullptr) return floatValue;  // the current time is not read
    const float time = CurrentTime();
    const bool direct = IsExactlyEnvelope();
    const bool cached = direct && n >= 2 && frameCache.Vouched();
    const float firstFrame = cached ? frameCache.Frame(0) : KeyAt(0)->frame;
    const float lastFrame = cached ? frameCache.Frame(n - 1) : KeyAt(n - 1)->frame;
    float result;
    if (firstFrame >= time) {
        result = KeyAt(0)->params.value;
    } else if (time >= lastFrame) {
        result = KeyAt(n - 1)->params.value;
    } else {
        const int left = direct ? SearchLeftKey(time, n) : GetLeftKey(time);
        if (left == -2) return 0.0f;  // answered, not stored
        const EnvelopeKey* from = KeyAt(left);
        const EnvelopeKey* to = KeyAt(left + 1);
        const float span = to->frame - from->frame;
        if (span == 0.0f) {
            result = from->params.value;
        } else {
            const float position = (time - from->frame) / span;
            result = SegmentValue(left, *from, *to, position);
        }
    }
    floatValue = result;
    return result;
}

// Without keys the nearest "key" is -2, whose frame reads 0.0.
bool Kel_EnvelopeChannel::AtKey() noexcept {
    const float time = CurrentTime();
    if (IsExactlyEnvelope()) {
        return Kel_EnvelopeChannel::GetKeyFrame(Kel_EnvelopeChannel::GetClosestKey(time)) == time;
    }
    return GetKeyFrame(GetClosestKey(time)) == time;
}
