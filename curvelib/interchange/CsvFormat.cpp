/*
 * Exports samples or keys as CSV, as the `keys` option chooses, and imports key CSV. Both exports
 * prepare their data in Export and leave the printing to the returned writer.
 */
#include "curvelib/interchange/CsvFormat.h"

#include <utility>
#include <vector>

#include "curvelib/ToolError.h"
#include "curvelib/interchange/EnvelopeKeys.h"
#include "curvelib/interchange/KeysCsv.h"
#include "curvelib/interchange/SampledCsv.h"

namespace envhost {

void CsvFormat::CheckExportOptions(const FormatOptions& options) const {
    if (options.keys && options.step) RefuseExportOption(ExportOption::kStep);
    if (options.keys && options.fps) RefuseExportOption(ExportOption::kFps);
}

ExportWriter CsvFormat::Export(Kel_EnvelopeChannel& envelope, const std::string&, const FormatOptions& options) const {
    // This writer holds a reference to the envelope, so the envelope must outlive it; the key
    // writer below owns its records. Without --step the samples are one frame apart.
    if (!options.keys) {
        // The frames are checked now, so that a range too long is refused before anything is
        // written.
        return [&envelope, frames = SampledCsvFrames(envelope, options.step.value_or(1.0)),
                fps = options.fps](std::ostream& out) { WriteSampledCsv(envelope, frames, fps, out); };
    }
    return [records = ReadKeys(envelope)](std::ostream& out) { WriteKeysCsv(records, out); };
}

Curve CsvFormat::Import(std::string bytes, const ImportSource& source, const FormatOptions& options) const {
    // ImportFormat falls back to CSV for bytes nobody claims, so glTF options can arrive here;
    // they are refused rather than ignored.
    if (options.animation || options.channel || options.resample) {
        throw InputError("--animation, --channel and --resample belong to glTF input; " + source.name +
                         " is read as a key CSV");
    }
    RequirePositiveRate(options.fps);
    return ParseKeysCsv(bytes, source.name, options.fps, options.curveFileBound);
}

}  // namespace envhost
