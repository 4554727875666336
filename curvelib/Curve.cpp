#include "curvelib/Curve.h"

#include <string_view>

namespace envhost {

std::string TypeName(uint8_t type) {
    const std::string_view name = interpolation_types::NameOf(type);
    return name.empty() ? "type " + std::to_string(type) : std::string(name);
}

std::optional<uint8_t> TypeCode(const std::string& name) {
    const uint8_t type = interpolation_types::CodeOf(name);
    if (type == kTypeCount) return std::nullopt;
    return type;
}

}  // namespace envhost
