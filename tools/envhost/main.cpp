// envhost: the stand-alone host tool. It loads the envelope module as a host does and works
// with curve files and project files from the command line. Exit codes: 0 success, 1 failure,
// 2 bad usage or bad input.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>

#include <CLI/CLI.hpp>

#include "tools/envhost/CurveEnvelope.h"
#include "tools/envhost/CurveFile.h"
#include "tools/envhost/CurveSampling.h"
#include "tools/envhost/Demo.h"
#include "tools/envhost/Explain.h"
#include "tools/envhost/FloatText.h"
#include "tools/envhost/ModuleRegistry.h"
#include "tools/envhost/ProjectCommands.h"
#include "tools/envhost/ProjectIO.h"
#include "tools/envhost/SvgPlot.h"
#include "tools/envhost/TextFile.h"
#include "tools/envhost/ToolError.h"
#include "tools/envhost/ToolHost.h"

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
    double from = 0.0, to = 0.0, step = 1.0;
    std::optional<double> plotFrom, plotTo;
    int samples = 800;
    int width = 800, height = 480;
    std::string title;
    std::string output;
    std::string project;
    std::optional<size_t> record;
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
                const char* fromEnvironment = std::getenv("ENVHOST_MODULES");
                folder = fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment
                                                                                : ModuleRegistry::DefaultFolder();
            }
            modules->Scan(folder);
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
        if (!time) throw InputError("'" + text + "' is not a time (a float)");
        times.push_back(*time);
    }
    return times;
}

void PrintCsv(Kel_EnvelopeChannel& envelope, const std::vector<float>& times, bool header) {
    TimeSource source(envelope);
    std::string out;
    if (header) out += "time,value\n";
    for (float t : times) out += FormatFloat(t) + "," + FormatFloat(source.ValueAt(t)) + "\n";
    std::cout << out;
}

int ListModules(Session& session) {
    ModuleRegistry& modules = session.Modules(true);
    std::cout << "modules in " << modules.Folder() << ":\n";
    for (const ModuleInfo& module : modules.Modules()) {
        std::cout << "  " << module.file << ": registered, type " << FormatGuid(module.record.typeGuid) << "\n";
        std::string record = DescribeRecord(module.record);
        for (size_t start = 0; start < record.size();) {
            const size_t end = record.find('\n', start);
            std::cout << "      " << record.substr(start, end - start) << "\n";
            start = end + 1;
        }
    }
    for (const SkippedFile& file : modules.Skipped())
        std::cout << "  " << file.file << ": skipped: " << file.reason << "\n";
    if (modules.Modules().empty()) throw Failure("no envelope module in '" + modules.Folder() + "'");
    return kExitOk;
}

int Eval(Session& session, const Options& options) {
    const Curve curve = ReadCurveFile(options.curve);
    const std::vector<float> times = ParseTimes(options.times);
    EnvelopePtr envelope = session.Modules().CreateEnvelope();
    BuildEnvelope(curve, *envelope, session.Host().Timers());
    if (options.explain) {
        Explain(*envelope, times, std::cout);
    } else {
        PrintCsv(*envelope, times, !options.noHeader);
    }
    return kExitOk;
}

int Sample(Session& session, const Options& options) {
    const std::vector<float> times = SampleTimes(options.from, options.to, options.step);
    const Curve curve = ReadCurveFile(options.curve);
    EnvelopePtr envelope = session.Modules().CreateEnvelope();
    BuildEnvelope(curve, *envelope, session.Host().Timers());
    PrintCsv(*envelope, times, !options.noHeader);
    return kExitOk;
}

int Plot(Session& session, const Options& options) {
    const Curve curve = ReadCurveFile(options.curve);
    if (options.samples < 2 || options.samples > 1000000) throw InputError("--samples must be from 2 to 1000000");
    if (options.width < 200 || options.height < 150 || options.width > 20000 || options.height > 20000) {
        throw InputError("--width and --height must be from 200 by 150 to 20000 by 20000");
    }
    EnvelopePtr envelope = session.Modules().CreateEnvelope();
    BuildEnvelope(curve, *envelope, session.Host().Timers());
    const double first = curve.keys.empty() ? 0.0 : curve.keys.front().frame;
    const double last = curve.keys.empty() ? 1.0 : curve.keys.back().frame;
    const double margin = last > first ? (last - first) * 0.05 : 1.0;
    // The range stays within the floats that the times are.
    const double limit = std::numeric_limits<float>::max();
    const double from = options.plotFrom.value_or(std::max(first - margin, -limit));
    const double to = options.plotTo.value_or(std::min(last + margin, limit));
    if (!(std::fabs(from) <= limit) || !(std::fabs(to) <= limit) || !(from < to)) {
        throw InputError("--from must be below --to, both within the range of a float");
    }

    const PlotData plot =
        PlotEnvelope(*envelope, options.title.empty() ? options.curve : options.title, static_cast<float>(from),
                     static_cast<float>(to), static_cast<size_t>(options.samples));
    WriteTextFile(options.output, RenderSvg(plot, {options.width, options.height}));
    return kExitOk;
}

int Save(Session& session, const Options& options) {
    std::vector<Curve> curves;
    for (const std::string& path : options.curves) curves.push_back(ReadCurveFile(path));
    SaveProject(curves, options.output, session.Modules(), session.Host());
    return kExitOk;
}

int Show(Session& session, const Options& options) {
    const ProjectFile project = ReadProject(options.project);
    const std::vector<Curve> curves =
        ShowProject(project, options.record, session.Modules(), session.Host(), std::cerr);
    if (curves.empty()) throw InputError("'" + options.project + "' holds no envelope");
    if (curves.size() == 1) {
        std::cout << FormatCurve(curves.front());
        return kExitOk;
    }
    // Several envelopes: a JSON array of curves.
    std::string out = "[\n";
    for (size_t i = 0; i < curves.size(); ++i) {
        const std::string text = FormatCurve(curves[i]);
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find('\n', start);
            out += "  " + text.substr(start, end - start);
            start = end + 1;
            out += start < text.size() ? "\n" : (i + 1 < curves.size() ? ",\n" : "\n");
        }
    }
    std::cout << out << "]\n";
    return kExitOk;
}

int Blocks(const Options& options) {
    DumpBlocks(ReadProject(options.project), options.project, std::cout);
    return kExitOk;
}

int Check(Session& session, const Options& options) {
    const ProjectFile project = ReadProject(options.project);
    return CheckProject(project, options.project, session.Modules(), std::cout) == 0 ? kExitOk : kExitFailure;
}

int Demo(Session& session, const Options& options) {
    DemoOptions demo;
    demo.curvePath = options.demoCurve;
    demo.outputFolder = options.demoFolder;
    return RunDemo(demo, session.Modules(), session.Host(), std::cout);
}

int Run(int argc, char** argv) {
    Options options;
    CLI::App app{
        "envhost: the stand-alone host of the envelope module. It loads the module from a folder and evaluates, "
        "plots, saves and inspects curves. Without a command it runs the demo.",
        "envhost"};
    app.add_option(
        "--modules", options.modulesFolder,
        "Folder to load modules from (default: $ENVHOST_MODULES, else the installed module folder, else the folder "
        "of the envhost executable)");
    app.add_flag("-v,--verbose", options.verbose, "Also name the host's own libraries skipped in the module folder");
    // --modules and --verbose may also follow the command's name.
    app.fallthrough();

    CLI::App* modules =
        app.add_subcommand("modules", "List the shared libraries in the module folder and what became of each");

    CLI::App* eval = app.add_subcommand("eval", "Evaluate a curve at times (CSV of time and value)");
    eval->add_option("CURVE", options.curve, "Curve file (JSON; - for standard input)")->required();
    eval->add_option("TIME", options.times, "Times to evaluate at")->required();
    eval->add_flag("--explain", options.explain, "Tell for each time which case and segment answered, and how");
    eval->add_flag("--no-header", options.noHeader, "Leave out the CSV header line");

    CLI::App* sample = app.add_subcommand("sample", "Sample a curve at evenly spaced times (CSV of time and value)");
    sample->add_option("CURVE", options.curve, "Curve file (JSON; - for standard input)")->required();
    sample->add_option("--from", options.from, "First time")->required();
    sample->add_option("--to", options.to, "Last time")->required();
    sample->add_option("--step", options.step, "Step between times")->required();
    sample->add_flag("--no-header", options.noHeader, "Leave out the CSV header line");

    CLI::App* plot = app.add_subcommand("plot", "Plot a curve as SVG: the curve, its keys by type, labelled axes");
    plot->add_option("CURVE", options.curve, "Curve file (JSON; - for standard input)")->required();
    plot->add_option("-o,--output", options.output, "SVG file to write")->required();
    plot->add_option("--from", options.plotFrom, "First time (default: a little before the first key)");
    plot->add_option("--to", options.plotTo, "Last time (default: a little after the last key)");
    plot->add_option("--samples", options.samples, "Evenly spaced samples, besides the keys' frames (default 800)");
    plot->add_option("--width", options.width, "Width in pixels (default 800)");
    plot->add_option("--height", options.height, "Height in pixels (default 480)");
    plot->add_option("--title", options.title, "Title (default: the curve file's name)");

    CLI::App* save =
        app.add_subcommand("save", "Save curves into a project file, one envelope each (replaced atomically)");
    save->add_option("CURVE", options.curves, "Curve files (JSON)")->required();
    save->add_option("-o,--output", options.output, "Project file to write")->required();

    CLI::App* show = app.add_subcommand("show", "Print the envelopes of a project file as curve JSON");
    show->add_option("PROJECT", options.project, "Project file")->required();
    show->add_option("--record", options.record, "Only this record (0-based)");

    CLI::App* blocks =
        app.add_subcommand("blocks", "List every record and block of a project file, the envelope's decoded");
    blocks->add_option("PROJECT", options.project, "Project file")->required();

    CLI::App* check =
        app.add_subcommand("check",
                           "Report damage in a project's envelopes and what the loader does with it (exit 1 when "
                           "damage is found); changes nothing");
    check->add_option("PROJECT", options.project, "Project file")->required();

    CLI::App* demo = app.add_subcommand("demo", "Run the demo on the bundled example curve");
    demo->add_option("--curve", options.demoCurve, "Curve file to use instead of examples/demo-curve.json");
    demo->add_option("-o,--output", options.demoFolder,
                     "Folder for the plot and the project file (default envhost-demo)");

    app.require_subcommand(0, 1);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? kExitOk : kExitInput;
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
    return Demo(session, options);
}

}  // namespace
}  // namespace envhost

int main(int argc, char** argv) {
    try {
        return envhost::Run(argc, argv);
    } catch (const envhost::InputError& error) {
        std::cerr << "envhost: error: " << error.what() << "\n";
        return envhost::kExitInput;
    } catch (const std::exception& error) {
        std::cerr << "envhost: error: " << error.what() << "\n";
        return envhost::kExitFailure;
    }
}
