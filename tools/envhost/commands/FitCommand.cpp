// `fit`: the fewest constant, linear and Hermite keys that reproduce sampled input within a
// tolerance, written as a curve file once the module has evaluated every sample.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "curvelib/CurveEnvelope.h"
#include "curvelib/CurveFile.h"
#include "curvelib/FloatText.h"
#include "curvelib/OutputFile.h"
#include "curvelib/ToolError.h"
#include "curvelib/fit/FitCurve.h"
#include "curvelib/fit/FitInput.h"
#include "tools/envhost/Command.h"
#include "tools/envhost/CommandLine.h"
#include "tools/envhost/CommandOptions.h"

namespace envhost {

namespace {

// "FRAME,VALUE": the two column names or numbers.
SampleColumns ColumnsOf(const std::string& text) {
    // No --columns leaves both names empty, so the choice is left to the reader of the input.
    if (text.empty()) return {};
    // Exactly one comma with text on both sides is accepted: "time,value" gives the two names,
    // while "time", ",value", "time," and "a,b,c" are refused. A header name that itself contains
    // a comma cannot be given this way.
    const size_t comma = text.find(',');
    if (comma == std::string::npos || comma == 0 || comma + 1 == text.size() ||
        text.find(',', comma + 1) != std::string::npos) {
        throw InputError("--columns takes two columns, FRAME,VALUE: their header names or numbers from 1");
    }
    return {text.substr(0, comma), text.substr(comma + 1)};
}

// Writes to standard error, so that the report does not mix with a curve sent to standard output.
void PrintReport(const FitReport& r, const std::string& kind, double tolerance, double seconds) {
    std::cerr << "fit: " << r.keys << " keys (" << r.constantKeys << " constant, " << r.linearKeys << " linear, "
              << r.hermiteKeys << " hermite) from " << r.samples << " samples of a " << kind << "\n"
              << "fit: largest error " << FormatFloat(static_cast<float>(r.largestError)) << " at frame "
              << FormatFloat(r.worstFrame);
    char text[64];
    std::snprintf(text, sizeof text, " (tolerance %.9g)\nfit: %.3f s\n", tolerance, seconds);
    std::cerr << text;
}

// Reads samples, fits keys to them, and passes the result through a module envelope before writing
// it. Run checks the numeric options first, then reads, fits, reports, applies the key limit and
// writes last, so a failure in an earlier step leaves the output untouched.
class FitCommand : public Command {
public:
    const char* Name() const override { return "fit"; }
    const char* Summary() const override {
        return "Fit the fewest constant, linear and Hermite keys that hold sampled input within a tolerance";
    }
    void AddOptions(CLI::App& command) override;
    int Run(Session& session) override;

private:
    std::string input;
    std::string output;
    double tolerance = 0.0;
    // The optional members tell an option that was not given from one given as 0, which Run
    // refuses for --max-keys, --fps and --step.
    std::optional<size_t> maxKeys;
    std::string columns;
    std::optional<double> step;
    std::optional<size_t> record;
    std::optional<size_t> animation;
    std::optional<size_t> channel;
    std::optional<double> fps;
    bool report = false;
    bool anyComponents = false;
};

void FitCommand::AddOptions(CLI::App& command) {
    command
        .add_option("INPUT", input,
                    "Samples (CSV), a key CSV, a glTF or GLB animation, a curve file or a project file (- for "
                    "standard input)")
        ->required()
        ->type_name("FILE");
    command.add_option("--tolerance", tolerance, "The largest difference allowed at any sample")
        ->required()
        ->type_name("T")
        ->check(FloatNumber());
    command.add_option("--max-keys", maxKeys, "Refuse a fit of more keys than this")
        ->type_name("N")
        ->check(IndexNumber());
    command.add_option("--columns", columns, "Sample CSV: the frame and value columns, by header name or number")
        ->type_name("FRAME,VALUE");
    command
        .add_option("--step", step,
                    "Curves and glTF CUBICSPLINE: also sample every S frames between the keys (default: at the "
                    "keys only)")
        ->type_name("S")
        ->check(FloatNumber());
    AddRecordOption(command, record, "Project file: the record to fit (0-based)");
    AddGltfTrackOptions(command, fps, animation, channel);
    command.add_flag("--any-components", anyComponents,
                     "Let Hermite keys take tension, bias and continuity beyond -1 to 1 where that saves keys");
    command.add_flag("--report", report, "Print the key count, the largest error and its frame, and the time");
    command.add_option("-o,--output", output, "Curve file to write (- for standard output)")
        ->required()
        ->type_name("FILE");
}

int FitCommand::Run(Session& session) {
    // The module folder is read before anything else is looked at.
    const ModuleRegistry& modules = session.Modules();
    ToolHost& host = session.Host();
    // The negated comparison also refuses NaN, which a plain test for less than zero would let
    // through. A tolerance of exactly 0 is allowed, while the rate and the step below must be
    // greater than 0.
    if (!(tolerance >= 0.0)) throw InputError("--tolerance must be a number from 0");
    if (maxKeys && *maxKeys == 0) throw InputError("--max-keys must be at least 1");
    if (fps && !(*fps > 0.0)) throw InputError("--fps must be a positive number");
    if (step && !(*step > 0.0)) throw InputError("--step must be a positive number");
    // The time reported covers reading the input and fitting; the checks above and the writing
    // below are outside it.
    const auto start = std::chrono::steady_clock::now();
    FitInputOptions options{record, animation, channel, fps, step, ColumnsOf(columns)};
    const FitInput samples = ReadFitInput(input, options, modules, host);
    FitReport fitted;
    const Curve curve = FitCurve(samples.frames, samples.values, tolerance, modules, host, &fitted,
                                 anyComponents ? ComponentRange::kAny : ComponentRange::kUsual);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Printed before the key limit is tested, so a refused fit still shows its key count and
    // error, which help in choosing a new tolerance.
    if (report) PrintReport(fitted, samples.kind, tolerance, seconds);
    // The limit does not steer the fit; it only judges the result. With --max-keys 10, a fit of 10
    // keys is written and one of 11 is refused.
    if (maxKeys && fitted.keys > *maxKeys) {
        throw Failure(
            "the fit needs " + std::to_string(fitted.keys) + " keys, more than --max-keys " + std::to_string(*maxKeys),
            "allow a larger --tolerance or more keys; no curve was written");
    }
    // Through the module, so that the curve written is the one an envelope holds.
    EnvelopePtr envelope = modules.CreateEnvelope();
    BuildEnvelope(curve, *envelope, host.Timers());
    // The text is complete before WriteOutput is called, so an exception while building or reading
    // the envelope happens before any output is begun.
    const std::string text = FormatCurve(ReadEnvelope(*envelope, host.Timers()));
    WriteOutput(output, [&](std::ostream& out) { out << text; });
    return kExitOk;
}

}  // namespace

// The class is local to this file, so this function is the way for other code to create the
// command.
std::unique_ptr<Command> MakeFitCommand() { return std::make_unique<FitCommand>(); }

}  // namespace envhost
