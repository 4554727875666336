// The curve's value at a given time and at the current time, and whether a key stands there.
// While the key store's evaluation layout is ready (EvaluationLayout.h) the evaluations read it
// and the frame cache only. Otherwise they read the key list directly: the search is called
// directly when the envelope is exactly an envelope, else through the virtual GetLeftKey; a
// segment whose key points at one of the channel's own interpolators is computed here, with the
// arithmetic those interpolators use, any other through its interpolator's CalculateValue.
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

// CalculateFloat from a ready layout and a vouched frame cache, in `result`: the entries hold
// what SegmentValue reads of the records, so the answer is the same. False, answering nothing,
// for a time that is not a number: it fails the comparison with the first frame, and is told
// apart only there.
[[gnu::always_inline]] inline bool LayoutValue(const FrameCache& frames, const LayoutKey* keys, float time,
                                               float& result) {
    const int n = frames.Count();
    if (!(frames.Frame(0) < time)) {
        result = keys[0].value;
        return !std::isnan(time);
    }
    if (time >= frames.Frame(n - 1)) {
        result = keys[n - 1].value;
        return true;
    }
    int left;
    if (n >= left_key_search::kFetchAheadFrom) {
        // The lines of the entries from..from + length, the last one's value included.
        left = frames.Find(time, [keys](size_t from, size_t length) {
            const char* line = reinterpret_cast<const char*>(keys + from);
            const char* end = reinterpret_cast<const char*>(&keys[from + length].value);
            for (; line < end; line += 64) __builtin_prefetch(line);
            __builtin_prefetch(end);
        });
    } else {
        left = frames.Find(time, [](size_t, size_t) {});
    }
    const float from = frames.Frame(left);
    const float position = (time - from) / (frames.Frame(left + 1) - from);
    result = SegmentValueOf(keys[left], keys[left + 1].value, position);
    return true;
}

// CalculateFloat wherever the layout is not ready or the time is not a number: an envelope that
// is exactly one builds its layout where that pays, else reads its records.
[[gnu::noinline]] float CalculateFloatAnew(Kel_EnvelopeChannel& envelope, float time) {
    KeyStore& store = KeyStore::Of(envelope);
    const FrameCache& frames = store.Frames();
    const int n = store.Count();
    if (n >= 2 && store.IsExactlyEnvelope()) {
        float result;
        if (frames.Vouched() && !std::isnan(time) && store.PrepareLayout(1) &&
            LayoutValue(frames, store.LayoutKeys(), time, result)) {
            return result;
        }
        // The first and last frames are read in the cache, which holds the records' frames
        // while it is vouched for (the build may have given it up).
        if (frames.Vouched()) {
            if (frames.Frame(0) >= time) return store.KeyAt(0)->params.value;
            if (time >= frames.Frame(n - 1)) return store.KeyAt(n - 1)->params.value;
            return ValueInSegment(store, store.SearchLeftKey(time, n), time);
        }
    }
    return CalculateFloatFromRecords(envelope, time);
}

// GetFloat's value at the time from the records; false where it is not stored (no segment,
// -2), with the answer in `result`.
[[gnu::noinline]] bool GetFloatFromRecords(Kel_EnvelopeChannel& envelope, float time, float& result) {
    KeyStore& store = KeyStore::Of(envelope);
    const int n = store.Count();
    const bool direct = store.IsExactlyEnvelope();
    if (direct && n >= 2 && store.Frames().Vouched() && !std::isnan(time) && store.PrepareLayout(1) &&
        LayoutValue(store.Frames(), store.LayoutKeys(), time, result)) {
        return true;
    }
    const bool cached = direct && n >= 2 && store.Frames().Vouched();  // the build may have given it up
    const float firstFrame = cached ? store.Frames().Frame(0) : store.KeyAt(0)->frame;
    const float lastFrame = cached ? store.Frames().Frame(n - 1) : store.KeyAt(n - 1)->frame;
    if (firstFrame >= time) {
        result = store.KeyAt(0)->params.value;
    } else if (time >= lastFrame) {
        result = store.KeyAt(n - 1)->params.value;
    } else {
        const int left = direct ? store.SearchLeftKey(time, n) : envelope.GetLeftKey(time);
        if (left == -2) {
            result = 0.0f;
            return false;
        }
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
    return true;
}

// The forward walk of CalculateFloats gives way to the search beyond this many segments.
constexpr int kWalkLimit = 8;

// The segment of the layout that CalculateFloats is in, so that the times within it read
// nothing more: its frames and span, its first key's entry and the value of its last.
struct CurrentSegment {
    int left = -1;
    float from = kInfinity;  // no time lies in [from, to) before the first segment is read
    float to = -kInfinity;
    float span = 0.0f;
    LayoutKey start{};
    float endValue = 0.0f;

    static constexpr float kInfinity = __builtin_inff();

    bool Holds(float time) const { return (from <= time) & (time < to); }
    // What LayoutValue answers for a time that the segment holds.
    float ValueAt(float time) const { return SegmentValueOf(start, endValue, (time - from) / span); }

    // Moves to the segment that holds a time between the first and the last frame: forward a
    // few segments from the one before, else by the search.
    void MoveTo(const FrameCache& frames, const LayoutKey* keys, float time) {
        int at = left < 0 ? 0 : left;
        for (int steps = 0; steps < kWalkLimit && frames.Frame(at + 1) <= time; ++steps) ++at;
        if (!(frames.Frame(at) <= time && time < frames.Frame(at + 1))) at = frames.Find(time);
        left = at;
        from = frames.Frame(at);
        to = frames.Frame(at + 1);
        span = to - from;
        start = keys[at];
        endValue = keys[at + 1].value;
    }
};

// CalculateFloats over a ready layout and a vouched frame cache. A time that is not a number
// goes to CalculateFloat; should the layout then no longer be ready, so do the times after it.
void CalculateFromLayout(Kel_EnvelopeChannel& envelope, const float* times, float* values, int count) {
    const KeyStore& store = KeyStore::Of(envelope);
    const FrameCache& frames = store.Frames();
    const LayoutKey* keys = store.LayoutKeys();
    const int n = frames.Count();
    const float first = frames.Frame(0);
    const float last = frames.Frame(n - 1);
    CurrentSegment segment;
    for (int i = 0; i < count; ++i) {
        const float time = times[i];
        if (std::isnan(time)) {
            values[i] = envelope.Kel_EnvelopeChannel::CalculateFloat(time);
            if (!store.LayoutReady()) {
                for (++i; i < count; ++i) values[i] = envelope.Kel_EnvelopeChannel::CalculateFloat(times[i]);
            }
        } else if (first >= time) {
            values[i] = keys[0].value;
        } else if (time >= last) {
            values[i] = keys[n - 1].value;
        } else {
            if (!segment.Holds(time)) segment.MoveTo(frames, keys, time);
            values[i] = segment.ValueAt(time);
        }
    }
}

// GetFloat wherever the layout does not answer: from the records, storing what they store.
[[gnu::noinline]] float GetFloatAnew(Kel_EnvelopeChannel& envelope, float time) {
    float result;
    if (GetFloatFromRecords(envelope, time, result)) envelope.floatValue = result;
    return result;
}

}  // namespace

// While the layout is ready, the evaluations read the frame cache and the layout's entries
// only; everything else, a time that is not a number included, goes out of line.
float Kel_EnvelopeChannel::CalculateFloat(float time) noexcept {
    const KeyStore& store = KeyStore::Of(*this);
    float result;
    if (store.LayoutReady() && LayoutValue(store.Frames(), store.LayoutKeys(), time, result)) return result;
    return CalculateFloatAnew(*this, time);
}

float Kel_EnvelopeChannel::GetFloat() noexcept {
    const KeyStore& store = KeyStore::Of(*this);
    if (store.LayoutReady()) {
        const float time = EnvelopeInternals::CurrentTime(*this);
        float result;
        if (!LayoutValue(store.Frames(), store.LayoutKeys(), time, result)) return GetFloatAnew(*this, time);
        floatValue = result;
        return result;
    }
    if (store.KeyAt(0) == nullptr) return floatValue;  // the current time is not read
    return GetFloatAnew(*this, EnvelopeInternals::CurrentTime(*this));
}

void Kel_EnvelopeChannel::CalculateFloats(const float* times, float* values, int count) noexcept {
    if (times == nullptr || values == nullptr || count <= 0) return;
    KeyStore& store = KeyStore::Of(*this);
    const bool direct = store.Count() >= 2 && store.Frames().Vouched() && store.IsExactlyEnvelope();
    if (direct && (store.LayoutReady() || store.PrepareLayout(count))) {
        CalculateFromLayout(*this, times, values, count);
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
