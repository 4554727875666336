#include "curvelib/Curve.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "curvelib/FloatText.h"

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

std::string ValueSpanWarning(const std::vector<CurveKey>& keys, const std::string& source) {
    size_t count = 0;
    size_t first = 0;
    for (size_t k = 0; k + 1 < keys.size(); ++k) {
        const double span = std::fabs(static_cast<double>(keys[k + 1].value) - keys[k].value);
        if (span <= std::numeric_limits<float>::max()) continue;
        if (count++ == 0) first = k;
    }
    if (count == 0) return {};
    std::string message = "envhost: warning: " + source + ": the keys at frames " + FormatFloat(keys[first].frame) +
                          " and " + FormatFloat(keys[first + 1].frame) +
                          " differ in value by more than the largest float (3.4028235e+38)";
    if (count > 1) message += " (and " + std::to_string(count - 1) + " more neighbouring keys)";
    return message + ": the curve between them evaluates to inf or nan";
}

}  // namespace envhost
