/*
 * Connects the key reader and the Bezier writer to the format interface, for export only. Export
 * reads the keys at once and its writer owns them, so the writer does not touch the envelope.
 */
#include "curvelib/interchange/BezierFormat.h"

#include "curvelib/ToolError.h"
#include "curvelib/interchange/BezierExport.h"
#include "curvelib/interchange/EnvelopeKeys.h"

namespace envhost {

void BezierFormat::CheckExportOptions(const FormatOptions& options) const {
    // RefuseExportOption does not return, so the first option found is the one reported.
    if (options.keys) RefuseExportOption(ExportOption::kKeys);
    if (options.step) RefuseExportOption(ExportOption::kStep);
    if (options.fps) RefuseExportOption(ExportOption::kFps);
}

ExportWriter BezierFormat::Export(Kel_EnvelopeChannel& envelope, const std::string&, const FormatOptions&) const {
    return [records = ReadKeys(envelope)](std::ostream& out) { WriteBezier(records, out); };
}

Curve BezierFormat::Import(std::string bytes, const ImportSource& source, const FormatOptions&) const {
    throw InputError(source.name + ": Bezier points (" + std::to_string(bytes.size()) + " bytes) are not imported");
}

}  // namespace envhost
