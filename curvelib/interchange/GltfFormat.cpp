#include "curvelib/interchange/GltfFormat.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <utility>
#include <vector>

#include "curvelib/ToolError.h"
#include "curvelib/interchange/EnvelopeKeys.h"
#include "curvelib/interchange/GltfAsset.h"
#include "curvelib/interchange/GltfExport.h"
#include "curvelib/interchange/GltfImport.h"

namespace envhost {

void GltfFormat::CheckExportOptions(const FormatOptions& options) const {
    if (options.keys) RefuseExportOption(ExportOption::kKeys);
    if (options.step) RefuseExportOption(ExportOption::kStep);
}

ExportWriter GltfFormat::Export(Kel_EnvelopeChannel& envelope, const std::string& name,
                                const FormatOptions& options) const {
    const GltfAnimation animated =
        BuildGltfAnimation(ReadKeys(envelope), envelope.GetInsertType(), options.fps.value_or(kDefaultFps), name);
    if (container == Container::kBinary) {
        return [bytes = GlbBytes(animated.asset, animated.buffer)](std::ostream& out) {
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        };
    }
    return [text = GltfText(animated.asset, animated.buffer)](std::ostream& out) { out << text; };
}

bool GltfFormat::Sniff(const std::string& bytes) const {
    if (container == Container::kBinary) return bytes.rfind("glTF", 0) == 0;
    // The JSON reader skips a UTF-8 byte order mark, as the curve reader does.
    const size_t start = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    const size_t first = bytes.find_first_not_of(" \t\r\n", start);
    return first != std::string::npos && bytes[first] == '{';
}

Curve GltfFormat::Import(std::string bytes, const ImportSource& source, const FormatOptions& options) const {
    GltfImportOptions read;
    read.animation = options.animation.value_or(0);
    read.channel = options.channel.value_or(0);
    read.fps = options.fps;
    read.resampleStep = options.resample;
    read.moduleKeys = options.moduleKeys;
    read.curveFileBound = options.curveFileBound;
    RequirePositiveRate(options.fps);
    try {
        return ImportGltf(std::move(bytes), source.name, source.folder, read);
    } catch (const nlohmann::json::exception&) {
        // The reader checks each member's kind before it reads it; this is the last guard.
        throw InputError(source.name + ": the asset's JSON is not laid out as glTF lays it out");
    }
}

}  // namespace envhost
