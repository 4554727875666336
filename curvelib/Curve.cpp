#include "curvelib/Curve.h"

namespace envhost {

std::string TypeName(uint8_t type) {
    switch (type) {
        case kConstant: return "constant";
        case kLinear: return "linear";
        case kHermite: return "hermite";
        default: return "type " + std::to_string(type);
    }
}

std::optional<uint8_t> TypeCode(const std::string& name) {
    if (name == "constant") return kConstant;
    if (name == "linear") return kLinear;
    if (name == "hermite") return kHermite;
    return std::nullopt;
}

}  // namespace envhost
