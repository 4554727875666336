// The interchange formats behind one interface: each says which bytes are its own, imports
// them into a curve, exports an envelope, and refuses the options it does not take. CSV, glTF,
// GLB and Bezier implement it (Formats.cpp lists them); a new format is a class and a line
// there.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "curvelib/Curve.h"
#include "curvelib/ModuleRegistry.h"
#include "curvelib/interchange/EnvelopeKeys.h"

namespace envhost {

// The options of an export or an import, as given: an option not given is empty (or false).
struct FormatOptions {
    bool keys = false;                // csv: the keys with their TCB, not samples
    std::optional<double> fps;        // frames per second
    std::optional<double> step;       // csv: frames between samples
    std::optional<size_t> animation;  // glTF: the animation to read
    std::optional<size_t> channel;    // glTF: the animation's channel to read
    std::optional<double> resample;   // glTF: bake a CUBICSPLINE sampler every this many frames
    // glTF import: the keys as the module holds a curve (GltfImportOptions::moduleKeys).
    std::function<std::vector<KeyRecord>(const Curve&)> moduleKeys;
    // import: refuse keys too many for a curve file before storing them
    // (GltfImportOptions::curveFileBound, ParseKeysCsv).
    bool curveFileBound = false;
};

// Where imported bytes come from: their name in messages, and the folder of their files
// (nothing for standard input, which has none).
struct ImportSource {
    std::string name;
    std::optional<std::string> folder;
};

// What an export writes, once its envelope has been read: written when the output is open.
using ExportWriter = std::function<void(std::ostream&)>;

class Format {
public:
    virtual ~Format() = default;

    // The format's name, as --format gives it.
    virtual const char* Name() const = 0;
    // Whether a file of this extension (lower case, without the dot) is written in this format
    // by default, and whether it may hold this format at all.
    virtual bool NamedBy(const std::string& extension) const = 0;
    virtual bool Fits(const std::string& extension) const { return NamedBy(extension); }

    // Throws InputError for an option given that the export does not take, in the order
    // --keys, --step, --fps.
    virtual void CheckExportOptions(const FormatOptions& options) const = 0;
    // Reads what the export needs from the envelope, named `name` in the asset, and answers
    // the writer of the output. Throws InputError when the envelope cannot be exported so.
    virtual ExportWriter Export(Kel_EnvelopeChannel& envelope, const std::string& name,
                                const FormatOptions& options) const = 0;
    // Whether every writer Export answers writes without throwing (Export itself makes every
    // check), so that its output may go to standard output as it is made rather than whole.
    virtual bool WritersNeverFail() const { return false; }

    // Whether the bytes are this format's, for import; a format that imports nothing answers
    // false.
    virtual bool Sniff(const std::string& bytes) const = 0;
    // The curve of the bytes. Throws InputError for bytes that are not a curve of the format,
    // for an option the import does not take, and from a format that imports nothing.
    virtual Curve Import(std::string bytes, const ImportSource& source, const FormatOptions& options) const = 0;
};

// What `format` exports of the envelope, as Format::Export answers it, with every InputError
// of the export (from Export and from the writer) prefixed with `where`, the curve's input or
// output as messages name files ("ramp.json: the curve has no keys, ..."), as the errors of
// reading it are.
ExportWriter ExportNamingSource(const Format& format, Kel_EnvelopeChannel& envelope, const std::string& name,
                                const FormatOptions& options, const std::string& where);

// The formats, in the order --format lists them: csv, gltf, glb, bezier.
const std::vector<const Format*>& Formats();
// The format of the name, or null.
const Format* FindFormat(const std::string& name);
// The names of the formats, for the option's check.
std::vector<std::string> FormatNames();

// The format of an export: `given` (a name, or empty), else the one the output's extension
// names. Throws InputError when neither names one, and when the extension fits another.
const Format& ExportFormat(const std::string& given, const std::string& output);
// The format of imported bytes: the first that sniffs them as its own, else glTF for a file
// `name`d .gltf or .glb, else the key CSV.
const Format& ImportFormat(const std::string& bytes, const std::string& name);

// The export options that only some formats take, and the refusal of one given to another.
enum class ExportOption { kKeys, kStep, kFps };
[[noreturn]] void RefuseExportOption(ExportOption option);

// Throws InputError unless the rate (--fps) is absent or a positive finite number.
void RequirePositiveRate(const std::optional<double>& fps);

}  // namespace envhost
