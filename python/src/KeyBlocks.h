// Keys as the envelope's own blocks ("ENV1" and "TCBS", EnvelopeBlockLayout.h), laid out as the
// envelope saves the curve that envhost would build from the same keys: each Hermite key's TCB
// components are its left triple, and a Hermite key followed by a key of another type stores
// its right triple too, which building leaves zero. Loading them gives that envelope in one
// LoadChannel instead of an edit per key.
#pragma once

#include <vector>

#include "curvelib/Curve.h"
#include "host/TovFileSaver.h"

namespace envelope_python {

// The keys must be in ascending frame order with distinct frames.
std::vector<TovFileBlock> KeyBlocks(const std::vector<envhost::CurveKey>& keys);

}  // namespace envelope_python
