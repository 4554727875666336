// envhost: the stand-alone host tool. It loads the envelope module as a host does and works
// with curve files and project files from the command line. Exit codes: 0 success, 1 failure,
// 2 bad usage or bad input.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>

#include <CLI/CLI.hpp>

#include "curvelib/CurveEnvelope.h"
#include "curvelib/CurveFile.h"
#include "curvelib/CurveSampling.h"
#include "curvelib/EnvelopeSource.h"
#include "curvelib/ErrorReport.h"
#include "curvelib/Explain.h"
#include "curvelib/FloatText.h"
#include "curvelib/MessageText.h"
#include "curvelib/ModuleFolder.h"
#include "curvelib/ModuleRegistry.h"
#include "curvelib/OutputFile.h"
#include "curvelib/Platform.h"
#include "curvelib/ProjectCommands.h"
#include "curvelib/ProjectIO.h"
#include "curvelib/ProjectInput.h"
#include "curvelib/StandardOutput.h"
#include "curvelib/SvgPlot.h"
#include "curvelib/ToolError.h"
#include "curvelib/ToolHost.h"
#include "host/AtomicFile.h"
#include "tools/envhost/CommandLine.h"
#include "tools/envhost/Demo.h"
#include "tools/envhost/FitCommand.h"
#include "tools/envhost/InterchangeCommands.h"

namespace envhost {
namespace {

struct Options {
    std::string modulesFolder;
    bool verbose = false;
    std::string curve;
    std::vector<std::string> curves;
    std::vector<std::string> times;
    bool explain = false;
    bool noHeader = false;
    std::optional<double> from, to;  // sample: default the keys' range; plot: that and 5 % more
    double step = 1.0;
    int samples = 800;
    int width = 800, height = 480;
    std::string title;
    std::string output;
    std::string project;
    std::optional<size_t> record;
    bool json = false;
    std::optional<std::string> demoCurve;
    std::string demoFolder = "envhost-demo";
};

// The host services and the modules, made on first use; the modules end before the host.
class Session {
public:
    explicit Session(const Options& chosen) : options(chosen) {}

    ToolHost& Host() { return host; }

    ModuleRegistry& Modules(bool listing = false) {
        if (!modules) {
            modules = std::make_unique<ModuleRegistry>();
            std::string folder = options.modulesFolder;
            if (folder.empty()) {
                const std::optional<std::string> fromEnvironment = platform::EnvironmentVariable("ENVHOST_MODULES");
                folder =
                    fromEnvironment && !fromEnvironment->empty() ? *fromEnvironment : ModuleFolder::DefaultFolder();
            }
            ScanFolder(*modules, folder);
            if (!listing) {
                for (const SkippedFile& file : modules->Skipped()) {
                    if (!file.hostLibrary || options.verbose) {
                        std::cerr << "envhost: skipped " << file.file << ": " << file.reason << "\n";
                    }
                }
            }
        }
        return *modules;
    }

    ~Session() { modules.reset(); }

private:
    const Options& options;
    ToolHost host;
    std::unique_ptr<ModuleRegistry> modules;
};

std::vector<float> ParseTimes(const std::vector<std::string>& texts) {
    std::vector<float> times;
    for (const std::string& text : texts) {
        const auto time = ParseFloat(text);
        if (!time) throw InputError("'" + Printable(text) + "' is not a time: it " + ParseFloatProblem(text));
        times.push_back(*time);
    }
    return times;
}

// The CSV of the envelope's value at `count` times, each made by `timeAt` when its row is
// written.
template <typename TimeAt>
void WriteCsv(Kel_EnvelopeChannel& envelope, size_t count, TimeAt timeAt, bool header, std::ostream& out) {
    TimeSource source(envelope);
    if (header) out << "time,value\n";
    // The times are made and evaluated a chunk at a time, so that a long range takes no memory.
    constexpr size_t kChunk = 4096;
    std::vector<float> times(std::min(count, kChunk));
    std::vector<float> values(times.size());
    for (size_t done = 0; done < count; done += kChunk) {
        const size_t n = std::min(kChunk, count - done);
        for (size_t i = 0; i < n; ++i) times[i] = timeAt(done + i);
        source.ValuesAt(times.data(), values.data(), n);
        for (size_t i = 0; i < n; ++i) out << FormatFloat(times[i]) << ',' << FormatFloat(values[i]) << '\n';
    }
}

// The lowest and highest finite frame of the envelope's keys, or nothing without keys.
std::optional<std::pair<float, float>> KeyRange(Kel_EnvelopeChannel& envelope) {
    std::optional<std::pair<float, float>> range;
    for (float frame : KeyFrames(envelope)) {
        if (!std::isfinite(frame)) continue;
        if (!range) range.emplace(frame, frame);
        range->first = std::min(range->first, frame);
        range->second = std::max(range->second, frame);
    }
    return range;
}

int ListModules(Session& session) {
    ModuleRegistry& modules = session.Modules(true);
    std::ostream& out = StandardOutput();
    out << "modules in " << modules.Folder() << ":\n";
    for (const ModuleInfo& module : modules.Modules()) {
        out << "  " << module.file << ": registered, type " << FormatGuid(module.record.typeGuid) << "\n";
        std::string record = DescribeRecord(module.record);
        for (size_t start = 0; start < record.size();) {
            const size_t end = record.find('\n', start);
            out << "      " << record.substr(start, end - start) << "\n";
            start = end + 1;
        }
    }
    for (const SkippedFile& file : modules.Skipped()) out << "  " << file.file << ": skipped: " << file.reason << "\n";
    if (modules.Modules().empty()) throw Failure("no envelope module in '" + modules.Folder() + "'");
    return kExitOk;
}

int Eval(Session& session, const Options& options) {
    const std::vector<float> times = ParseTimes(options.times);
    const SourceEnvelope source = OpenEnvelope(options.curve, options.record, session.Modules(), session.Host());
    if (options.explain) {
        Explain(*source.envelope, times, StandardOutput());
    } else {
        WriteCsv(
            *source.envelope, times.size(), [&](size_t i) { return times[i]; }, !options.noHeader, StandardOutput());
    }
    return kExitOk;
}

int Sample(Session& session, const Options& options) {
    const SourceEnvelope source = OpenEnvelope(options.curve, options.record, session.Modules(), session.Host());
    const auto keys = KeyRange(*source.envelope);
    if (!keys && (!options.from || !options.to)) {
        throw InputError("'" + Printable(source.name) +
                         "' has no keys, so there is no range to sample by default: give --from and --to");
    }
    const SampleSteps steps(options.from.value_or(keys ? keys->first : 0.0f),
                            options.to.value_or(keys ? keys->second : 0.0f), options.step);
    WriteOutput(options.output, [&](std::ostream& out) {
        WriteCsv(
            *source.envelope, steps.Count(), [&](size_t i) { return steps.At(i); }, !options.noHeader, out);
    });
    return kExitOk;
}

// The default title: the one curve's name, or the names of several.
std::string DefaultTitle(const std::vector<SourceEnvelope>& sources) {
    constexpr size_t kNamed = 3;
    std::string title;
    for (size_t i = 0; i < sources.size() && i < kNamed; ++i) title += (i == 0 ? "" : ", ") + sources[i].name;
    if (sources.size() > kNamed) title += " and " + std::to_string(sources.size() - kNamed) + " more";
    return title;
}

int Plot(Session& session, const Options& options) {
    if (options.samples < 2 || options.samples > 1000000) throw InputError("--samples must be from 2 to 1000000");
    if (options.width < 200 || options.height < 150 || options.width > 20000 || options.height > 20000) {
        throw InputError("--width and --height must be from 200 by 150 to 20000 by 20000");
    }
    const std::vector<SourceEnvelope> sources =
        OpenEnvelopes(options.curves, options.record, session.Modules(), session.Host(), std::cerr);
    std::optional<std::pair<float, float>> keys;
    for (const SourceEnvelope& source : sources) {
        if (const auto range = KeyRange(*source.envelope)) {
            if (!keys) keys = range;
            keys->first = std::min(keys->first, range->first);
            keys->second = std::max(keys->second, range->second);
        }
    }
    const double first = keys ? keys->first : 0.0;
    const double last = keys ? keys->second : 1.0;
    const double margin = last > first ? (last - first) * 0.05 : 1.0;
    // The range stays within the floats that the times are.
    const double limit = std::numeric_limits<float>::max();
    const double from = options.from.value_or(std::max(first - margin, -limit));
    const double to = options.to.value_or(std::min(last + margin, limit));
    if (!(std::fabs(from) <= limit) || !(std::fabs(to) <= limit) || !(from < to)) {
        throw InputError("--from must be below --to, both within the range of a float");
    }

    PlotData plot;
    plot.title = options.title.empty() ? DefaultTitle(sources) : options.title;
    for (const SourceEnvelope& source : sources) {
        plot.curves.push_back(PlotEnvelope(*source.envelope, source.name, static_cast<float>(from),
                                           static_cast<float>(to), static_cast<size_t>(options.samples)));
    }
    WriteOutput(options.output, [&](std::ostream& out) { RenderSvg(plot, {options.width, options.height}, out); });
    return kExitOk;
}

int Save(Session& session, const Options& options) {
    if (options.output == kStandardStream && StandardOutputIsTerminal()) {
        throw InputError(
            "a project file is binary and standard output is a terminal: redirect it (> FILE) or give -o "
            "FILE");
    }
    std::vector<Curve> curves;
    for (const std::string& path : options.curves) {
        curves.push_back(ReadCurveFile(path));
        const Curve& curve = curves.back();
        if (curve.timer && curve.keys.empty()) {
            std::cerr << "envhost: warning: " << Printable(InputName(path)) << ": the timer \""
                      << Printable(*curve.timer)
                      << "\" is not saved: an envelope without keys saves none of its blocks, so it loads back "
                         "without a timer\n";
        }
    }
    if (options.output == kStandardStream) {
        const std::vector<uint8_t> bytes = BuildProject(curves, session.Modules(), session.Host()).Serialize();
        StandardOutput().write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    } else {
        SaveProject(curves, options.output, session.Modules(), session.Host());
    }
    return kExitOk;
}

int Show(Session& session, const Options& options) {
    ProjectFile project = ReadProjectInput(options.project);
    ShowProject(project, InputName(options.project), options.record, session.Modules(), session.Host(),
                StandardOutput(), std::cerr);
    return kExitOk;
}

int Blocks(const Options& options) {
    DumpBlocks(ReadProjectInput(options.project), InputName(options.project),
               options.json ? ReportFormat::kJson : ReportFormat::kText, StandardOutput());
    return kExitOk;
}

int Check(Session& session, const Options& options) {
    ProjectFile project = ReadProjectInput(options.project);
    const size_t problems = CheckProject(project, InputName(options.project), session.Modules(),
                                         options.json ? ReportFormat::kJson : ReportFormat::kText, StandardOutput());
    return problems == 0 ? kExitOk : kExitFailure;
}

int Demo(Session& session, const Options& options) {
    DemoOptions demo;
    demo.curvePath = options.demoCurve;
    demo.outputFolder = options.demoFolder;
    return RunDemo(demo, session.Modules(), session.Host(), StandardOutput());
}

// The --record option of a command that reads an envelope, or envelopes, from a project file.
void AddRecordOption(CLI::App& command, Options& options, const std::string& description) {
    command.add_option("--record", options.record, description)->type_name("N")->check(RecordNumber());
}

int Run(int argc, char** argv) {
    // The arguments as UTF-8 text on every platform, for the parser as it takes them.
    const std::vector<std::string> arguments = platform::Arguments(argc, argv);
    std::vector<const char*> argumentPointers;
    argumentPointers.reserve(arguments.size());
    for (const std::string& argument : arguments) argumentPointers.push_back(argument.c_str());
    Options options;
    CLI::App app{
        "envhost: the stand-alone host of the envelope module. It loads the module from a folder and evaluates, "
        "plots, saves and inspects curves. Files are replaced atomically; - stands for standard input or output. "
        "'envhost demo' runs the guided tour.",
        "envhost"};
    app.set_version_flag("--version", std::string("envhost ") + ENVHOST_VERSION, "Print the version and exit");
    app.add_option(
           "--modules", options.modulesFolder,
           "Folder to load modules from (default: $ENVHOST_MODULES, else the installed module folder, else the folder "
           "of the envhost executable)")
        ->type_name("DIR");
    app.add_flag("-v,--verbose", options.verbose, "Also name the host's own libraries skipped in the module folder");
    // --modules and --verbose may also follow the command's name.
    app.fallthrough();
    // The same syntax on every platform: on Windows the parser would otherwise take an argument
    // that starts with '/' (a path) for an option.
    app.allow_windows_style_options(false);

    CLI::App* modules =
        app.add_subcommand("modules", "List the shared libraries in the module folder and what became of each");

    CLI::App* eval = app.add_subcommand("eval", "Evaluate a curve at times (CSV of time and value)");
    eval->add_option("CURVE", options.curve, "Curve file (JSON; - for standard input), or a project file with --record")
        ->required()
        ->type_name("FILE");
    eval->add_option("TIME", options.times, "Times to evaluate at (negative ones too: -5, -inf)")
        ->required()
        ->type_name("TIME");
    eval->add_flag("--explain", options.explain, "Tell for each time which case and segment answered, and how");
    eval->add_flag("--no-header", options.noHeader, "Leave out the CSV header line");
    AddRecordOption(*eval, options, "Evaluate record N of the project file CURVE (0-based, as 'blocks' numbers them)");

    CLI::App* sample = app.add_subcommand("sample", "Sample a curve at evenly spaced times (CSV of time and value)");
    sample
        ->add_option("CURVE", options.curve, "Curve file (JSON; - for standard input), or a project file with --record")
        ->required()
        ->type_name("FILE");
    sample->add_option("--from", options.from, "First time (default: the first key's frame)")
        ->type_name("NUMBER")
        ->check(FloatNumber());
    sample->add_option("--to", options.to, "Last time (default: the last key's frame)")
        ->type_name("NUMBER")
        ->check(FloatNumber());
    sample->add_option("--step", options.step, "Step between times (default 1, as export --format csv has it)")
        ->type_name("NUMBER")
        ->check(FloatNumber());
    sample->add_flag("--no-header", options.noHeader, "Leave out the CSV header line");
    options.output = kStandardStream;
    sample->add_option("-o,--output", options.output, "CSV file to write (default -, standard output)")
        ->type_name("FILE");
    AddRecordOption(*sample, options, "Sample record N of the project file CURVE (0-based, as 'blocks' numbers them)");

    CLI::App* plot =
        app.add_subcommand("plot", "Plot curves as SVG: each curve, its keys by type, labelled axes and a legend");
    plot->add_option("CURVE", options.curves,
                     "Curve files (JSON; - for standard input) and project files (every envelope in them)")
        ->required()
        ->type_name("FILE");
    plot->add_option("-o,--output", options.output, "SVG file to write (- for standard output)")
        ->required()
        ->type_name("FILE");
    plot->add_option("--from", options.from, "First time (default: a little before the first key)")
        ->type_name("NUMBER")
        ->check(FloatNumber());
    plot->add_option("--to", options.to, "Last time (default: a little after the last key)")
        ->type_name("NUMBER")
        ->check(FloatNumber());
    plot->add_option("--samples", options.samples, "Evenly spaced samples, besides the keys' frames (default 800)")
        ->type_name("COUNT");
    plot->add_option("--width", options.width, "Width in pixels (default 800)")->type_name("COUNT");
    plot->add_option("--height", options.height, "Height in pixels (default 480)")->type_name("COUNT");
    plot->add_option("--title", options.title, "Title (default: the curve's name or file name)");
    AddRecordOption(*plot, options, "Plot only record N of each file, read as project files");

    CLI::App* save =
        app.add_subcommand("save", "Save curves into a project file, one envelope each (replaced atomically)");
    save->add_option("CURVE", options.curves, "Curve files (JSON; - for standard input)")
        ->required()
        ->type_name("FILE");
    save->add_option("-o,--output", options.output, "Project file to write (- for standard output)")
        ->required()
        ->type_name("FILE");

    CLI::App* show =
        app.add_subcommand("show", "Print the envelopes of a project file as curve JSON: an array of curves");
    show->add_option("PROJECT", options.project, "Project file (- for standard input)")->required()->type_name("FILE");
    AddRecordOption(*show, options, "Only this record, as one curve object (0-based, as 'blocks' numbers records)");

    CLI::App* blocks =
        app.add_subcommand("blocks", "List every record and block of a project file, the envelope's decoded");
    blocks->add_option("PROJECT", options.project, "Project file (- for standard input)")
        ->required()
        ->type_name("FILE");
    blocks->add_flag("--json", options.json, "Write the report as JSON");

    CLI::App* check =
        app.add_subcommand("check",
                           "Report damage in a project's envelopes and what the loader does with it (exit 1 when "
                           "damage is found); changes nothing");
    check->add_option("PROJECT", options.project, "Project file (- for standard input)")->required()->type_name("FILE");
    check->add_flag("--json", options.json, "Write the report as JSON");

    CLI::App* demo = app.add_subcommand("demo", "Run the demo on the bundled example curve");
    demo->add_option("--curve", options.demoCurve, "Curve file to use instead of examples/demo-curve.json")
        ->type_name("FILE");
    demo->add_option("-o,--output", options.demoFolder,
                     "Folder for the plot and the project file (default envhost-demo)")
        ->type_name("DIR");

    // export and import: curves to other tools' formats and back.
    const InterchangeCommands interchange(app);
    // fit: keys from samples.
    const FitCommand fit(app);

    app.require_subcommand(0, 1);
    UnmarkValues(app);
    try {
        app.parse(ArgumentsForParser(static_cast<int>(argumentPointers.size()), argumentPointers.data()));
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help, StandardOutput(), std::cerr);
    } catch (const CLI::CallForAllHelp& help) {
        return app.exit(help, StandardOutput(), std::cerr);
    } catch (const CLI::CallForVersion& version) {
        return app.exit(version, StandardOutput(), std::cerr);
    } catch (const CLI::ParseError& error) {
        std::cerr << "envhost: error: " << ParseErrorMessage(app, error) << "\n";
        return kExitInput;
    }
    // A bare `envhost` prints the help and changes nothing.
    if (app.get_subcommands().empty()) {
        StandardOutput() << app.help();
        return kExitOk;
    }

    Session session(options);
    if (*modules) return ListModules(session);
    if (*eval) return Eval(session, options);
    if (*sample) return Sample(session, options);
    if (*plot) return Plot(session, options);
    if (*save) return Save(session, options);
    if (*show) return Show(session, options);
    if (*blocks) return Blocks(options);
    if (*check) return Check(session, options);
    if (*demo) return Demo(session, options);
    if (interchange.Chosen()) return interchange.Run(session.Modules(), session.Host());
    if (fit.Chosen()) return fit.Run(session.Modules(), session.Host());
    return kExitOk;
}

}  // namespace
}  // namespace envhost

namespace {

// What is left of standard output goes out before the message, and its own failure is
// reported when there is nothing else to report; answers the exit code. It allocates nothing
// of its own, so that running out of memory is reported too.
int Finish(int code, const char* message, const char* hint) noexcept {
    bool reported = false;
    try {
        envhost::FinishStandardOutput();
    } catch (const envhost::Failure& error) {
        if (*message == '\0') {
            envhost::ReportError(std::cerr, error.what(), error.Hint());
            reported = true;
        }
        if (code == envhost::kExitOk) code = envhost::kExitFailure;
    } catch (...) {
        if (code == envhost::kExitOk) code = envhost::kExitFailure;
    }
    if (!reported && *message != '\0') envhost::ReportError(std::cerr, message, hint);
    return code;
}

int FinishOutOfMemory() noexcept {
    Finish(envhost::kExitFailure, "", "");
    envhost::ReportOutOfMemory(std::cerr);
    return envhost::kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
    envhost::platform::UseBinaryStandardStreams();
    envhost::StandardOutput();
    RemoveTemporaryFilesOnSignals();
    // No destructor on the way from a command to these handlers allocates.
    try {
        return Finish(envhost::Run(argc, argv), "", "");
    } catch (const std::bad_alloc&) {
        return FinishOutOfMemory();
    } catch (const std::length_error&) {
        return FinishOutOfMemory();
    } catch (const envhost::InputError& error) {
        return Finish(envhost::kExitInput, error.what(), error.Hint());
    } catch (const envhost::Failure& error) {
        return Finish(envhost::kExitFailure, error.what(), error.Hint());
    } catch (const std::exception& error) {
        return Finish(envhost::kExitFailure, error.what(), "");
    }
}
