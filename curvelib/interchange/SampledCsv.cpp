/*
 * Spans the first to the last key's frame as SampleSteps, then has each row's frame looked up
 * there by index.
 */
#include "curvelib/interchange/SampledCsv.h"

#include "curvelib/ToolError.h"
#include "curvelib/ValueCsv.h"

namespace envhost {

SampleSteps SampledCsvFrames(Kel_EnvelopeChannel& envelope, double step) {
    const int count = envelope.GetKeyCount();
    // Without this test GetKeyFrame, which answers 0.0 outside the list, would pass no keys off as
    // frame 0.
    if (count <= 0) throw InputError("the curve has no keys, so no frames to sample");
    return SampleSteps(envelope.GetKeyFrame(0), envelope.GetKeyFrame(count - 1), step);
}

void WriteSampledCsv(Kel_EnvelopeChannel& envelope, const SampleSteps& frames, std::optional<double> fps,
                     std::ostream& out) {
    WriteValueCsv(
        envelope, frames.Count(), [&](size_t i) { return frames.At(i); }, true, fps, out);
}

}  // namespace envhost
