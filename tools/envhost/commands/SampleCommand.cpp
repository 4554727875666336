// `sample`: a curve's value at evenly spaced times, as CSV.
#include <optional>
#include <string>

#include "curvelib/EnvelopeSource.h"
#include "curvelib/MessageText.h"
#include "curvelib/OutputFile.h"
#include "curvelib/ToolError.h"
#include "curvelib/ValueCsv.h"
#include "tools/envhost/Command.h"
#include "tools/envhost/CommandLine.h"
#include "tools/envhost/CommandOptions.h"
#include "tools/envhost/commands/KeyRange.h"

namespace envhost {
namespace {

// Writes one curve's values as CSV rows of time and value. Each end of the range that is not given
// comes from the curve's keys, and the steps are settled before any output is written.
class SampleCommand : public Command {
public:
    const char* Name() const override { return "sample"; }
    const char* Summary() const override { return "Sample a curve at evenly spaced times (CSV of time and value)"; }

    void AddOptions(CLI::App& command) override {
        AddCurveArgument(command, curve);
        command.add_option("--from", from, "First time (default: the first key's frame)")
            ->type_name("NUMBER")
            ->check(FloatNumber());
        command.add_option("--to", to, "Last time (default: the last key's frame)")
            ->type_name("NUMBER")
            ->check(FloatNumber());
        // Without the option, step keeps the 1.0 it is initialised with; the same holds for
        // output, which stays at standard output.
        command.add_option("--step", step, "Step between times (default 1, as export --format csv has it)")
            ->type_name("NUMBER")
            ->check(FloatNumber());
        command.add_flag("--no-header", noHeader, "Leave out the CSV header line");
        AddOutputOption(command, output, "CSV file to write (default -, standard output)")->type_name("FILE");
        AddRecordOption(command, record,
                        "Sample record N of the project file CURVE (0-based, as 'blocks' numbers them)");
    }

    int Run(Session& session) override {
        const SourceEnvelope source = OpenEnvelope(curve, record, session.Modules(), session.Host());
        const auto keys = KeyRange(*source.envelope);
        // Keys are needed only for an end that was left out, so a curve without keys can still be
        // sampled when both are given. KeyRange skips frames that are not finite, so a curve with
        // no finite frame is treated as having no keys.
        if (!keys && (!from || !to)) {
            throw InputError("'" + Printable(source.name) +
                             "' has no keys, so there is no range to sample by default: give --from and --to");
        }
        // The range is the curve's unless --from and --to are both given: its limit names the input.
        const SampleSteps steps = NamingInput(source.where, [&] {
            // The arguments of value_or are evaluated even when the option is given, so keys has
            // to be tested before it is dereferenced. The 0.0f is never used as a limit: without
            // keys, the check above lets only a full pair of --from and --to through. With keys
            // from 0 to 50 and --from 10, the range is 10 to 50.
            return SampleSteps(from.value_or(keys ? keys->first : 0.0f), to.value_or(keys ? keys->second : 0.0f), step);
        });
        // The steps already exist here, so a range or step that SampleSteps refuses is reported
        // before the output is asked for. Times are computed from their index on request, so no
        // list of them is built here.
        WriteOutput(output, [&](std::ostream& out) {
            WriteValueCsv(
                *source.envelope, steps.Count(), [&](size_t i) { return steps.At(i); }, !noHeader, std::nullopt, out);
        });
        return kExitOk;
    }

private:
    std::string curve;
    std::optional<double> from, to;
    double step = 1.0;
    bool noHeader = false;
    std::string output = kStandardStream;
    std::optional<size_t> record;
};

}  // namespace

std::unique_ptr<Command> MakeSampleCommand() { return std::make_unique<SampleCommand>(); }

}  // namespace envhost
