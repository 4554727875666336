// `export --format csv`: the curve sampled at evenly spaced frames, as `sample` writes it.
//
//   time,value[,seconds]
//
// from the first key's frame through the last key's, every `step` frames; the seconds column
// (frame / fps, rounded to float) only when a frame rate is given.
#pragma once

#include <optional>
#include <ostream>

#include "curvelib/CurveSampling.h"
#include "curvelib/ModuleRegistry.h"

namespace envhost {

// The frames of the envelope's sampled CSV, checked before anything is written. Throws
// InputError for an envelope without keys, a step that is not positive and a range of more
// than kMaxSampleTimes rows.
SampleSteps SampledCsvFrames(Kel_EnvelopeChannel& envelope, double step);

// The CSV of the envelope at those frames.
void WriteSampledCsv(Kel_EnvelopeChannel& envelope, const SampleSteps& frames, std::optional<double> fps,
                     std::ostream& out);

}  // namespace envhost
