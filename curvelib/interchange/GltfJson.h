// The JSON of a glTF asset as `import` reads it: only the members that an animation's samples
// are reached through are kept, and the document they make is held to a memory budget, so
// that a hostile asset (millions of empty arrays, say) is refused instead of taking many times
// its size in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace envhost {

// The top-level members kept: the version, the extensions the asset requires, and the path
// from an animation to its bytes.
bool IsKeptGltfMember(std::string_view name);

// Parses the text, keeping the members above of its top-level object. Throws InputError naming
// `source`: with the line and column for text that does not parse, for a zero byte, for text
// that is no object, and when the kept document would take more than `budget` bytes.
nlohmann::json ParseGltfJson(std::string_view text, const std::string& source, size_t budget);

}  // namespace envhost
