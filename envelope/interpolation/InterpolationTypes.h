// The interpolation type codes that keys carry, as the module numbers them, and their names
// as files and tools spell them. Header-only and constexpr: it adds no symbol to the module.
#pragma once

#include <cstdint>
#include <string_view>

// Interpolation type codes; codes of kTypeCount and above name no interpolator.
inline constexpr unsigned char kTypeConstant = 0;
inline constexpr unsigned char kTypeLinear = 1;
inline constexpr unsigned char kTypeHermite = 2;
inline constexpr unsigned char kTypeCount = 3;

namespace interpolation_types {

// "constant", "linear" or "hermite"; empty for a code that names no interpolator.
constexpr std::string_view NameOf(uint8_t type) {
    switch (type) {
        case kTypeConstant: return "constant";
        case kTypeLinear: return "linear";
        case kTypeHermite: return "hermite";
        default: return {};
    }
}

// The code of a name as NameOf spells it (case matters); kTypeCount for any other text.
constexpr uint8_t CodeOf(std::string_view name) {
    for (uint8_t type = 0; type < kTypeCount; ++type) {
        if (NameOf(type) == name) return type;
    }
    return kTypeCount;
}

}  // namespace interpolation_types
