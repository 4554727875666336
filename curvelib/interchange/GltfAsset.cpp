/*
 * Turns a finished asset and its buffer into the contents of a .gltf or .glb file. Both writers
 * work on their own copy of the JSON and set "buffers" there, so the caller's asset stays without
 * it.
 */
#include "curvelib/interchange/GltfAsset.h"

#include <string_view>

#include "curvelib/interchange/Base64.h"

namespace envhost {
namespace {

constexpr std::string_view kDataUriPrefix = "data:application/octet-stream;base64,";

// Low byte first whatever the host's byte order, so kGlbMagic comes out as the characters "glTF".
void PutWord(std::vector<uint8_t>& out, uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(word >> shift));
}

// Text that is not UTF-8 (a file or channel name in another encoding) is written with U+FFFD,
// so that the JSON stays valid.
constexpr auto kReplaceInvalidUtf8 = nlohmann::ordered_json::error_handler_t::replace;

}  // namespace

std::string GltfText(nlohmann::ordered_json asset, const std::vector<uint8_t>& buffer) {
    asset["buffers"] = nlohmann::ordered_json::array(
        {{{"byteLength", buffer.size()}, {"uri", std::string(kDataUriPrefix) + Base64Encode(buffer)}}});
    return asset.dump(2, ' ', false, kReplaceInvalidUtf8) + "\n";
}

std::vector<uint8_t> GlbBytes(nlohmann::ordered_json asset, const std::vector<uint8_t>& buffer) {
    // The length here is the unpadded one; only the chunk's size counts the padding.
    asset["buffers"] = nlohmann::ordered_json::array({{{"byteLength", buffer.size()}}});
    std::string json = asset.dump(-1, ' ', false, kReplaceInvalidUtf8);
    // Spaces keep the JSON valid while the next chunk starts on a 4-byte boundary: 13 bytes gain
    // 3, 16 gain none.
    json.append((4 - json.size() % 4) % 4, ' ');
    // Rounds up to a multiple of 4: 42 becomes 44.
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

}  // namespace envhost
