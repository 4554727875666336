// Floats as text: the shortest decimal that reads back to the same float, and strict parsing
// of a float argument.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace envhost {

// The shortest decimal form that reads back to exactly this float ("0.1", "10", "1e+20");
// negative zero is "-0.0" so that a JSON reader keeps its sign; "nan", "inf" and "-inf" for
// the values that are not numbers.
std::string FormatFloat(float value);

// The float that the whole text spells (decimal or exponent form, "nan", "inf"), correctly
// rounded; nothing for any other text, including trailing characters.
std::optional<float> ParseFloat(std::string_view text);

// The float's bits as eight hex digits, for inspection of stored data.
std::string FloatBits(float value);

// The little-endian float that stored data holds at the offset; the caller checks the bounds.
float FloatAt(const std::vector<uint8_t>& data, size_t offset);

}  // namespace envhost
