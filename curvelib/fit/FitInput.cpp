/*
 * Works out what kind of input it was given from the first bytes, the path's ending and the
 * options, then reduces it to parallel lists of frames and values. A table of samples is streamed
 * and its rows are taken directly. Everything else is read whole, parsed into a curve, built as a
 * module envelope and evaluated at chosen frames. Options that do not fit the detected kind are
 * refused before that kind is parsed.
 */
#include "curvelib/fit/FitInput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <vector>

#include "curvelib/CurveEnvelope.h"
#include "curvelib/CurveFile.h"
#include "curvelib/FloatText.h"
#include "curvelib/InputFile.h"
#include "curvelib/ProjectCommands.h"
#include "curvelib/ProjectInput.h"
#include "curvelib/ToolError.h"
#include "curvelib/interchange/EnvelopeKeys.h"
#include "curvelib/interchange/GltfImport.h"
#include "curvelib/interchange/InterchangeFiles.h"
#include "curvelib/interchange/KeysCsv.h"

namespace envhost {

namespace {

bool EndsWith(const std::string& text, const char* end) {
    const size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// Skips a UTF-8 byte order mark, then blank lines and leading spaces, so a header is found even
// when it is not at the very start. The result lacks the '\n' but keeps a '\r' before it, which is
// why callers compare only its beginning.
std::string_view FirstLine(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return {};
    text.remove_prefix(start);
    return text.substr(0, text.find('\n'));
}

// Looks at the first character that is not white space and nothing more; whether the JSON is well
// formed is left to the parser.
bool IsJson(std::string_view text) {
    const std::string_view line = FirstLine(text);
    return !line.empty() && (line.front() == '{' || line.front() == '[');
}

// Record N given, or else the project's only envelope.
size_t RecordOf(const ProjectFile& project, const std::optional<size_t>& record, const std::string& source,
                const ModuleRegistry& modules) {
    // A given record is returned as it is, without a check here that it exists or holds an
    // envelope.
    if (record) return *record;
    std::vector<size_t> envelopes;
    for (size_t i = 0; i < project.Records().size(); ++i) {
        if (project.Records()[i].typeGuid == modules.EnvelopeModule().record.typeGuid) envelopes.push_back(i);
    }
    // With none or several there is no obvious choice, so the error states the count and names the
    // option that settles it.
    if (envelopes.size() == 1) return envelopes.front();
    throw InputError("'" + source + "' holds " + std::to_string(envelopes.size()) + " envelopes",
                     "choose one with --record N");
}

// The frames to sample a curve at: its keys' and, with a step, every step frames between.
std::vector<float> SampleFrames(const Curve& curve, std::optional<double> step) {
    std::vector<float> frames;
    for (const CurveKey& key : curve.keys) frames.push_back(key.frame);
    // Fewer than two keys span no range to step through, and returning here also keeps front() and
    // back() off an empty list.
    if (!step || curve.keys.size() < 2) return frames;
    if (!(*step > 0.0 && std::isfinite(*step))) throw InputError("--step must be a positive number");
    const double first = curve.keys.front().frame, last = curve.keys.back().frame;
    // The steps that fit in the span, plus one for its start. Keys from 0 to 10 with step 4 give
    // floor(2.5) + 1 = 3, the frames 0, 4 and 8; frame 10 is already there as a key.
    const double count = std::floor((last - first) / *step) + 1.0;
    // Compared in double before the cast to size_t, since a tiny step can give a count that no
    // integer holds. Key frames are counted before duplicates go, so the limit errs on the strict
    // side.
    if (!(count + static_cast<double>(frames.size()) <= static_cast<double>(kMaxFitSamples))) {
        throw InputError("--step " + FormatFloat(static_cast<float>(*step)) + " makes more than " +
                         std::to_string(kMaxFitSamples) + " samples of this curve");
    }
    for (size_t k = 0; k < static_cast<size_t>(count); ++k) {
        // Each frame is computed from the first one instead of adding the step repeatedly, so
        // rounding errors do not build up over a long curve.
        frames.push_back(static_cast<float>(first + static_cast<double>(k) * *step));
    }
    // The fit demands strictly ascending frames. Steps were appended after the keys, and a step
    // that lands on a key repeats it, as the first always does; unique removes only neighbours, so
    // the sort must come before it.
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

void SampleCurve(const Curve& curve, std::optional<double> step, const ModuleRegistry& modules, ToolHost& host,
                 FitInput& input) {
    // The values come from the module's own evaluation of the built envelope, so the fit is
    // measured against what the module plays rather than a formula kept here.
    const EnvelopePtr envelope = modules.CreateEnvelope();
    BuildEnvelope(curve, *envelope, host.Timers());
    input.frames = SampleFrames(curve, step);
    input.values.reserve(input.frames.size());
    for (float frame : input.frames) input.values.push_back(envelope->CalculateFloat(frame));
}

constexpr const char* kGltfOptions = "--animation, --channel and --fps belong to glTF input";
constexpr const char* kWhat = "file to fit";
constexpr size_t kHeadSize = size_t{1} << 16;
constexpr size_t kChunkSize = size_t{1} << 20;

// An input that is not a table of samples, read whole, up to kMaxImportSize.
std::string ReadWhole(InputFile& file) {
    const auto refuse = [&](const std::string& reason) { throw InputError(file.Refusal(kWhat, reason)); };
    // Refuses early when the size is known to be too large, before anything is reserved or read.
    if (file.KnownSize() > kMaxImportSize) refuse(kToolWording.holdsTooMuch(file.KnownSize(), kMaxImportSize, kWhat));
    std::string bytes;
    if (file.KnownSize() > 0) bytes.reserve(static_cast<size_t>(file.KnownSize()));
    std::vector<char> chunk(kChunkSize);
    for (size_t got; (got = file.Read(chunk.data(), chunk.size())) > 0;) {
        // Tested on every chunk as well, because the size may not be known in advance or the input
        // may run longer than it; checking before the append keeps the string within the limit.
        if (bytes.size() + got > kMaxImportSize) refuse(kToolWording.goesOn(kMaxImportSize, kWhat));
        bytes.append(chunk.data(), got);
    }
    return bytes;
}

// A table's samples, read a chunk at a time: only the samples are held, not the text.
SampleTable ReadTable(InputFile& file, const std::string& source, const SampleColumns& columns) {
    SampleCsvReader reader(source, columns, kMaxFitSamples);
    std::vector<char> chunk(kChunkSize);
    // A row may be split across two chunks, so the reader must carry its state from one Add to the
    // next, and Finish comes only after the last chunk.
    for (size_t got; (got = file.Read(chunk.data(), chunk.size())) > 0;) reader.Add({chunk.data(), got});
    return reader.Finish();
}

// Refuses an option given for an input of another kind.
void Refuse(bool given, const char* rule, const std::string& source, const char* kind) {
    if (given) throw InputError(std::string(rule) + "; " + source + " is read as " + kind);
}

}  // namespace

FitInput ReadFitInput(const std::string& path, const FitInputOptions& options, const ModuleRegistry& modules,
                      ToolHost& host) {
    InputFile reader(path, {kWhat, kMaxTableSize});
    // The reads further down still need these bytes from the beginning, so this must look ahead
    // without consuming them.
    const std::string head = reader.Peek(kHeadSize);
    const std::string source = InputName(path);
    // Tests whether the options were given, not their values: an explicit animation 0 counts.
    const bool gltfOptions = options.animation || options.channel || options.fps;
    const bool project = ProjectFile::StartsAsProjectFile(reinterpret_cast<const uint8_t*>(head.data()), head.size());
    const bool text = !project && !IsJson(head) && head.rfind("glTF", 0) != 0;
    // Takes the streaming path only when nothing points to another kind. Text with a glTF option
    // or a record falls through to the checks below, which refuse the option with a message that
    // fits.
    if (text && !gltfOptions && !options.record && FirstLine(head).rfind("frame,value,type", 0) != 0) {
        Refuse(options.step.has_value(), "--step belongs to curves and glTF", source, "a table of samples");
        SampleTable samples = ReadTable(reader, source, options.columns);
        FitInput input;
        input.frames = std::move(samples.frames);
        input.values = std::move(samples.values);
        input.kind = "sample table";
        return input;
    }
    std::string bytes = ReadWhole(reader);
    FitInput input;
    if (project) {
        Refuse(gltfOptions, kGltfOptions, source, "a project file");
        ProjectFile file = ParseProjectBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), source);
        const size_t record = RecordOf(file, options.record, source, modules);
        const std::vector<Curve> curves = ProjectCurves(file, source, record, modules, host, std::cerr);
        // The list is read with at(), so an empty one throws instead of being read out of bounds.
        SampleCurve(curves.at(0), options.step, modules, host, input);
        input.kind = "project file's record " + std::to_string(record);
        return input;
    }
    Refuse(options.record.has_value(), "--record belongs to a project file", source, "something else");
    // The binary signature is enough by itself, while JSON also needs the file name or a glTF
    // option to tell it from a curve file. A JSON animation from standard input therefore has to
    // come with such an option. The endings are matched case-sensitively.
    const bool gltf = bytes.rfind("glTF", 0) == 0 ||
                      (IsJson(bytes) && (EndsWith(path, ".gltf") || EndsWith(path, ".glb") || gltfOptions));
    if (gltf) {
        GltfImportOptions gltfOptionsGiven;
        gltfOptionsGiven.animation = options.animation.value_or(0);
        gltfOptionsGiven.channel = options.channel.value_or(0);
        gltfOptionsGiven.fps = options.fps;
        // The step serves twice: here for the import's resampling, and below for choosing the
        // frames at which the imported curve is evaluated.
        gltfOptionsGiven.resampleStep = options.step;
        gltfOptionsGiven.moduleKeys = ModuleKeys(modules, host.Timers());
        SampleCurve(ImportGltf(std::move(bytes), source, AssetFolderOf(path), gltfOptionsGiven), options.step, modules,
                    host, input);
        input.kind = "glTF animation";
        return input;
    }
    // A table of samples comes this far only with a glTF option, which is refused for it.
    const bool json = IsJson(bytes);
    // Repeats the header test that kept this input off the streaming path, now on the whole text,
    // to pick the parser and the wording of a refusal.
    const bool keyCsv = !json && FirstLine(bytes).rfind("frame,value,type", 0) == 0;
    Refuse(gltfOptions, kGltfOptions, source, json ? "a curve file" : keyCsv ? "a key CSV" : "a table of samples");
    SampleCurve(json ? ParseCurve(bytes, source) : ParseKeysCsv(bytes, source), options.step, modules, host, input);
    input.kind = json ? "curve file" : "key CSV";
    return input;
}

}  // namespace envhost
