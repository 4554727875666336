// `eval`: a curve's value at the times given, as CSV or explained.
#include <optional>
#include <string>
#include <vector>

#include "curvelib/EnvelopeSource.h"
#include "curvelib/Explain.h"
#include "curvelib/FloatText.h"
#include "curvelib/MessageText.h"
#include "curvelib/StandardOutput.h"
#include "curvelib/ToolError.h"
#include "curvelib/ValueCsv.h"
#include "tools/envhost/Command.h"
#include "tools/envhost/CommandOptions.h"

namespace envhost {
namespace {

// Converts the texts in the order given and keeps duplicates, so the output has the times as the
// user typed them. The first text that does not parse ends the command with an InputError that
// quotes it in printable form.
std::vector<float> ParseTimes(const std::vector<std::string>& texts) {
    std::vector<float> times;
    for (const std::string& text : texts) {
        const auto time = ParseFloat(text);
        if (!time) throw InputError("'" + Printable(text) + "' is not a time: it " + ParseFloatProblem(text));
        times.push_back(*time);
    }
    return times;
}

// The times are held as text and converted only in Run, so the wording of a bad time's error comes
// from ParseTimes and not from the command line parser.
class EvalCommand : public Command {
public:
    const char* Name() const override { return "eval"; }
    const char* Summary() const override { return "Evaluate a curve at times (CSV of time and value)"; }

    void AddOptions(CLI::App& command) override {
        AddCurveArgument(command, curve);
        command.add_option("TIME", times, "Times to evaluate at (negative ones too: -5, -inf)")
            ->required()
            ->type_name("TIME");
        command.add_flag("--explain", explain, "Tell for each time which case and segment answered, and how");
        command.add_flag("--no-header", noHeader, "Leave out the CSV header line");
        AddRecordOption(command, record,
                        "Evaluate record N of the project file CURVE (0-based, as 'blocks' numbers them)");
    }

    int Run(Session& session) override {
        // Parsing first means a mistyped time is reported before the curve is opened and before
        // anything reaches standard output.
        const std::vector<float> at = ParseTimes(times);
        const SourceEnvelope source = OpenEnvelope(curve, record, session.Modules(), session.Host());
        if (explain) {
            Explain(*source.envelope, at, StandardOutput());
        } else {
            // The writer asks for each time by index through the lambda, which reads `at` by
            // reference; `at` stays alive for the whole call. The flag is stored as "no header"
            // and is therefore inverted here. It has no effect together with --explain.
            WriteValueCsv(
                *source.envelope, at.size(), [&](size_t i) { return at[i]; }, !noHeader, std::nullopt,
                StandardOutput());
        }
        return kExitOk;
    }

private:
    std::string curve;
    std::vector<std::string> times;
    bool explain = false;
    bool noHeader = false;
    std::optional<size_t> record;
};

}  // namespace

std::unique_ptr<Command> MakeEvalCommand() { return std::make_unique<EvalCommand>(); }

}  // namespace envhost
