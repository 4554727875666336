/*
 * Copies an envelope's keys into plain records and works out from them the tangents at both ends
 * of a segment. ReadKeys makes the records, and TangentsOf then needs only these, not the
 * envelope.
 */
#include "tools/envhost/interchange/EnvelopeKeys.h"

#include "tools/envhost/Curve.h"

namespace envhost {

std::vector<KeyRecord> ReadKeys(Kel_EnvelopeChannel& envelope) {
    const int count = envelope.GetKeyCount();
    std::vector<KeyRecord> keys;
    keys.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        KeyRecord key;
        key.frame = envelope.GetKeyFrame(i);
        key.value = envelope.GetKeyValue(i);
        key.type = envelope.GetKeyType(i);
        // Only Hermite keys have these fields filled in; other types keep the defaults of
        // KeyRecord.
        if (key.type == kHermite) {
            key.tension = envelope.GetKeyParameter(i, 0);
            key.bias = envelope.GetKeyParameter(i, 1);
            key.continuity = envelope.GetKeyParameter(i, 2);
            key.leaving = envelope.GetKeyPrecalc(i, 0);
            key.arriving = envelope.GetKeyPrecalc(i, 1);
        }
        keys.push_back(key);
    }
    return keys;
}

// Needs k + 1 to be a valid index, so the last key has no segment. The left key's type decides the
// shape.
SegmentTangents TangentsOf(const std::vector<KeyRecord>& keys, size_t k) {
    const KeyRecord& left = keys[k];
    const KeyRecord& right = keys[k + 1];
    switch (left.type) {
        // Both tangents are stored with the left key; the arriving one counts only if the right
        // key is Hermite too.
        case kHermite: return {left.leaving, right.type == kHermite ? static_cast<double>(left.arriving) : 0.0};
        case kLinear: {
            // Values 2 and 5 give 3 at both ends.
            const double chord = static_cast<double>(right.value) - left.value;
            return {chord, chord};
        }
        default: return {0.0, 0.0};
    }
}

}  // namespace envhost
