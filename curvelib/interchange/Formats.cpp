/*
 * Holds the list of formats and picks one from it by name, file extension or content. The list's
 * order matters: lookups take the first match, and ImportFormat falls back to its front entry.
 * Export goes through ExportNamingSource, which puts the input's name on errors both while the
 * envelope is read and later while the output is written.
 */
#include "curvelib/interchange/Format.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "curvelib/ToolError.h"
#include "curvelib/interchange/BezierFormat.h"
#include "curvelib/interchange/CsvFormat.h"
#include "curvelib/interchange/GltfFormat.h"

namespace envhost {
namespace {

// The extension of the output's file name, lower case; empty without one.
// Format names and extensions are told apart in any letter case.
std::string LowerCase(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string ExtensionOf(const std::string& output) {
    // Searching for both characters finds whichever comes last: "out.GLB" gives "glb", while
    // "a.b/out" stops at the slash and gives nothing.
    const size_t dot = output.find_last_of("./");
    return LowerCase(dot == std::string::npos || output[dot] != '.' ? std::string() : output.substr(dot + 1));
}

// The format whose extension it is by default, or null.
const Format* NamedBy(const std::string& extension) {
    for (const Format* format : Formats()) {
        if (format->NamedBy(extension)) return format;
    }
    return nullptr;
}

}  // namespace

ExportWriter ExportNamingSource(const Format& format, Kel_EnvelopeChannel& envelope, const std::string& name,
                                const FormatOptions& options, const std::string& where) {
    // Export runs now, so its errors surface before any output is written. The returned writer
    // needs its own wrapper, and its own copy of `where`, because it runs after this call has
    // returned.
    ExportWriter writer = NamingInput(where, [&] { return format.Export(envelope, name, options); });
    return [writer = std::move(writer), where](std::ostream& out) { NamingInput(where, [&] { writer(out); }); };
}

const std::vector<const Format*>& Formats() {
    // Local statics are built on the first call and live until the program ends, so the pointers
    // and references handed out stay valid. CSV must stay first for ImportFormat.
    static const CsvFormat csv;
    static const GltfFormat gltf(GltfFormat::Container::kText);
    static const GltfFormat glb(GltfFormat::Container::kBinary);
    static const BezierFormat bezier;
    static const std::vector<const Format*> formats = {&csv, &gltf, &glb, &bezier};
    return formats;
}

const Format* FindFormat(const std::string& name) {
    for (const Format* format : Formats()) {
        // Only the given name is lowered, so a format's Name() must be lower case to be found.
        if (LowerCase(name) == format->Name()) return format;
    }
    return nullptr;
}

std::vector<std::string> FormatNames() {
    std::vector<std::string> names;
    for (const Format* format : Formats()) names.emplace_back(format->Name());
    return names;
}

const Format& ExportFormat(const std::string& given, const std::string& output) {
    const std::string extension = ExtensionOf(output);
    const Format* named = NamedBy(extension);
    if (given.empty()) {
        if (named == nullptr) {
            throw InputError("--format is needed: '" + output +
                             "' names no format by its extension (.csv, .gltf, .glb, or .json for bezier)");
        }
        return *named;
    }
    const Format* chosen = FindFormat(given);
    if (chosen == nullptr) throw InputError("--format " + given + " is no format");
    // A given format is accepted when the extension names no format ("out.txt"), names this one,
    // or Fits it. Bezier with "out.csv" is refused: the extension names CSV, and Bezier fits only
    // "json".
    if (named != nullptr && named != chosen && !chosen->Fits(extension)) {
        throw InputError("--format " + given + " does not write the ." + extension + " file '" + output +
                         "'; give the file the format's extension, or leave --format out");
    }
    return *chosen;
}

const Format& ImportFormat(const std::string& bytes, const std::string& name) {
    // Content comes before the name, so bytes that a format recognises are read as that format
    // whatever the file is called.
    for (const Format* format : Formats()) {
        if (format->Sniff(bytes)) return *format;
    }
    // A .gltf or .glb name means glTF, whose reader then says what is wrong with the bytes.
    const std::string extension = ExtensionOf(name);
    // Both extensions lead to the one entry named "gltf", and the dereference relies on the list
    // holding it.
    if (extension == "gltf" || extension == "glb") return *FindFormat("gltf");
    return *Formats().front();
}

void RefuseExportOption(ExportOption option) {
    switch (option) {
        case ExportOption::kKeys: throw InputError("--keys belongs to --format csv");
        case ExportOption::kStep: throw InputError("--step belongs to --format csv without --keys");
        // Leaving the switch for the throw below means that each path throws, as [[noreturn]]
        // demands, even for a value outside the enumeration.
        case ExportOption::kFps: break;
    }
    throw InputError("--fps belongs to --format gltf, glb and sampled csv");
}

void RequirePositiveRate(const std::optional<double>& fps) {
    // Negating "greater than zero" also catches NaN, for which every such comparison is false;
    // isfinite catches infinity.
    if (fps && !(*fps > 0.0 && std::isfinite(*fps))) throw InputError("--fps must be a positive number");
}

}  // namespace envhost
