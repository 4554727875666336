// A glTF asset to import: its JSON (GltfJson.h) and its buffers, whose bytes are read only
// where an accessor asks for them. A buffer's bytes come from a base64 data URI, the binary
// chunk of a .glb, or a file in the asset's folder or below it, named by a relative URI.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "curvelib/interchange/GltfJson.h"

namespace envhost {

class GltfInput {
public:
    // Parses a .gltf or .glb asset (told apart by the binary container's magic); `folder` is
    // the asset's folder (empty for the current one, else ending in a slash), nothing for an
    // asset read from standard input, which can name no file. Throws InputError naming `source`
    // for a container or JSON it cannot read, an asset that is not glTF 2.0, and one that
    // requires an extension.
    GltfInput(std::string bytes, std::string source, std::optional<std::string> folder);

    const nlohmann::json& Json() const { return document.json; }
    const std::string& Source() const { return source; }

    // The byteLength of buffer `index`. Throws InputError when there is no such buffer or its
    // byteLength is not a whole number.
    uint64_t BufferLength(size_t index) const;
    // Gives `size` bytes of buffer `index` from `offset`, which lie within its byteLength, to
    // `take` in pieces, in order: at once where the asset holds them (a .glb's binary chunk),
    // else as they are decoded from a data URI or read from the buffer file, each piece but the
    // last a whole number of `unit`s, so that no copy of them all is made. Throws InputError for a URI
    // that names nothing envhost reads and for bytes it cannot read.
    using Pieces = std::function<void(const uint8_t* data, size_t size)>;
    void ReadBuffer(size_t index, uint64_t offset, uint64_t size, size_t unit, const Pieces& take) const;

private:
    void ReadContainer();
    void CheckVersion() const;
    const nlohmann::json& Buffer(size_t index) const;
    void ReadDataUri(const std::string& uri, const std::string& where, uint64_t length, uint64_t offset, uint64_t size,
                     size_t unit, const Pieces& take) const;
    void ReadFile(const std::string& uri, const std::string& where, uint64_t length, uint64_t offset, uint64_t size,
                  size_t unit, const Pieces& take) const;

    std::string bytes;  // a .glb's, for its binary chunk; empty for a .gltf once parsed
    std::string source;
    std::optional<std::string> folder;
    GltfDocument document;
    const nlohmann::json& json = document.json;
    bool binary = false;
    size_t binaryOffset = 0;
    size_t binarySize = 0;
    bool hasBinaryChunk = false;
};

// A relative URI's path after its %XX escapes are decoded, when it names a file in the
// asset's folder or below it: nothing for a URI with a scheme, an absolute path (before or
// after decoding, a drive letter or a backslash included), a path that climbs out with "..",
// one that holds a zero byte, and one with a '%' not followed by two hex digits.
std::optional<std::string> RelativeBufferPath(const std::string& uri);

}  // namespace envhost
