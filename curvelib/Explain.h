// `eval --explain`: how the envelope reached its value at each time.
#pragma once

#include <ostream>
#include <vector>

#include "curvelib/ModuleRegistry.h"

namespace envhost {

// For each time: which case answered (no keys, at or before the first key, at or after the
// last, inside a segment), the segment's keys, the normalised position, the two tangents a
// Hermite segment uses, and the value GetFloat answered.
void Explain(Kel_EnvelopeChannel& envelope, const std::vector<float>& times, std::ostream& out);

}  // namespace envhost
