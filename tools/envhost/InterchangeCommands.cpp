/*
 * Declares the `export` and `import` subcommands and runs the one that was parsed. Parsing fills
 * the option fields, some of which both commands share, and `Run` only reads them. Export settles
 * the format, refuses options that do not fit it, loads an envelope and hands it or its keys to
 * the format's writer. Import tells glTF from key CSV by content, parses a curve, passes it
 * through a module's envelope and writes the text read back from there.
 */
#include "tools/envhost/InterchangeCommands.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <iostream>
#include <sstream>

#include "curvelib/CurveEnvelope.h"
#include "curvelib/CurveFile.h"
#include "curvelib/InputFile.h"
#include "curvelib/MessageText.h"
#include "curvelib/ToolError.h"
#include "curvelib/interchange/BezierExport.h"
#include "curvelib/interchange/EnvelopeKeys.h"
#include "curvelib/interchange/ExportSource.h"
#include "curvelib/interchange/GltfAsset.h"
#include "curvelib/interchange/GltfExport.h"
#include "curvelib/interchange/GltfImport.h"
#include "curvelib/interchange/InterchangeFiles.h"
#include "curvelib/interchange/KeysCsv.h"
#include "curvelib/interchange/SampledCsv.h"
#include "tools/envhost/CommandLine.h"

namespace envhost {
namespace {

bool IsGltf(const std::string& bytes) {
    // A binary glTF file starts with these four letters; the text form is JSON, so its first
    // character after white space is a brace. Anything else, empty input included, is taken for a
    // key CSV.
    if (bytes.rfind("glTF", 0) == 0) return true;
    const size_t first = bytes.find_first_not_of(" \t\r\n");
    return first != std::string::npos && bytes[first] == '{';
}

// The folder where an asset's buffer files are: the path's, the current one for a path
// without a folder, nothing for standard input.
std::optional<std::string> FolderOf(const std::string& path) {
    if (path == kStandardStream) return std::nullopt;
    const size_t slash = path.find_last_of('/');
    // The slash stays on: "shots/a.gltf" gives "shots/", and a file in the root folder gives "/".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// What `produce` writes, to the output; to standard output only once it is all made, so that a
// failed export writes nothing there (a file is replaced only when complete anyway).
void WriteWhole(const std::string& output, const std::function<void(std::ostream&)>& produce) {
    // A named file needs no text held in memory here, because `WriteOutput` puts it in place only
    // on commit.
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
    // Looking for the last dot or slash together keeps a dot in a folder name from counting:
    // "out.d/curve" ends its search at the slash and has no extension, while "a/b.GLB" gives
    // "glb".
    const size_t dot = output.find_last_of("./");
    std::string extension = dot == std::string::npos || output[dot] != '.' ? std::string() : output.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string named = extension == "csv" || extension == "gltf" || extension == "glb" ? extension
                        : extension == "json"                                           ? "bezier"
                                                                                        : "";
    // Standard output, "-", has no extension, so it always needs `--format`.
    if (given.empty()) {
        if (named.empty()) {
            throw InputError("--format is needed: '" + output +
                             "' names no format by its extension (.csv, .gltf, .glb, or .json for bezier)");
        }
        return named;
    }
    // An extension that names no format agrees with any `--format`: "keys.txt" takes csv. "a.gltf"
    // with glb is refused, and "a.json" takes gltf as well as bezier.
    if (!named.empty() && named != given && !(extension == "json" && given == "gltf")) {
        throw InputError("--format " + given + " does not write the ." + extension + " file '" + output +
                         "'; give the file the format's extension, or leave --format out");
    }
    return given;
}

// Refuses, before an envelope is built, a curve of more keys than a curve file can hold even
// at the shortest line a key takes in it (`    {"frame": 0, "value": 0, "type": "linear"},`).
void RefuseBeyondCurveFile(size_t keys, const std::string& source) {
    constexpr uint64_t kShortestKeyLine = 46;
    // Dividing the limit avoids an overflow in multiplying the count. With a limit of 4600 bytes,
    // 100 keys would pass and 101 would not. This is only a lower bound on the size, so a curve
    // that passes can still prove too long once `Import` has its text.
    if (keys > kMaxCurveFileSize / kShortestKeyLine) {
        throw InputError(source + ": " + std::to_string(keys) + " keys are more than the " +
                         SizeText(kMaxCurveFileSize) + " a curve file may hold can take");
    }
}

}  // namespace

// The options are bound to this object's fields by reference and filled when the command line is
// parsed, so the object must stay in place until then. An optional field left empty means that the
// option was not given, which `Export` and `Import` rely on to refuse misplaced options and to
// choose defaults.
InterchangeCommands::InterchangeCommands(CLI::App& app) {
    exportCommand = app.add_subcommand(
        "export", "Write a curve for other tools: sampled or key CSV, a glTF animation, or Bezier control points");
    exportCommand
        ->add_option("CURVE", input,
                     "Curve file (JSON; - for standard input), or a project file (with --record N for one of several)")
        ->required()
        ->type_name("FILE");
    exportCommand->add_option("--record", record, "The project's record to export (0-based)")
        ->type_name("N")
        ->check(RecordNumber());
    exportCommand
        ->add_option("--format", format,
                     "csv, gltf, glb or bezier (default: from -o's extension, .csv, .gltf, .glb or .json)")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"csv", "gltf", "glb", "bezier"}));
    exportCommand->add_flag("--keys", keys, "csv: the keys with their TCB and stored tangents, not samples");
    exportCommand
        ->add_option("--fps", fps, "Frames per second: the glTF's seconds (default 24); csv: adds a seconds column")
        ->type_name("F")
        ->check(FloatNumber());
    exportCommand->add_option("--step", step, "csv: frames between samples (default 1)")
        ->type_name("S")
        ->check(FloatNumber());
    exportCommand->add_option("-o,--output", output, "File to write (- for standard output)")
        ->required()
        ->type_name("FILE");

    // `input`, `output` and `fps` are the same fields that `export` fills; the other import
    // options have fields of their own.
    importCommand =
        app.add_subcommand("import", "Read keys from a key CSV or a glTF scalar animation into a curve file");
    importCommand->add_option("INPUT", input, "Key CSV, .gltf or .glb file (- for standard input)")
        ->required()
        ->type_name("FILE");
    importCommand->add_option("-o,--output", output, "Curve file to write (- for standard output)")
        ->required()
        ->type_name("FILE");
    importCommand->add_option("--fps", fps, "glTF: frames per second (default: the asset's recorded rate, else 24)")
        ->type_name("F")
        ->check(FloatNumber());
    importCommand->add_option("--animation", animation, "glTF: the animation to read (default 0)")
        ->type_name("N")
        ->check(IndexNumber());
    importCommand->add_option("--channel", channel, "glTF: the animation's channel to read (default 0)")
        ->type_name("N")
        ->check(IndexNumber());
    importCommand
        ->add_option("--resample", resample,
                     "glTF: bake a CUBICSPLINE sampler into linear keys every STEP frames and at its keys")
        ->type_name("STEP")
        ->check(FloatNumber());
}

bool InterchangeCommands::Chosen() const { return exportCommand->parsed() || importCommand->parsed(); }

int InterchangeCommands::Run(const ModuleRegistry& modules, ToolHost& host) const {
    // Whatever is not a parsed export runs as an import, so call this only after `Chosen()` has
    // answered true.
    return exportCommand->parsed() ? Export(modules, host) : Import(modules, host);
}

int InterchangeCommands::Export(const ModuleRegistry& modules, ToolHost& host) const {
    const std::string chosen = ChosenFormat(format, output);
    const bool csv = chosen == "csv";
    const bool gltf = chosen == "gltf" || chosen == "glb";
    // Options that do not fit the format are refused rather than ignored, and before the source is
    // loaded or the output touched.
    if (keys && !csv) throw InputError("--keys belongs to --format csv");
    if (step && (!csv || keys)) throw InputError("--step belongs to --format csv without --keys");
    if (fps && !(gltf || (csv && !keys))) throw InputError("--fps belongs to --format gltf, glb and sampled csv");
    // Written as a negated test so that NaN, for which every comparison is false, is refused along
    // with zero, negative and infinite rates.
    if (fps && !(*fps > 0.0 && std::isfinite(*fps))) throw InputError("--fps must be a positive number");

    const ExportEnvelope source = LoadExportSource(input, record, modules, host);
    // This reference is reached through `source`, which therefore has to stay in scope until the
    // writing is done.
    Kel_EnvelopeChannel& envelope = *source.envelope;
    if (csv && !keys) {
        // `fps` is passed on still optional, because its absence means that no seconds column is
        // wanted; only the step gets a default here.
        WriteWhole(output, [&](std::ostream& out) { WriteSampledCsv(envelope, step.value_or(1.0), fps, out); });
        return kExitOk;
    }
    // From here on the formats work from the stored keys; only sampled CSV evaluates the envelope
    // itself.
    const std::vector<KeyRecord> records = ReadKeys(envelope);
    if (csv) {
        WriteWhole(output, [&](std::ostream& out) { WriteKeysCsv(records, out); });
    } else if (chosen == "bezier") {
        WriteWhole(output, [&](std::ostream& out) { WriteBezier(records, out); });
    } else {
        const GltfAnimation animated =
            BuildGltfAnimation(records, envelope.GetInsertType(), fps.value_or(kDefaultFps), source.name);
        if (chosen == "glb") {
            // The whole asset is made before `WriteOutput` is called, so a failure in making it
            // leaves the output untouched and `WriteWhole` is not needed.
            const std::vector<uint8_t> bytes = GlbBytes(animated.asset, animated.buffer);
            WriteOutput(output, [&](std::ostream& out) {
                out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            });
        } else {
            const std::string text = GltfText(animated.asset, animated.buffer);
            WriteOutput(output, [&](std::ostream& out) { out << text; });
        }
    }
    return kExitOk;
}

int InterchangeCommands::Import(const ModuleRegistry& modules, ToolHost& host) const {
    std::string bytes = ReadInput(input, "file to import");
    const std::string source = input == "-" ? "<stdin>" : input;
    Curve curve;
    if (IsGltf(bytes)) {
        GltfImportOptions options;
        options.animation = animation.value_or(0);
        options.channel = channel.value_or(0);
        options.fps = fps;
        options.resampleStep = resample;
        // `ImportGltf` gets the rate only after this check; an empty `fps` passes and leaves the
        // choice of rate to the importer.
        if (fps && !(*fps > 0.0 && std::isfinite(*fps))) throw InputError("--fps must be a positive number");
        try {
            // The bytes are moved in and not used again on this path. The folder lets the importer
            // find buffer files named relative to the asset; for standard input there is none.
            curve = ImportGltf(std::move(bytes), source, FolderOf(input), options);
        } catch (const nlohmann::json::exception&) {
            // The reader checks each member's kind before it reads it; this is the last guard.
            throw InputError(source + ": the asset's JSON is not laid out as glTF lays it out");
        }
    } else {
        // A key CSV has no use for these options, so giving one is an error and not silently
        // without effect.
        if (fps || animation || channel || resample) {
            throw InputError("--fps, --animation, --channel and --resample belong to glTF input; " + source +
                             " is read as a key CSV");
        }
        curve = ParseKeysCsv(bytes, source);
        // Swapping with an empty string gives the memory back at once, whereas `clear()` may keep
        // the capacity.
        std::string().swap(bytes);
    }
    RefuseBeyondCurveFile(curve.keys.size(), source);
    // The warning goes to standard error and does not stop the import, so it cannot mix with a
    // curve written to standard output.
    if (const std::string warning = ValueSpanWarning(curve.keys, source); !warning.empty()) {
        std::cerr << Printable(warning) << "\n";
    }
    // Through the module, so that the curve written is the one an envelope holds.
    EnvelopePtr envelope = modules.CreateEnvelope();
    BuildEnvelope(curve, *envelope, host.Timers());
    // The envelope now holds the keys, so the parsed copy is dropped before the text is built.
    curve = Curve();
    const std::string text = FormatCurve(ReadEnvelope(*envelope, host.Timers()));
    // The exact check that the earlier estimate by key count cannot replace: long numbers make
    // lines longer than the shortest one.
    if (text.size() > kMaxCurveFileSize) {
        throw InputError(source + ": the imported curve takes " + std::to_string(text.size()) +
                         " bytes, more than the " + SizeText(kMaxCurveFileSize) +
                         " a curve file may hold, so envhost could not read it back");
    }
    // Every refusal above comes before this call, so a rejected import leaves an existing output
    // file as it was.
    WriteOutput(output, [&](std::ostream& out) { out << text; });
    return kExitOk;
}

}  // namespace envhost
