// The rules that the interpolators apply before they evaluate a segment: the segment without a
// right key, and the key without Hermite arrays.
#pragma once

#include "envelope/EnvelopeKey.h"
#include "host/Tov_List.h"

namespace segment_edge {

inline const EnvelopeKey* KeyAt(const Tov_List* keys, int index) {
    return static_cast<const EnvelopeKey*>(keys->GetItem(index));
}

// True when the segment starting at `index` has no right key, with the answer in `value`: the
// last key's value for the last key, 0.0 for an index outside the list.
inline bool Answers(int index, const Tov_List* keys, float& value) {
    const int count = keys != nullptr ? keys->GetItemCount() : 0;
    if (count > 0 && index == count - 1) {
        const EnvelopeKey* last = KeyAt(keys, index);
        value = last != nullptr ? last->params.value : 0.0f;
        return true;
    }
    if (index < 0 || index >= count) {
        value = 0.0f;
        return true;
    }
    return false;
}

// Whether the key carries what a Hermite key has: its tangent pair and both triples. A key
// without them, which only a list that the channel did not build can hold, is treated as no
// Hermite key: its value holds over its segment, and it has no tangents to compute.
inline bool HasHermiteArrays(const EnvelopeKey& key) {
    const InterpolationParams& params = key.params;
    return params.pPrecalc != nullptr && params.pKeyParamsLeft != nullptr && params.pKeyParamsRight != nullptr;
}

}  // namespace segment_edge
