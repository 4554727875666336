// The keys of an envelope as the exports need them: read once through the envelope's virtual
// interface, with the tangent pair that the module stored for each Hermite key, and the rule
// for which tangents a segment's evaluation uses.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "curvelib/Curve.h"
#include "curvelib/ModuleRegistry.h"
#include "host/StandaloneUniqueTimers.h"

namespace envhost {

struct KeyRecord {
    float frame = 0.0f;
    float value = 0.0f;
    uint8_t type = 0;
    float tension = 0.0f;  // TCB components: Hermite keys only, 0 for the others
    float bias = 0.0f;
    float continuity = 0.0f;
    float leaving = 0.0f;   // tangent pair entry 0: the key's segment leaves the key with it
    float arriving = 0.0f;  // entry 1: the segment arrives at the next key with it
};

// The envelope's keys in index order (GetKeyFrame, GetKeyValue, GetKeyType, GetKeyParameter,
// GetKeyPrecalc).
std::vector<KeyRecord> ReadKeys(Kel_EnvelopeChannel& envelope);

// The tangents of the segment from key k to key k + 1 as evaluation uses them, in units of the
// value per whole segment (the normalised position runs from 0 to 1): a Hermite segment
// leaves with entry 0 and arrives with entry 1 only when key k + 1 is Hermite too (else with
// 0); a linear segment has its chord, value(k + 1) - value(k), at both ends; a constant
// segment 0 at both ends. Requires k + 1 < keys.size().
struct SegmentTangents {
    double leaving = 0.0;
    double arriving = 0.0;
};
SegmentTangents TangentsOf(const std::vector<KeyRecord>& keys, size_t k);

// The keys as the module holds a curve: ReadKeys of a new envelope built from it
// (BuildEnvelope), for a glTF import to check the keys it recorded against (GltfImport.h).
std::function<std::vector<KeyRecord>(const Curve&)> ModuleKeys(const ModuleRegistry& modules,
                                                               StandaloneUniqueTimers& timers);

}  // namespace envhost
