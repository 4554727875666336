#include "curvelib/interchange/SampledCsv.h"

#include "curvelib/CurveSampling.h"
#include "curvelib/FloatText.h"
#include "curvelib/ToolError.h"

namespace envhost {

void WriteSampledCsv(Kel_EnvelopeChannel& envelope, double step, std::optional<double> fps, std::ostream& out) {
    const int count = envelope.GetKeyCount();
    if (count <= 0) throw InputError("the curve has no keys, so no frames to sample");
    constexpr size_t kMaxRows = 10000000;
    const std::vector<float> frames =
        SampleTimes(envelope.GetKeyFrame(0), envelope.GetKeyFrame(count - 1), step, kMaxRows);
    std::vector<float> values(frames.size());
    TimeSource(envelope).ValuesAt(frames.data(), values.data(), frames.size());
    out << (fps ? "frame,value,seconds\n" : "frame,value\n");
    for (size_t i = 0; i < frames.size(); ++i) {
        const float frame = frames[i];
        std::string row = FormatFloat(frame) + "," + FormatFloat(values[i]);
        if (fps) row += "," + FormatFloat(static_cast<float>(static_cast<double>(frame) / *fps));
        out << row << "\n";
    }
}

}  // namespace envhost
