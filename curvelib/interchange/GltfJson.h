// The JSON of a glTF asset as `import` reads it: only the members that an animation's samples
// are reached through are kept, and the document they make is held to a memory budget, so
// that a hostile asset (millions of empty arrays, say) is refused instead of taking many times
// its size in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace envhost {

// The top-level members kept: the version, the extensions the asset requires, and the path
// from an animation to its bytes.
bool IsKeptGltfMember(std::string_view name);
// A curve file's top-level member, kept as null (its keys let go) so that an input that is a
// curve file can be told from a broken asset.
inline constexpr const char* kCurveKeysMember = "keys";

// Parses the `size` bytes of text, keeping the members above of its top-level object; the text
// is changed (its long strings are taken out as it is parsed) and is no longer of use after.
// Throws InputError naming `source`: with the line and column for text that does not parse,
// for a zero byte, for text that is no object, and when the kept document would take more than
// `budget` bytes. `path` is left with room for the document's deepest path, for
// DismantleGltfJson.
nlohmann::json ParseGltfJson(char* text, size_t size, const std::string& source, size_t budget,
                             std::vector<nlohmann::json*>& path);

// Empties the document from its last leaves up, so that destroying it allocates nothing: the
// library's destructor first moves a container's elements into a new vector, which fails when
// memory has run out and ends the program from a destructor. `path` is the vector that
// ParseGltfJson filled; it serves as this walk's stack without growing.
void DismantleGltfJson(nlohmann::json& document, std::vector<nlohmann::json*>& path) noexcept;

// A parsed document that is dismantled before it is destroyed.
struct GltfDocument {
    GltfDocument() = default;
    GltfDocument(const GltfDocument&) = delete;
    GltfDocument& operator=(const GltfDocument&) = delete;
    ~GltfDocument() { DismantleGltfJson(json, path); }

    nlohmann::json json;
    std::vector<nlohmann::json*> path;
};

}  // namespace envhost
