// The curve's value at a given time and at the current time, and whether a key stands there.
// The evaluations read the key list directly. The search is called directly when the envelope
// is exactly an envelope, else through the virtual GetLeftKey; a segment whose key points at
// one of the channel's own interpolators is computed here, with the arithmetic those
// interpolators use, any other through its interpolator's CalculateValue.
#include <cmath>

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

// The type code of one of the channel's own interpolators; kTypeCount for any other.
[[gnu::always_inline]] inline uint8_t OwnTypeOf(const KeyStore& store, const Interpolation* interpolation) {
    return interpolation == store.Interpolator(kTypeHermite)    ? kTypeHermite
           : interpolation == store.Interpolator(kTypeLinear)   ? kTypeLinear
           : interpolation == store.Interpolator(kTypeConstant) ? kTypeConstant
                                                                : kTypeCount;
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
        const uint8_t endType = OwnTypeOf(store, to.pInterpolation);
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

// The forward walk of CalculateFloats gives way to the search beyond this many segments.
constexpr int kWalkLimit = 8;

// What CalculateFloats keeps of the segment it is in, so that the times within it read no
// record: its frames and span, and what SegmentValue reads of its keys, as SegmentValue
// decides it.
struct CurrentSegment {
    enum class Kind : uint8_t { Constant, Linear, Hermite, Foreign };
    int left = -1;
    float from = kInfinity;  // no time lies in [from, to) before the first segment is read
    float to = -kInfinity;
    float span = 0.0f;
    float p0 = 0.0f;
    float p1 = 0.0f;
    float m0 = 0.0f;
    float m1 = 0.0f;
    Kind kind = Kind::Constant;

    static constexpr float kInfinity = __builtin_inff();

    // The segment from key `at`, whose record is `start`, to the next key, `end`.
    void Read(const KeyStore& store, int at, const EnvelopeKey& start, const EnvelopeKey& end) {
        left = at;
        from = start.frame;
        to = end.frame;
        span = to - from;
        p0 = start.params.value;
        p1 = end.params.value;
        kind = Kind::Foreign;
        const Interpolation* const interpolation = start.pInterpolation;
        if (interpolation == store.Interpolator(kTypeHermite)) {
            const uint8_t endType = OwnTypeOf(store, end.pInterpolation);
            if (endType < kTypeCount && segment_edge::HasHermiteArrays(start)) {
                kind = Kind::Hermite;
                m0 = start.params.pPrecalc[0];
                m1 = segment_rules::ArrivingTangent(start.params.pPrecalc[1], endType);
            }
        } else if (interpolation == store.Interpolator(kTypeLinear)) {
            kind = Kind::Linear;
        } else if (interpolation == store.Interpolator(kTypeConstant)) {
            kind = Kind::Constant;
        }
    }

    bool Holds(float time) const { return (from <= time) & (time < to); }

    // What ValueInSegment answers for a time that the segment holds.
    float ValueAt(const KeyStore& store, float time) const {
        const float position = (time - from) / span;
        switch (kind) {
            case Kind::Constant: return p0;
            case Kind::Linear: return segment_arithmetic::Linear(p0, p1, position);
            case Kind::Hermite: return segment_arithmetic::Hermite(p0, p1, m0, m1, position);
            case Kind::Foreign: break;
        }
        return ForeignSegmentValue(store, left, position);
    }
};

// Reads the segment that holds a time between the first and the last frame, continuing from
// the one before: forward a few segments in the frame cache, else by the search. False where
// the search finds none (-2).
bool MoveTo(CurrentSegment& segment, KeyStore& store, float time, int n) {
    const FrameCache& frames = store.Frames();
    int left = segment.left < 0 ? 0 : segment.left;
    for (int steps = 0; steps < kWalkLimit && frames.Frame(left + 1) <= time; ++steps) ++left;
    const EnvelopeKey* from = store.KeyAt(left);
    const EnvelopeKey* to = store.KeyAt(left + 1);
    if (!((from->frame <= time) & (time < to->frame))) {
        left = store.SearchLeftKey(time, n);
        if (left < 0) return false;
        from = store.KeyAt(left);
        to = store.KeyAt(left + 1);
    }
    segment.Read(store, left, *from, *to);
    return true;
}

// CalculateFloats for an envelope that is exactly an envelope, over a vouched frame cache of n
// keys, at least two. A time between the first and the last frame is answered from the segment
// whose records hold it, as CalculateFloat's search answers; a time that is not a number, or
// any time once the cache is given up, by CalculateFloat itself.
void CalculateFromCache(Kel_EnvelopeChannel& envelope, const float* times, float* values, int count) {
    KeyStore& store = KeyStore::Of(envelope);
    const FrameCache& frames = store.Frames();
    const int n = store.Count();
    const float first = frames.Frame(0);
    const float last = frames.Frame(n - 1);
    const float firstValue = store.KeyAt(0)->params.value;
    const float lastValue = store.KeyAt(n - 1)->params.value;
    CurrentSegment segment;
    for (int i = 0; i < count; ++i) {
        const float time = times[i];
        if (!frames.Vouched() || std::isnan(time)) {
            values[i] = envelope.Kel_EnvelopeChannel::CalculateFloat(time);
        } else if (first >= time) {
            values[i] = firstValue;
        } else if (time >= last) {
            values[i] = lastValue;
        } else if (segment.Holds(time)) {
            values[i] = segment.ValueAt(store, time);
        } else {
            // Without a segment, as ValueInSegment answers -2.
            values[i] = MoveTo(segment, store, time, n) ? segment.ValueAt(store, time) : 0.0f;
        }
    }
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

void Kel_EnvelopeChannel::CalculateFloats(const float* times, float* values, int count) noexcept {
    if (times == nullptr || values == nullptr || count <= 0) return;
    KeyStore& store = KeyStore::Of(*this);
    if (store.Count() >= 2 && store.Frames().Vouched() && store.IsExactlyEnvelope()) {
        CalculateFromCache(*this, times, values, count);
        return;
    }
    for (int i = 0; i < count; ++i) values[i] = CalculateFloat(times[i]);
}

// Without keys the nearest "key" is -2, whose frame reads 0.0.
bool Kel_EnvelopeChannel::AtKey() noexcept {
    const float time = EnvelopeInternals::CurrentTime(*this);
    if (KeyStore::Of(*this).IsExactlyEnvelope()) {
        return Kel_EnvelopeChannel::GetKeyFrame(Kel_EnvelopeChannel::GetClosestKey(time)) == time;
    }
    return GetKeyFrame(GetClosestKey(time)) == time;
}
