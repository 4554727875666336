// The curve library's entries for JavaScript: curve files, project files, and export and
// import, each answering a WebResult as envhost would succeed or fail.
#pragma once

#include <string>
#include <vector>

#include "web/bindings/WebCurve.h"
#include "web/bindings/WebResult.h"

namespace web {

// A curve file's text read as envhost reads one (ParseCurve, then BuildEnvelope).
WebResult ReadCurveText(const std::string& text, const std::string& source);
// The curve file's text as envhost writes it.
std::string WriteCurveText(WebCurve& curve);

// The project file that `envhost save` writes for the curves, as bytes.
class ProjectWriter {
public:
    void Add(WebCurve& curve) { curves.push_back(curve.ToCurve()); }
    WebResult Write() const;

private:
    std::vector<envhost::Curve> curves;
};

// A project file's bytes read as `envhost show` and `check` read them: the damage report,
// then each envelope record as a curve, or why it cannot be one.
class ProjectReader {
public:
    ProjectReader(const std::string& bytes, const std::string& name);

    const std::string& Error() const { return error; }
    const std::string& Hint() const { return hint; }
    // `check`'s report, word for word, and the number of problems it found.
    const std::string& Report() const { return report; }
    int Problems() const { return problems; }
    int RecordCount() const { return static_cast<int>(records.size()); }
    // Record i: whether it is an envelope, its curve (owned by the caller, null once taken or
    // when it cannot be loaded), and why not, or what was said about it.
    bool IsEnvelope(int i) const { return records[static_cast<size_t>(i)].envelope; }
    WebCurve* TakeCurve(int i) { return records[static_cast<size_t>(i)].curve.release(); }
    const std::string& RecordError(int i) const { return records[static_cast<size_t>(i)].error; }

private:
    struct Record {
        bool envelope = false;
        std::unique_ptr<WebCurve> curve;
        std::string error;
    };
    void ReadRecords(const std::string& bytes);

    std::string name, error, hint, report;
    int problems = 0;
    std::vector<Record> records;
};

// `envhost export --format FORMAT` of the curve: "glb", "gltf", "csv" (sampled every `step`
// frames, with a seconds column when fps > 0), "keys-csv" (--keys) or "bezier". The glTF
// animation takes the channel's own name, else `name` (as envhost the file's); fps <= 0 takes
// the default.
WebResult ExportCurve(WebCurve& curve, const std::string& format, double fps, double step, const std::string& name);
// `envhost import` of a key CSV's text, or of a .gltf or .glb file's bytes (fps <= 0: the
// asset's rate, else the default).
WebResult ImportCsv(const std::string& text, const std::string& source);
WebResult ImportGltf(const std::string& bytes, const std::string& source, double fps, int animation, int channel);

}  // namespace web
