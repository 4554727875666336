// `export`: a curve for other tools: sampled or key CSV, a glTF animation, or Bezier control
// points.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "curvelib/OutputFile.h"
#include "curvelib/ToolError.h"
#include "curvelib/interchange/BezierExport.h"
#include "curvelib/interchange/EnvelopeKeys.h"
#include "curvelib/interchange/ExportSource.h"
#include "curvelib/interchange/GltfAsset.h"
#include "curvelib/interchange/GltfExport.h"
#include "curvelib/interchange/KeysCsv.h"
#include "curvelib/interchange/SampledCsv.h"
#include "tools/envhost/Command.h"
#include "tools/envhost/CommandLine.h"
#include "tools/envhost/CommandOptions.h"

namespace envhost {
namespace {

// What `produce` writes, to the output; to standard output only once it is all made, so that a
// failed export writes nothing there (a file is replaced only when complete anyway).
void WriteWhole(const std::string& output, const std::function<void(std::ostream&)>& produce) {
    if (output != kStandardStream) {
        WriteOutput(output, produce);
        return;
    }
    std::ostringstream text;
    produce(text);
    WriteOutput(output, text.str());
}

// The format of `--format`, else the one -o's extension names; refused when neither says one,
// and when the extension names another (a .json file may hold glTF or Bezier points).
std::string ChosenFormat(const std::string& given, const std::string& output) {
    const size_t dot = output.find_last_of("./");
    std::string extension = dot == std::string::npos || output[dot] != '.' ? std::string() : output.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string named = extension == "csv" || extension == "gltf" || extension == "glb" ? extension
                        : extension == "json"                                           ? "bezier"
                                                                                        : "";
    if (given.empty()) {
        if (named.empty()) {
            throw InputError("--format is needed: '" + output +
                             "' names no format by its extension (.csv, .gltf, .glb, or .json for bezier)");
        }
        return named;
    }
    if (!named.empty() && named != given && !(extension == "json" && given == "gltf")) {
        throw InputError("--format " + given + " does not write the ." + extension + " file '" + output +
                         "'; give the file the format's extension, or leave --format out");
    }
    return given;
}

class ExportCommand : public Command {
public:
    const char* Name() const override { return "export"; }
    const char* Summary() const override {
        return "Write a curve for other tools: sampled or key CSV, a glTF animation, or Bezier control points";
    }

    void AddOptions(CLI::App& command) override {
        command
            .add_option(
                "CURVE", input,
                "Curve file (JSON; - for standard input), or a project file (with --record N for one of several)")
            ->required()
            ->type_name("FILE");
        AddRecordOption(command, record, "The project's record to export (0-based)");
        command
            .add_option("--format", format,
                        "csv, gltf, glb or bezier (default: from -o's extension, .csv, .gltf, .glb or .json)")
            ->check(CLI::IsMember({"csv", "gltf", "glb", "bezier"}));
        command.add_flag("--keys", keys, "csv: the keys with their TCB and stored tangents, not samples");
        command
            .add_option("--fps", fps, "Frames per second: the glTF's seconds (default 24); csv: adds a seconds column")
            ->type_name("F")
            ->check(FloatNumber());
        command.add_option("--step", step, "csv: frames between samples (default 1)")
            ->type_name("S")
            ->check(FloatNumber());
        AddOutputOption(command, output, "File to write (- for standard output)")->required()->type_name("FILE");
    }

    int Run(Session& session) override {
        // The module folder is read before anything else is looked at.
        const ModuleRegistry& modules = session.Modules();
        const std::string chosen = ChosenFormat(format, output);
        CheckOptions(chosen);
        const ExportEnvelope source = LoadExportSource(input, record, modules, session.Host());
        Kel_EnvelopeChannel& envelope = *source.envelope;
        if (chosen == "csv" && !keys) {
            WriteWhole(output, [&](std::ostream& out) { WriteSampledCsv(envelope, step.value_or(1.0), fps, out); });
            return kExitOk;
        }
        const std::vector<KeyRecord> records = ReadKeys(envelope);
        if (chosen == "csv") {
            WriteWhole(output, [&](std::ostream& out) { WriteKeysCsv(records, out); });
        } else if (chosen == "bezier") {
            WriteWhole(output, [&](std::ostream& out) { WriteBezier(records, out); });
        } else {
            WriteGltf(records, chosen, envelope.GetInsertType(), source.name);
        }
        return kExitOk;
    }

private:
    // Each option belongs to the formats that take it.
    void CheckOptions(const std::string& chosen) const {
        const bool csv = chosen == "csv";
        const bool gltf = chosen == "gltf" || chosen == "glb";
        if (keys && !csv) throw InputError("--keys belongs to --format csv");
        if (step && (!csv || keys)) throw InputError("--step belongs to --format csv without --keys");
        if (fps && !(gltf || (csv && !keys))) throw InputError("--fps belongs to --format gltf, glb and sampled csv");
        RequirePositiveRate(fps);
    }

    void WriteGltf(const std::vector<KeyRecord>& records, const std::string& chosen, uint8_t insertType,
                   const std::string& name) const {
        const GltfAnimation animated = BuildGltfAnimation(records, insertType, fps.value_or(kDefaultFps), name);
        if (chosen == "glb") {
            const std::vector<uint8_t> bytes = GlbBytes(animated.asset, animated.buffer);
            WriteOutput(output, [&](std::ostream& out) {
                out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            });
        } else {
            const std::string text = GltfText(animated.asset, animated.buffer);
            WriteOutput(output, [&](std::ostream& out) { out << text; });
        }
    }

    std::string input;
    std::string output;
    std::optional<size_t> record;
    std::string format;
    bool keys = false;
    std::optional<double> fps;
    std::optional<double> step;
};

}  // namespace

std::unique_ptr<Command> MakeExportCommand() { return std::make_unique<ExportCommand>(); }

}  // namespace envhost
