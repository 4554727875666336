/*
 * Copies an envelope's keys into plain records and works out which tangents each segment uses.
 * ReadKeys does the copying, TangentsOf reads only the records, and ModuleKeys packs building an
 * envelope and reading it back into one callable.
 */
#include "curvelib/interchange/EnvelopeKeys.h"

#include "curvelib/Curve.h"
#include "curvelib/CurveEnvelope.h"
#include "envelope/interpolation/SegmentRules.h"

namespace envhost {

std::vector<KeyRecord> ReadKeys(Kel_EnvelopeChannel& envelope) {
    const int count = envelope.GetKeyCount();
    std::vector<KeyRecord> keys;
    // A negative count cast to size_t would ask for an enormous reservation.
    keys.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        const CurveKey read = KeyOf(envelope, i);
        KeyRecord key{read.frame, read.value, read.type, read.tension, read.bias, read.continuity};
        // Keys of other types keep the zero tangents of KeyRecord.
        if (key.type == kHermite) {
            key.leaving = envelope.GetKeyPrecalc(i, 0);
            key.arriving = envelope.GetKeyPrecalc(i, 1);
        }
        keys.push_back(key);
    }
    return keys;
}

SegmentTangents TangentsOf(const std::vector<KeyRecord>& keys, size_t k) {
    const KeyRecord& left = keys[k];
    const KeyRecord& right = keys[k + 1];
    // The left key's type decides the segment's shape; the right key's type matters only to a
    // Hermite arrival. A linear segment from value 1 to 4 gives 3 at both ends.
    switch (left.type) {
        case kHermite:
            return {left.leaving, static_cast<double>(segment_rules::ArrivingTangent(left.arriving, right.type))};
        case kLinear: {
            const double chord = static_cast<double>(right.value) - left.value;
            return {chord, chord};
        }
        default: return {0.0, 0.0};
    }
}

std::function<std::vector<KeyRecord>(const Curve&)> ModuleKeys(const ModuleRegistry& modules,
                                                               StandaloneUniqueTimers& timers) {
    // The registry and the timers are captured by reference and must outlive the returned
    // function. Each call builds a new envelope.
    return [&modules, &timers](const Curve& curve) {
        EnvelopePtr envelope = modules.CreateEnvelope();
        BuildEnvelope(curve, *envelope, timers);
        return ReadKeys(*envelope);
    };
}

}  // namespace envhost
