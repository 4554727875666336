// `export --format csv`: the curve sampled at evenly spaced frames, as `eval` prints it.
//
//   frame,value[,seconds]
//
// from the first key's frame through the last key's, every `step` frames; the seconds column
// (frame / fps, rounded to float) only when a frame rate is given.
#pragma once

#include <optional>
#include <ostream>

#include "curvelib/ModuleRegistry.h"

namespace envhost {

// Throws InputError for an envelope without keys, a step that is not positive or a range of
// more rows than a CSV export writes.
void WriteSampledCsv(Kel_EnvelopeChannel& envelope, double step, std::optional<double> fps, std::ostream& out);

}  // namespace envhost
