// What the evaluations read of each key, beside its frame in the frame cache, in one contiguous
// array of 16 bytes a key: its value, the two tangents of the segment it starts and that
// segment's kind. A time among many keys is then answered from 20 bytes a key that the caches
// can hold instead of two list entries and two 64-byte records.
//
// The key store keeps the entries in step with every change it makes, or drops them (out of
// step) where keeping them would cost more than the change: a key inserted or taken anywhere
// but at the end, a list built anew. Evaluations use the entries only while they are ready (in
// step, at least two keys) and the frame cache is vouched for. They are built again by an
// evaluation (KeyStore::PrepareLayout), at once when they were never built since the keys were
// built, else once enough evaluations have gone without them to pay for a build, so that edits
// between evaluations never cost a build each.
//
// Only an evaluation of an object that is exactly an envelope builds the entries, and an
// object's type does not change once it is constructed: entries that are ready belong to an
// envelope whose operations are its own.
//
// The entries live in one heap block behind a header; the envelope holds only its address. The
// store makes its room as keys come (an insertion, a load, a copy): the evaluations never
// allocate.
#pragma once

#include <cstddef>
#include <cstdint>

#include "envelope/interpolation/SegmentArithmetic.h"

// The kind of the segment that starts at a key, as the channel's own interpolators compute it.
enum class SegmentKind : uint32_t { Constant, Linear, Hermite };

struct LayoutKey {
    float value;
    float leaving;   // the tangent leaving the key, of a Hermite segment
    float arriving;  // the tangent arriving at the next key, as the segment uses it
    SegmentKind kind;
};
static_assert(sizeof(LayoutKey) == 16, "four entries to a cache line");

// The value of the segment from `from` to a key of value `endValue` at the position, with the
// arithmetic of the interpolators (SegmentArithmetic.h).
[[gnu::always_inline]] inline float SegmentValueOf(const LayoutKey& from, float endValue, float position) {
    switch (from.kind) {
        case SegmentKind::Hermite:
            return segment_arithmetic::Hermite(from.value, endValue, from.leaving, from.arriving, position);
        case SegmentKind::Linear: return segment_arithmetic::Linear(from.value, endValue, position);
        case SegmentKind::Constant: break;
    }
    return from.value;
}

class EvaluationLayout {
public:
    EvaluationLayout() = default;
    ~EvaluationLayout() { Free(); }
    EvaluationLayout(const EvaluationLayout&) = delete;
    EvaluationLayout& operator=(const EvaluationLayout&) = delete;

    // In step with the keys, and at least two of them; the evaluations also need the frame
    // cache vouched for.
    bool Ready() const { return block != nullptr && block->ready; }
    bool InStep() const { return block != nullptr && block->inStep; }
    int Count() const { return block != nullptr ? static_cast<int>(block->count) : 0; }
    const LayoutKey* Keys() const { return reinterpret_cast<const LayoutKey*>(block + 1); }

    // The store's changes. Those of an entry apply only while the entries are in step.
    void Set(int index, const LayoutKey& key) { Entries()[index] = key; }
    // Room for `room` entries in all; false when memory runs out. The store makes the room as
    // keys come, so that a build by an evaluation allocates nothing.
    bool Reserve(uint32_t room);
    // One entry more at the end, for Set to fill; false, the entries out of step, when memory
    // runs out.
    bool Append();
    void RemoveLast();
    // In step with a list without keys (nothing without memory).
    void Clear();
    // Out of step, keeping the memory; `rebuildSoon`: built again by the next evaluation.
    void Drop(bool rebuildSoon);
    // Gives the memory up: out of step until the room is made again.
    void Free();

    // Counts `evaluations` made without the entries, over n keys: true when a build pays and
    // the room for it is there.
    bool BuildPays(int n, int evaluations);
    // n entries in the room there is, for Set to fill, then FinishBuild.
    void StartBuild(int n);
    void FinishBuild();

private:
    struct alignas(16) Header {
        uint32_t count;
        uint32_t capacity;
        uint32_t missed;  // evaluations made without the entries since they went out of step
        bool inStep;
        bool ready;
    };
    static_assert(sizeof(Header) == 16, "the entries start on a 16-byte boundary");

    LayoutKey* Entries() { return reinterpret_cast<LayoutKey*>(block + 1); }
    void Update() { block->ready = block->inStep && block->count >= 2; }

    Header* block = nullptr;
};
