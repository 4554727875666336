#include "curvelib/interchange/BezierFormat.h"

#include "curvelib/interchange/BezierExport.h"
#include "curvelib/interchange/EnvelopeKeys.h"

namespace envhost {

void BezierFormat::CheckExportOptions(const FormatOptions& options) const {
    if (options.keys) RefuseExportOption(ExportOption::kKeys);
    if (options.step) RefuseExportOption(ExportOption::kStep);
    if (options.fps) RefuseExportOption(ExportOption::kFps);
}

ExportWriter BezierFormat::Export(Kel_EnvelopeChannel& envelope, const std::string&, const FormatOptions&) const {
    return [records = ReadKeys(envelope)](std::ostream& out) { WriteBezier(records, out); };
}

}  // namespace envhost
