// A contiguous copy of an envelope's key frames, in key order, for the left-key search: a
// search over 4 bytes per key instead of a pointer and a record per probe.
//
// The envelope keeps it in step with its own operations and vouches for it only while it
// knows that it holds every key's frame and that they ascend (no frame below its left
// neighbour's, none that is not a number). For such frames every search, the envelope's scan
// and bisection included, answers the one segment that holds the time, so a search here gives
// their answer. Once the envelope cannot vouch for it (a record handed out, whose frame may be
// written; keys out of order), it gives it up and searches the keys as written.
//
// The frames lie in the middle of a buffer with room at both ends: an insertion or removal
// moves the shorter side. Growing throws std::bad_alloc and leaves the cache as it was.
//
// The buffer also holds a companion room of kCompanionBytes for each frame slot, which the key
// store fills with its evaluation layout (EvaluationLayout.h): it comes with the frames' own
// allocation and goes with it. When the buffer grows its content is carried only where the
// store asks (an append while the layout is in step), and a buffer filled anew starts without.
#pragma once

#include <cmath>
#include <cstddef>

class FrameCache {
public:
    FrameCache() = default;
    ~FrameCache();
    FrameCache(const FrameCache&) = delete;
    FrameCache& operator=(const FrameCache&) = delete;

    // Whether the envelope vouches for the frames.
    bool Vouched() const { return vouched; }
    int Count() const { return static_cast<int>(count); }
    float Frame(int index) const { return frames[start + static_cast<size_t>(index)]; }

    // The companion room: kCompanionBytes for each of the slots, 16-byte aligned; null without
    // a buffer.
    static constexpr size_t kCompanionBytes = 12;
    // Without a buffer the capacity is 0, so that this needs no test.
    void* Companion() const { return frames + capacity; }

    // Empty and vouched for: the cache of an envelope without keys.
    void Clear();
    // Frees the frames; vouched for again only after Clear.
    void GiveUp();

    // Makes room for `room` frames in all, so that the insertions up to them allocate nothing.
    // A cache given up stays so and allocates nothing. `carryCompanion`: a new buffer takes the
    // companion entries of the first Count() slots, else none.
    void Reserve(size_t room, bool carryCompanion = false);
    // Inserts the frame before the index (0 to the count); needs the room of Reserve. A frame
    // out of order with its neighbours makes the cache no longer vouched for.
    void Insert(int index, float frame);
    void Remove(int index);
    // Reserve(Count() + 1) and Insert(Count(), frame) for a frame after the last, without the
    // calls where the room is there already.
    void ReserveOneMore(bool carryCompanion = false) {
        if (vouched && (start == 0 || start + count == capacity)) Reserve(count + 1, carryCompanion);
    }
    void Append(float frame) {
        if (!vouched) return;
        frames[start + count] = frame;
        ++count;
        if (!Ascending(count == 1 ? 0 : count - 2, count)) GiveUp();
    }
    // Replaces the frame at the index; a frame out of order with its neighbours makes the cache
    // no longer vouched for.
    void Set(int index, float frame);

    // Replaces the frames by n frames for the caller to write in order, then Seal. Throws
    // std::bad_alloc, leaving the cache given up.
    float* Refill(size_t n);
    // Vouches for the frames written after Refill if they ascend; gives the cache up otherwise.
    void Seal();

    // For vouched frames, at least two, with frame 0 at or before the time and the last frame
    // after it: the index l with frame l at or before the time and frame l + 1 after it.
    int Find(float time) const;
    // The same, calling narrowed(from, length) once the answer is known to lie among the `length`
    // indices from `from` on, a few steps before the search ends: a caller that reads the keys
    // there can fetch them meanwhile.
    template <typename Near>
    int Find(float time, Near narrowed) const;

private:
    // Up to this many frames the search counts the frames at or before the time; from one
    // more on it bisects. A count has no chain of dependent loads: among a few dozen frames it
    // is the faster of the two.
    static constexpr size_t kCountLimit = 64;
    // From one frame more than this the segment of the last answer and the next are tried first.
    static constexpr size_t kHintFrom = 16;
    // The bisection tells where the answer lies when this many halvings are left.
    static constexpr int kNearHalvings = 3;

    template <typename Near>
    size_t FindAnew(float time, Near narrowed) const;
    // Moves the frames into the middle of a new buffer of `newCapacity` frames, and where asked
    // the companion entries of the first Count() slots.
    void Reallocate(size_t newCapacity, bool carryCompanion);
    // A buffer of at least `room` slots with their companion room; throws std::bad_alloc.
    static float* NewBuffer(size_t& room);
    void FreeBuffer();
    // Whether the frames from index `from` up to `to` (excluded) ascend and are numbers.
    bool Ascending(size_t from, size_t to) const {
        const float* f = frames + start;
        for (size_t i = from; i < to; ++i) {
            if (std::isnan(f[i]) || (i > from && f[i - 1] > f[i])) return false;
        }
        return true;
    }

    float* frames = nullptr;
    size_t capacity = 0;  // 0 whenever frames is null
    size_t start = 0;     // the slot of frame 0
    size_t count = 0;
    bool vouched = true;
    // The last answer of Find, tried first: times played in order fall into its segment or the
    // next. Any index is safe here; Find checks it against the count.
    mutable size_t last = 0;
};

// Among more than kHintFrom frames, the segment of the last answer and the one after it are
// tried first. Otherwise both searches move without a branch: the count adds up the
// comparisons of the frames between the first and the last; the bisection (of more than
// kCountLimit segments) halves a length a fixed number of times, ceil(log2(count - 1)).
template <typename Near>
[[gnu::always_inline]] inline int FrameCache::Find(float time, Near narrowed) const {
    const float* f = frames + start;
    if (count <= kHintFrom) return static_cast<int>(FindAnew(time, narrowed));
    // Both segments are tested without a branch, so that random times, which seldom fall in
    // them, mispredict no more than once in a while.
    const size_t at = last + 2 < count ? last : count - 3;
    const bool inLast = (f[at] <= time) & (time < f[at + 1]);
    const bool inNext = (f[at + 1] <= time) & (time < f[at + 2]);
    if (inLast | inNext) {
        last = at + (inNext ? 1 : 0);
        return static_cast<int>(last);
    }
    last = FindAnew(time, narrowed);
    return static_cast<int>(last);
}

template <typename Near>
[[gnu::always_inline]] inline size_t FrameCache::FindAnew(float time, Near narrowed) const {
    const float* f = frames + start;
    if (count <= kCountLimit) {
        int left = 0;
        for (size_t i = 1; i + 1 < count; ++i) left += f[i] <= time ? 1 : 0;
        return static_cast<size_t>(left);
    }
    size_t base = 0;
    size_t length = count - 1;
    int step = 64 - __builtin_clzll(length - 1);
    auto halve = [&] {
        const size_t half = length / 2;
        base = f[base + half] <= time ? base + half : base;
        length -= half;
    };
    for (; step > kNearHalvings; --step) halve();
    narrowed(base, length);
    for (; step > 0; --step) halve();
    return base;
}
