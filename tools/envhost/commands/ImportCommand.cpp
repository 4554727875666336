// `import`: keys from a key CSV or a glTF scalar animation into a curve file.
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "curvelib/CurveEnvelope.h"
#include "curvelib/CurveFile.h"
#include "curvelib/InputFile.h"
#include "curvelib/MessageText.h"
#include "curvelib/OutputFile.h"
#include "curvelib/ToolError.h"
#include "curvelib/interchange/EnvelopeKeys.h"
#include "curvelib/interchange/Format.h"
#include "curvelib/interchange/InterchangeFiles.h"
#include "tools/envhost/Command.h"
#include "tools/envhost/CommandLine.h"
#include "tools/envhost/CommandOptions.h"

namespace envhost {
namespace {

class ImportCommand : public Command {
public:
    const char* Name() const override { return "import"; }
    const char* Summary() const override { return "Read keys from a CSV or a glTF scalar animation into a curve file"; }

    void AddOptions(CLI::App& command) override {
        command
            .add_option("INPUT", input,
                        "A CSV (a key CSV; a sampled time,value CSV as export writes it; a plain frame,value[,type] "
                        "CSV), or a .gltf or .glb file (- for standard input)")
            ->required()
            ->type_name("FILE");
        AddOutputOption(command, output, "Curve file to write (- for standard output)")->required()->type_name("FILE");
        AddGltfTrackOptions(command, fps, animation, channel, true);
        command
            .add_option("--resample", resample,
                        "glTF: bake a CUBICSPLINE sampler into linear keys every STEP frames and at its keys")
            ->type_name("STEP")
            ->check(FloatNumber());
    }

    int Run(Session& session) override {
        // The module folder is read before anything else is looked at.
        const ModuleRegistry& modules = session.Modules();
        Curve curve = ReadKeys(modules, session);
        const std::string source = Source();
        // Counted before an envelope is built: the envelope holds the keys as they are, and the
        // file written is their canonical text.
        RequireCurveFileFits(CurveTextSize(curve), curve.keys.size(), source);
        for (const std::string& warning :
             {UnusualTcbWarning(curve.keys, source), ValueSpanWarning(curve.keys, source)}) {
            if (!warning.empty()) std::cerr << Printable(warning) << "\n";
        }
        // Through the module, so that the curve written is the one an envelope holds; the keys
        // are held once the envelope has them, and the text goes to the output as it is made.
        EnvelopePtr envelope = modules.CreateEnvelope();
        BuildEnvelope(curve, *envelope, session.Host().Timers());
        curve = Curve();
        WriteOutput(output, [&](std::ostream& out) { WriteEnvelopeCurve(*envelope, session.Host().Timers(), out); });
        return kExitOk;
    }

private:
    // The input's name in messages.
    std::string Source() const { return InputName(input); }

    Curve ReadKeys(const ModuleRegistry& modules, Session& session) const {
        std::string bytes = ReadInput(input, "file to import");
        FormatOptions given;
        given.moduleKeys = ModuleKeys(modules, session.Host().Timers());
        given.fps = fps;
        given.animation = animation;
        given.channel = channel;
        given.resample = resample;
        given.curveFileBound = true;
        const Format& format = ImportFormat(bytes, input);
        return format.Import(std::move(bytes), {Source(), AssetFolderOf(input)}, given);
    }

    std::string input;
    std::string output;
    std::optional<double> fps;
    std::optional<size_t> animation;
    std::optional<size_t> channel;
    std::optional<double> resample;
};

}  // namespace

std::unique_ptr<Command> MakeImportCommand() { return std::make_unique<ImportCommand>(); }

}  // namespace envhost
