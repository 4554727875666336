// What the glTF export and import share: the frame rate and the time shift that map frames to
// glTF's seconds, the names under which the asset records them, and the two containers of a
// glTF asset: JSON with its buffer embedded as a data URI (.gltf), or binary (.glb).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace envhost {

// Frames per second when --fps is not given.
inline constexpr double kDefaultFps = 24.0;

// The asset's "extras" record how its seconds map to frames:
// seconds = (frame - frameAtTimeZero) / framesPerSecond.
inline constexpr const char* kFpsExtra = "framesPerSecond";
inline constexpr const char* kFrameAtZeroExtra = "frameAtTimeZero";

inline double SecondsOf(double frame, double frameAtZero, double fps) { return (frame - frameAtZero) / fps; }
inline double FrameOf(double seconds, double frameAtZero, double fps) { return seconds * fps + frameAtZero; }

// glTF codes.
inline constexpr int kComponentFloat = 5126;
inline constexpr int kArrayBufferTarget = 34962;
inline constexpr int kTrianglesMode = 4;

// The asset's JSON with buffer 0 given the bytes as a data URI.
std::string GltfText(nlohmann::ordered_json asset, const std::vector<uint8_t>& buffer);
// The binary container: the JSON chunk, then the buffer as the binary chunk (buffer 0, which
// then has no URI).
std::vector<uint8_t> GlbBytes(nlohmann::ordered_json asset, const std::vector<uint8_t>& buffer);

// A parsed asset and its buffers' bytes, in buffer order.
struct GltfContents {
    nlohmann::json json;
    std::vector<std::vector<uint8_t>> buffers;
};
// Parses a .gltf or .glb asset (told apart by the binary container's magic). A buffer comes
// from a base64 data URI, the binary chunk, or a file beside the asset, named by a relative
// URI, in `folder` (empty, or ending in a slash). Throws InputError naming `source` for anything it cannot read.
GltfContents ParseGltf(const std::string& bytes, const std::string& source, const std::string& folder);

}  // namespace envhost
