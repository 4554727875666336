// The curve's value at a given time and at the current time, and whether a key stands there.
// The evaluations read the key list directly. The search is called directly when the envelope
// is exactly an envelope, else through the virtual GetLeftKey; a segment whose key points at
// one of the channel's own interpolators is computed here, with the arithmetic those
// interpolators use, any other through its interpolator's CalculateValue.
#include "envelope/Envelope.h"
#include "envelope/internal/EnvelopeInternals.h"
#include "envelope/internal/KeyStore.h"
#include "envelope/internal/LeftKeySearch.h"
#include "envelope/interpolation/SegmentArithmetic.h"
#include "envelope/interpolation/SegmentEdge.h"
#include "envelope/interpolation/SegmentRules.h"

namespace {

[[gnu::noinline]] float ForeignSegmentValue(const KeyStore& store, int left, float position) {
    return store.KeyAt(left)->pInterpolation->CalculateValue(left, &store.List(), position);
}

// The value of the segment starting at key `left` at the position: computed here when the
// key's interpolator is one of the channel's own, else through its CalculateValue. Inline in
// both evaluations, which alone call it.
[[gnu::always_inline]] inline float SegmentValue(const KeyStore& store, int left, const EnvelopeKey& from,
                                                 const EnvelopeKey& to, float position) {
    Interpolation* const interpolation = from.pInterpolation;
    if (interpolation == store.Interpolator(kTypeHermite)) {
        // A right key with an interpolator of another's is asked for its type by the
        // interpolator's own computation.
        const Interpolation* const end = to.pInterpolation;
        const uint8_t endType = end == store.Interpolator(kTypeHermite)    ? kTypeHermite
                                : end == store.Interpolator(kTypeLinear)   ? kTypeLinear
                                : end == store.Interpolator(kTypeConstant) ? kTypeConstant
                                                                           : kTypeCount;
        if (endType < kTypeCount && segment_edge::HasHermiteArrays(from)) {
            const float* pair = from.params.pPrecalc;
            return segment_arithmetic::Hermite(from.params.value, to.params.value, pair[0],
                                               segment_rules::ArrivingTangent(pair[1], endType), position);
        }
    } else if (interpolation == store.Interpolator(kTypeLinear)) {
        return segment_arithmetic::Linear(from.params.value, to.params.value, position);
    } else if (interpolation == store.Interpolator(kTypeConstant)) {
        return from.params.value;
    }
    return ForeignSegmentValue(store, left, position);
}

// CalculateFloat from the key before the time (or -2) on.
[[gnu::always_inline]] inline float ValueInSegment(const KeyStore& store, int left, float time) {
    if (left == -2) return 0.0f;  // a time that is not a number, among few keys
    const EnvelopeKey* from = store.KeyAt(left);
    const EnvelopeKey* to = store.KeyAt(left + 1);
    const float position = (time - from->frame) / (to->frame - from->frame);
    return SegmentValue(store, left, *from, *to, position);
}

// CalculateFloat read from the records throughout.
[[gnu::noinline]] float CalculateFloatFromRecords(Kel_EnvelopeChannel& envelope, float time) {
    KeyStore& store = KeyStore::Of(envelope);
    const EnvelopeKey* first = store.KeyAt(0);
    if (first == nullptr) return 0.0f;
    if (first->frame >= time) return first->params.value;
    const int n = store.Count();
    if (time >= store.KeyAt(n - 1)->frame) return store.KeyAt(n - 1)->params.value;
    const int left = store.IsExactlyEnvelope() ? store.SearchLeftKey(time, n) : envelope.GetLeftKey(time);
    return ValueInSegment(store, left, time);
}

}  // namespace

// The first and last keys are tested here, so the search needs only its own steps. While the
// frame cache is vouched for it holds the records' frames, and an envelope that is exactly an
// envelope reads the two tests' frames there; the rest of the work is the same in all cases.
float Kel_EnvelopeChannel::CalculateFloat(float time) noexcept {
    KeyStore& store = KeyStore::Of(*this);
    const FrameCache& frames = store.Frames();
    const int n = store.Count();
    if (n >= 2 && frames.Vouched() && store.IsExactlyEnvelope()) {
        if (frames.Frame(0) >= time) return store.KeyAt(0)->params.value;
        if (time >= frames.Frame(n - 1)) return store.KeyAt(n - 1)->params.value;
        return ValueInSegment(store, store.SearchLeftKey(time, n), time);
    }
    return CalculateFloatFromRecords(*this, time);
}

float Kel_EnvelopeChannel::GetFloat() noexcept {
    KeyStore& store = KeyStore::Of(*this);
    const int n = store.Count();
    if (store.KeyAt(0) == nullptr) return floatValue;  // the current time is not read
    const float time = EnvelopeInternals::CurrentTime(*this);
    const bool direct = store.IsExactlyEnvelope();
    const bool cached = direct && n >= 2 && store.Frames().Vouched();
    const float firstFrame = cached ? store.Frames().Frame(0) : store.KeyAt(0)->frame;
    const float lastFrame = cached ? store.Frames().Frame(n - 1) : store.KeyAt(n - 1)->frame;
    float result;
    if (firstFrame >= time) {
        result = store.KeyAt(0)->params.value;
    } else if (time >= lastFrame) {
        result = store.KeyAt(n - 1)->params.value;
    } else {
        const int left = direct ? store.SearchLeftKey(time, n) : GetLeftKey(time);
        if (left == -2) return 0.0f;  // answered, not stored
        const EnvelopeKey* from = store.KeyAt(left);
        const EnvelopeKey* to = store.KeyAt(left + 1);
        const float span = to->frame - from->frame;
        if (span == 0.0f) {
            result = from->params.value;
        } else {
            const float position = (time - from->frame) / span;
            result = SegmentValue(store, left, *from, *to, position);
        }
    }
    floatValue = result;
    return result;
}

// Without keys the nearest "key" is -2, whose frame reads 0.0.
bool Kel_EnvelopeChannel::AtKey() noexcept {
    const float time = EnvelopeInternals::CurrentTime(*this);
    if (KeyStore::Of(*this).IsExactlyEnvelope()) {
        return Kel_EnvelopeChannel::GetKeyFrame(Kel_EnvelopeChannel::GetClosestKey(time)) == time;
    }
    return GetKeyFrame(GetClosestKey(time)) == time;
}
