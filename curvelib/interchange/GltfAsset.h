// What the glTF export and import share: the frame rate and the time shift that map frames to
// glTF's seconds, the names under which the asset records them, and the two containers that
// export writes: JSON with its buffer embedded as a data URI (.gltf), or binary (.glb).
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

// The binary container: its header, then chunks, each a size, a type and the bytes.
inline constexpr uint32_t kGlbMagic = 0x46546C67;  // "glTF"
inline constexpr uint32_t kGlbVersion = 2;
inline constexpr uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
inline constexpr uint32_t kBinChunk = 0x004E4942;   // "BIN\0"
inline constexpr size_t kGlbHeaderSize = 12;
inline constexpr size_t kChunkHeaderSize = 8;

// The asset's JSON with buffer 0 given the bytes as a data URI.
std::string GltfText(nlohmann::ordered_json asset, const std::vector<uint8_t>& buffer);
// The binary container: the JSON chunk, then the buffer as the binary chunk (buffer 0, which
// then has no URI).
std::vector<uint8_t> GlbBytes(nlohmann::ordered_json asset, const std::vector<uint8_t>& buffer);

}  // namespace envhost
