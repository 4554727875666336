#include "curvelib/interchange/GltfFormat.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "curvelib/ToolError.h"
#include "curvelib/interchange/EnvelopeKeys.h"
#include "curvelib/interchange/GltfAsset.h"
#include "curvelib/interchange/GltfExport.h"
#include "curvelib/interchange/GltfImport.h"
#include "curvelib/interchange/InterchangeFiles.h"

namespace envhost {
namespace {

// The fewest bytes an asset of `keys` keys can take: its buffer holds the triangle's 72 bytes
// and at least a time and a value a key (in base64 in a .gltf), and its sampler records each key
// in 21 bytes, in base64. Counted before the asset is made, so that one far too large for import
// costs no memory.
uint64_t LeastAssetSize(uint64_t keys, bool binary) {
    const uint64_t buffer = 72 + 8 * keys;
    return (binary ? buffer : (buffer + 2) / 3 * 4) + (21 * keys + 2) / 3 * 4;
}

}  // namespace

void GltfFormat::CheckExportOptions(const FormatOptions& options) const {
    if (options.keys) RefuseExportOption(ExportOption::kKeys);
    if (options.step) RefuseExportOption(ExportOption::kStep);
}

ExportWriter GltfFormat::Export(Kel_EnvelopeChannel& envelope, const std::string& name,
                                const FormatOptions& options) const {
    const bool binary = container == Container::kBinary;
    const std::vector<KeyRecord> keys = ReadKeys(envelope);
    RequireImportable(LeastAssetSize(keys.size(), binary), true, keys.size());
    const GltfAnimation animated =
        BuildGltfAnimation(keys, envelope.GetInsertType(), options.fps.value_or(kDefaultFps), name);
    if (binary) {
        std::vector<uint8_t> bytes = GlbBytes(animated.asset, animated.buffer);
        RequireImportable(bytes.size(), false, keys.size());
        return [bytes = std::move(bytes)](std::ostream& out) {
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        };
    }
    std::string text = GltfText(animated.asset, animated.buffer);
    RequireImportable(text.size(), false, keys.size());
    return [text = std::move(text)](std::ostream& out) { out << text; };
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
