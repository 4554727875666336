// What the evaluations read of each key beside its frame, 12 bytes a key: its value, the two
// tangents of the segment it starts and, in the leaving tangent's bits, that segment's kind. The
// entries lie in the frame cache's companion room (FrameCache.h), entry i beside frame i, so that
// they come with the frames' own allocation. A time among many keys is then answered from 16
// bytes a key that the caches can hold instead of two list entries and two records with their
// tangent pairs.
//
// The key store keeps the entries in step with the changes of single keys in place (a value, a
// frame, a type, tangents), an append after the last key and the last key taken, and drops them
// (out of step) where keeping them would cost the change more than it saves: a key inserted
// among the keys, a key taken before the last, a list built anew.
// They are in step only while the frame cache is vouched for, and the evaluations read them
// only while they are ready: in step, with at least two keys. They are built by an evaluation
// (KeyStore::PrepareLayout), which allocates nothing and touches their memory only then: at
// once when they were never built since the keys were made (a new envelope, a release, a load,
// a copy), else once enough evaluations have gone without them since they were dropped to pay
// for a build, so that edits between evaluations never cost a build each.
//
// Only an evaluation of an envelope that is exactly one builds them, and an object's type does
// not change once it is constructed: a derived channel's evaluations never read them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "envelope/interpolation/SegmentArithmetic.h"

// The kind of the segment that starts at a key, as the channel's own interpolators compute it.
enum class SegmentKind : uint32_t { Constant, Linear, Hermite };

// A constant or linear segment reads no tangent, so its leaving tangent's room names its kind:
// two signalling NaNs. A Hermite segment's leaving tangent is never one of them: the module
// stores a tangent only as the rounding of its double arithmetic (never a signalling NaN, and
// every NaN stored with the one quiet NaN's bits, segment_arithmetic::TangentOrNaN) or as the
// 0.0 of a new pair; a record handed out, which a host could write, drops the layout for good.
// The kinds are told apart by the bits, never by a float comparison.
inline constexpr uint32_t kConstantSegmentBits = 0x7F800001u;
inline constexpr uint32_t kLinearSegmentBits = 0x7F800002u;

struct LayoutKey {
    float value;
    float leaving;   // the tangent leaving the key, of a Hermite segment; else the kind's bits
    float arriving;  // the tangent arriving at the next key, as the segment uses it; else 0.0

    static LayoutKey Of(float value, SegmentKind kind, float leaving = 0.0f, float arriving = 0.0f) {
        LayoutKey entry{value, leaving, 0.0f};
        if (kind == SegmentKind::Hermite) {
            entry.arriving = arriving;
        } else {
            const uint32_t bits = kind == SegmentKind::Linear ? kLinearSegmentBits : kConstantSegmentBits;
            std::memcpy(&entry.leaving, &bits, sizeof bits);
        }
        return entry;
    }
    uint32_t LeavingBits() const {
        uint32_t bits;
        std::memcpy(&bits, &leaving, sizeof bits);
        return bits;
    }
    SegmentKind Kind() const {
        const uint32_t bits = LeavingBits();
        return bits == kConstantSegmentBits ? SegmentKind::Constant
               : bits == kLinearSegmentBits ? SegmentKind::Linear
                                            : SegmentKind::Hermite;
    }
};
static_assert(sizeof(LayoutKey) == 12, "three floats a key");

// The value of the segment from `from` to a key of value `endValue` at the position, with the
// arithmetic of the interpolators (SegmentArithmetic.h). The Hermite segment, the one most
// curves are made of, is told apart by one comparison.
[[gnu::always_inline]] inline float SegmentValueOf(const LayoutKey& from, float endValue, float position) {
    const uint32_t bits = from.LeavingBits();
    if (__builtin_expect(bits - kConstantSegmentBits >= 2u, 1)) {
        return segment_arithmetic::Hermite(from.value, endValue, from.leaving, from.arriving, position);
    }
    if (bits == kLinearSegmentBits) return segment_arithmetic::Linear(from.value, endValue, position);
    return from.value;
}

// Whether the entries are in step, and how many evaluations went without them since they went
// out of step.
class EvaluationLayout {
public:
    // The entries in a frame cache's companion room.
    static LayoutKey* EntriesIn(void* companion) { return static_cast<LayoutKey*>(companion); }

    // In step with the keys; the store says so only while the frame cache is vouched for.
    bool InStep() const { return inStep; }
    void SetInStep() {
        inStep = true;
        missed = 0;
    }
    // Out of step. `buildSoon`: built by the next evaluation, as when never built since the
    // keys were made; else the evaluations without them are counted anew from here (a drop
    // before the first build keeps the build soon).
    void Drop(bool buildSoon) {
        inStep = false;
        if (buildSoon || missed != kBuildNow) missed = buildSoon ? kBuildNow : 0;
    }
    // Out of step after a build that could not be made: tried again only once it pays.
    void Refuse() {
        inStep = false;
        missed = 0;
    }
    // Counts `evaluations` made without the entries, over n keys: true when a build pays, the
    // build then costing each of them the work of a few entries.
    bool BuildPays(int n, int evaluations) {
        if (missed == kBuildNow) return true;
        const auto count = static_cast<uint32_t>(evaluations);
        missed = count < kBuildNow - missed ? missed + count : kBuildNow - 1;
        return missed >= static_cast<uint32_t>(n) / kMissedPerBuild;
    }

private:
    static constexpr uint32_t kMissedPerBuild = 8;
    static constexpr uint32_t kBuildNow = UINT32_MAX;

    uint32_t missed = kBuildNow;  // never built
    bool inStep = false;
};
