#include "curvelib/interchange/GltfAsset.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "curvelib/CurveFile.h"
#include "curvelib/ToolError.h"
#include "curvelib/interchange/Base64.h"
#include "curvelib/interchange/InterchangeFiles.h"

namespace envhost {
namespace {

constexpr uint32_t kGlbMagic = 0x46546C67;  // "glTF"
constexpr uint32_t kGlbVersion = 2;
constexpr uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
constexpr uint32_t kBinChunk = 0x004E4942;   // "BIN\0"
constexpr size_t kGlbHeaderSize = 12;
constexpr size_t kChunkHeaderSize = 8;
constexpr std::string_view kDataUriPrefix = "data:application/octet-stream;base64,";

void PutWord(std::vector<uint8_t>& out, uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(word >> shift));
}

uint32_t WordAt(const std::string& bytes, size_t offset) {
    uint32_t word = 0;
    for (size_t i = 0; i < 4; ++i)
        word |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    return word;
}

// A relative URI's path with its %XX escapes decoded, or nothing for one that has a scheme,
// is absolute or climbs out of the asset's folder.
std::optional<std::string> RelativePath(const std::string& uri) {
    if (uri.empty() || uri.find(':') != std::string::npos || uri.front() == '/') return std::nullopt;
    std::string path;
    for (size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size() && std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
            path += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += uri[i];
        }
    }
    if (path.find('\0') != std::string::npos || path == ".." || path.rfind("../", 0) == 0 ||
        path.find("/../") != std::string::npos) {
        return std::nullopt;
    }
    return path;
}

nlohmann::json ParseJson(std::string_view text, const std::string& source) {
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& error) {
        // error.byte counts the bytes read, the offending one included.
        const TextPosition at = PositionOf(std::string(text), error.byte > 0 ? error.byte - 1 : 0);
        throw InputError(source + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) +
                         ": the asset's JSON does not parse");
    } catch (const nlohmann::json::exception&) {
        throw InputError(source + ": the asset's JSON holds a number beyond the range of a double");
    }
    if (!json.is_object()) throw InputError(source + ": the asset's JSON is not an object");
    return json;
}

}  // namespace

std::string GltfText(nlohmann::ordered_json asset, const std::vector<uint8_t>& buffer) {
    asset["buffers"] = nlohmann::ordered_json::array(
        {{{"byteLength", buffer.size()}, {"uri", std::string(kDataUriPrefix) + Base64Encode(buffer)}}});
    return asset.dump(2) + "\n";
}

std::vector<uint8_t> GlbBytes(nlohmann::ordered_json asset, const std::vector<uint8_t>& buffer) {
    asset["buffers"] = nlohmann::ordered_json::array({{{"byteLength", buffer.size()}}});
    std::string json = asset.dump();
    json.append((4 - json.size() % 4) % 4, ' ');
    const size_t binary = (buffer.size() + 3) / 4 * 4;
    std::vector<uint8_t> out;
    out.reserve(kGlbHeaderSize + 2 * kChunkHeaderSize + json.size() + binary);
    PutWord(out, kGlbMagic);
    PutWord(out, kGlbVersion);
    PutWord(out, static_cast<uint32_t>(kGlbHeaderSize + 2 * kChunkHeaderSize + json.size() + binary));
    PutWord(out, static_cast<uint32_t>(json.size()));
    PutWord(out, kJsonChunk);
    out.insert(out.end(), json.begin(), json.end());
    PutWord(out, static_cast<uint32_t>(binary));
    PutWord(out, kBinChunk);
    out.insert(out.end(), buffer.begin(), buffer.end());
    out.resize(out.size() + binary - buffer.size(), 0);
    return out;
}

GltfContents ParseGltf(const std::string& bytes, const std::string& source, const std::string& folder) {
    GltfContents contents;
    std::optional<std::vector<uint8_t>> binaryChunk;
    if (bytes.size() >= 4 && WordAt(bytes, 0) == kGlbMagic) {
        if (bytes.size() < kGlbHeaderSize + kChunkHeaderSize || WordAt(bytes, 4) != kGlbVersion) {
            throw InputError(source + ": not a glTF 2.0 binary container");
        }
        const size_t length = std::min<size_t>(WordAt(bytes, 8), bytes.size());
        size_t at = kGlbHeaderSize;
        bool first = true;
        while (at + kChunkHeaderSize <= length) {
            const size_t size = WordAt(bytes, at);
            const uint32_t type = WordAt(bytes, at + 4);
            at += kChunkHeaderSize;
            if (size > length - at) throw InputError(source + ": a chunk of the binary container overruns the file");
            if (first) {
                if (type != kJsonChunk) throw InputError(source + ": the binary container does not start with JSON");
                contents.json = ParseJson(std::string_view(bytes).substr(at, size), source);
            } else if (type == kBinChunk && !binaryChunk) {
                binaryChunk.emplace(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
            }
            first = false;
            at += size;
        }
        if (first) throw InputError(source + ": the binary container holds no JSON chunk");
    } else {
        contents.json = ParseJson(bytes, source);
    }

    const auto buffers = contents.json.find("buffers");
    if (buffers == contents.json.end()) return contents;
    if (!buffers->is_array()) throw InputError(source + ": \"buffers\" is not an array");
    for (size_t i = 0; i < buffers->size(); ++i) {
        const nlohmann::json& buffer = (*buffers)[i];
        const std::string where = source + ": buffer " + std::to_string(i) + ": ";
        const auto length = buffer.find("byteLength");
        if (!buffer.is_object() || length == buffer.end() || !length->is_number_unsigned()) {
            throw InputError(where + "no byteLength");
        }
        std::vector<uint8_t> data;
        const auto uri = buffer.find("uri");
        if (uri == buffer.end()) {
            if (i != 0 || !binaryChunk) throw InputError(where + "no URI, and no binary chunk to stand for it");
            data = *binaryChunk;
        } else if (!uri->is_string()) {
            throw InputError(where + "the URI is not a string");
        } else if (const std::string text = uri->get<std::string>(); text.rfind("data:", 0) == 0) {
            constexpr std::string_view kBase64 = ";base64";
            const size_t comma = text.find(',');
            if (comma == std::string::npos || comma < kBase64.size() ||
                std::string_view(text).substr(comma - kBase64.size(), kBase64.size()) != kBase64) {
                throw InputError(where + "a data URI that is not base64");
            }
            std::optional<std::vector<uint8_t>> decoded = Base64Decode(std::string_view(text).substr(comma + 1));
            if (!decoded) throw InputError(where + "the data URI is not valid base64");
            data = std::move(*decoded);
        } else {
            const std::optional<std::string> path = RelativePath(text);
            if (!path) throw InputError(where + "the URI names no file beside the asset");
            const std::string file = ReadInput(folder + *path, "buffer file");
            data.assign(file.begin(), file.end());
        }
        if (data.size() < length->get<uint64_t>()) {
            throw InputError(where + "holds " + std::to_string(data.size()) + " bytes, fewer than its byteLength " +
                             std::to_string(length->get<uint64_t>()));
        }
        data.resize(static_cast<size_t>(length->get<uint64_t>()));
        contents.buffers.push_back(std::move(data));
    }
    return contents;
}

}  // namespace envhost
