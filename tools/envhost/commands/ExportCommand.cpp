// `export`: a curve for other tools: sampled or key CSV, a glTF animation, or Bezier control
// points.
#include <functional>
#include <new>
#include <optional>
#include <sstream>
#include <string>

#include "curvelib/OutputFile.h"
#include "curvelib/ToolError.h"
#include "curvelib/interchange/ExportSource.h"
#include "curvelib/interchange/Format.h"
#include "tools/envhost/Command.h"
#include "tools/envhost/CommandLine.h"
#include "tools/envhost/CommandOptions.h"

namespace envhost {
namespace {

// What `produce` writes, to the output; to standard output only once it is all made, so that a
// failed export writes nothing there (a file is replaced only when complete anyway), unless the
// format's writers cannot fail: a long sampled CSV then streams instead of being held.
void WriteWhole(const std::string& output, const Format& format, const std::function<void(std::ostream&)>& produce) {
    if (output != kStandardStream || format.WritersNeverFail()) {
        WriteOutput(output, produce);
        return;
    }
    std::stringstream text;
    produce(text);
    // A buffer that could not grow fails the stream rather than throwing: without this check a
    // short output would be written as if it were whole.
    if (!text) throw std::bad_alloc();
    // Streamed from the buffer rather than copied out of it: a long sampled CSV is held once.
    // (An empty buffer is not streamed: inserting no characters would mark the output failed.)
    WriteOutput(output, [&text](std::ostream& out) {
        if (text.rdbuf()->in_avail() > 0) out << text.rdbuf();
    });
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
            ->type_name("FORMAT")
            ->transform(CLI::IsMember(FormatNames(), CLI::ignore_case));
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
        const Format& chosen = ExportFormat(format, output);
        const FormatOptions given = Given();
        chosen.CheckExportOptions(given);
        RequirePositiveRate(given.fps);
        const ExportEnvelope source = LoadExportSource(input, record, modules, session.Host());
        WriteWhole(output, chosen, ExportNamingSource(chosen, *source.envelope, source.name, given, source.where));
        return kExitOk;
    }

private:
    FormatOptions Given() const {
        FormatOptions given;
        given.keys = keys;
        given.fps = fps;
        given.step = step;
        return given;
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
