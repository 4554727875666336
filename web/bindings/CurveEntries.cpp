/*
 * Carries curves between JavaScript and the envhost library as text, bytes and envelopes. The
 * entries that return a WebResult do their work inside Attempt, so a throw at any step ends as the
 * result's error and hint. ProjectReader, being a constructor, catches for itself: once around the
 * whole file and again around each envelope record. What comes in passes through an
 * envhost::Curve, from which a WebCurve builds its envelope; what goes out is read from the
 * envelope, directly or as a Curve or a key list.
 */
#include "web/bindings/CurveEntries.h"

#include <sstream>

#include "curvelib/CurveFile.h"
#include "curvelib/ProjectCommands.h"
#include "curvelib/ProjectInput.h"
#include "curvelib/ToolError.h"
#include "curvelib/interchange/BezierExport.h"
#include "curvelib/interchange/EnvelopeKeys.h"
#include "curvelib/interchange/GltfAsset.h"
#include "curvelib/interchange/GltfExport.h"
#include "curvelib/interchange/GltfImport.h"
#include "curvelib/interchange/KeysCsv.h"
#include "curvelib/interchange/SampledCsv.h"
#include "web/bindings/WebHost.h"

namespace web {

WebResult ReadCurveText(const std::string& text, const std::string& source) {
    return Attempt([&](WebResult& result) {
        std::ostringstream warnings;
        const envhost::Curve curve = envhost::ParseCurve(text, source, warnings);
        // Stored before the WebCurve is built, so the warnings survive when building the envelope
        // throws; a throw from ParseCurve itself leaves them empty.
        result.warnings = warnings.str();
        result.curve = std::make_unique<WebCurve>(curve);
    });
}

std::string WriteCurveText(WebCurve& curve) { return envhost::FormatCurve(curve.ToCurve()); }

// Add took each curve as a Curve value, so edits made to a WebCurve after its Add do not show
// here, and Write can be called again after further Adds.
WebResult ProjectWriter::Write() const {
    return Attempt([&](WebResult& result) {
        WebHost& web = WebHost::Instance();
        result.bytes = envhost::BuildProject(curves, web.Modules(), web.Host()).Serialize();
    });
}

// Never lets a failure out: the object exists either way, and a caller learns of the failure from
// Error(), with RecordCount() at 0.
ProjectReader::ProjectReader(const std::string& bytes, const std::string& projectName) : name(projectName) {
    try {
        ReadRecords(bytes);
    } catch (...) {
        // Drops records that were only partly filled when the exception came, so none of them can
        // be taken for a result.
        records.clear();
        Describe(std::current_exception(), error, hint);
    }
}

void ProjectReader::ReadRecords(const std::string& bytes) {
    WebHost& web = WebHost::Instance();
    ProjectFile project =
        envhost::ParseProjectBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), name);
    // The report is made on a copy: the check gives up each record's blocks as it loads them.
    ProjectFile checked = project;
    std::ostringstream out;
    problems = static_cast<int>(envhost::CheckProject(checked, name, web.Modules(), envhost::ReportFormat::kText, out));
    report = out.str();

    const GUID envelopeType = web.Modules().EnvelopeModule().record.typeGuid;
    // One entry per record of the file, so index i means the same in both lists; records that are
    // not envelopes keep the defaults, with no curve and no error.
    records.resize(project.Records().size());
    for (size_t i = 0; i < records.size(); ++i) {
        Record& record = records[i];
        record.envelope = project.Records()[i].typeGuid == envelopeType;
        if (!record.envelope) continue;
        // Caught per record, so an envelope that cannot be loaded leaves its reason in its own
        // entry and the loop goes on to the next.
        try {
            std::ostringstream notes;
            const std::vector<envhost::Curve> curves =
                envhost::ProjectCurves(project, name, i, web.Modules(), web.Host(), notes);
            // at(0) throws on an empty list, which turns a record that yields no curve into an
            // error rather than a read past the end.
            record.curve = std::make_unique<WebCurve>(curves.at(0));
        } catch (...) {
            std::string why;
            // Only the message is kept; the hint lands in a local and is dropped, as a Record has
            // no place for it.
            Describe(std::current_exception(), record.error, why);
        }
    }
}

namespace {

// The text that a writer puts on a stream.
template <class Write>
std::string Written(Write&& write) {
    std::ostringstream out;
    write(out);
    return out.str();
}

// The curve as an envelope holds it, as `import` writes it.
std::unique_ptr<WebCurve> Imported(const envhost::Curve& curve) { return std::make_unique<WebCurve>(curve); }

}  // namespace

WebResult ExportCurve(WebCurve& curve, const std::string& format, double fps, double step, const std::string& name) {
    return Attempt([&](WebResult& result) {
        Kel_EnvelopeChannel& envelope = curve.Envelope();
        // Zero, negative and NaN rates all fail the comparison and count as no rate; what that
        // means is settled per format below.
        const std::optional<double> rate = fps > 0 ? std::optional<double>(fps) : std::nullopt;
        // Handled before ReadKeys because this format samples the envelope itself; the others work
        // from the key list. `step` matters only here.
        if (format == "csv") {
            result.text = Written([&](std::ostream& out) {
                envhost::WriteSampledCsv(envelope, envhost::SampledCsvFrames(envelope, step), rate, out);
            });
            return;
        }
        const std::vector<envhost::KeyRecord> keys = envhost::ReadKeys(envelope);
        if (format == "keys-csv") {
            result.text = Written([&](std::ostream& out) { envhost::WriteKeysCsv(keys, out); });
        } else if (format == "bezier") {
            result.text = Written([&](std::ostream& out) { envhost::WriteBezier(keys, out); });
        } else if (format == "glb" || format == "gltf") {
            // Named as envhost names it: the channel's own name, else the file's.
            const std::string asset = curve.ToCurve().name.value_or(name);
            const envhost::GltfAnimation animated =
                envhost::BuildGltfAnimation(keys, envelope.GetInsertType(), rate.value_or(envhost::kDefaultFps), asset);
            if (format == "glb") {
                // The one format that fills `bytes`; the other formats answer in `text`.
                result.bytes = envhost::GlbBytes(animated.asset, animated.buffer);
            } else {
                result.text = envhost::GltfText(animated.asset, animated.buffer);
            }
        } else {
            // Formats match exactly, case included, so "GLB" ends here. Attempt turns the throw
            // into the result's error and hint.
            throw envhost::InputError("unknown export format '" + format + "'",
                                      "use glb, gltf, csv, keys-csv or bezier");
        }
    });
}

WebResult ImportCsv(const std::string& text, const std::string& source) {
    return Attempt([&](WebResult& result) { result.curve = Imported(envhost::ParseKeysCsv(text, source)); });
}

WebResult ImportGltf(const std::string& bytes, const std::string& source, double fps, int animation, int channel) {
    return Attempt([&](WebResult& result) {
        envhost::GltfImportOptions options;
        // Clamped before the cast, since -1 as a size_t would be a huge index; -1 therefore
        // selects animation 0, and likewise channel 0.
        options.animation = static_cast<size_t>(animation < 0 ? 0 : animation);
        options.channel = static_cast<size_t>(channel < 0 ? 0 : channel);
        if (fps > 0) options.fps = fps;
        // The keys recorded in an asset count only while exporting them gives its sampler.
        WebHost& web = WebHost::Instance();
        options.moduleKeys = envhost::ModuleKeys(web.Modules(), web.Timers());
        result.curve = Imported(envhost::ImportGltf(bytes, source, "", options));
    });
}

}  // namespace web
