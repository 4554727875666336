// The tangent computation of a Hermite key from its neighbours in the key list: what
// HerInterpolation::RecalcTangents does, inline here so that the channel's passes over many
// keys compute exactly the same for keys with its own Hermite interpolator.
#pragma once

#include "envelope/interpolation/SegmentArithmetic.h"
#include "envelope/interpolation/SegmentEdge.h"
#include "host/Tov_List.h"

namespace key_tangents {

// Entry 0 leaves the key, drawn from its left triple and the keys i - 1, i, i + 1; entry 1
// arrives at key i + 1, drawn from the right triple and the keys i, i + 1, i + 2. Indices are
// clamped to the list, so the ends and zero spans give 0 / 0 = NaN where no segment reads it.
// A key without its Hermite arrays has nothing to compute.
// The computation itself, from the key and its neighbours as the clamping gives them; the
// neighbours are read only when the key has its arrays.
inline void RecalcAmong(const EnvelopeKey* before, const EnvelopeKey& key, const EnvelopeKey* next,
                        const EnvelopeKey* after) {
    if (!segment_edge::HasHermiteArrays(key)) return;
    const segment_arithmetic::Neighbourhood around{
        {before->frame, key.frame, next->frame, after->frame},
        {before->params.value, key.params.value, next->params.value, after->params.value}};
    segment_arithmetic::Tangents(around, *key.params.pKeyParamsLeft, *key.params.pKeyParamsRight, key.params.pPrecalc);
}

inline void Recalc(const Tov_List* keys, int index) {
    const int count = keys != nullptr ? keys->GetItemCount() : 0;
    if (index < 0 || index >= count) return;
    auto clamped = [&](long long i) {
        const long long at = i < 0 ? 0 : (i >= count ? count - 1 : i);
        return segment_edge::KeyAt(keys, static_cast<int>(at));
    };
    RecalcAmong(clamped(static_cast<long long>(index) - 1), *clamped(index), clamped(static_cast<long long>(index) + 1),
                clamped(static_cast<long long>(index) + 2));
}

}  // namespace key_tangents
