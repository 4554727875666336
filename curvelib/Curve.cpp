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

bool ValuesSpanBeyondFloat(float before, float after) {
    return !(std::fabs(static_cast<double>(after) - before) <= std::numeric_limits<float>::max());
}

std::string ValueSpanWarning(const std::vector<CurveKey>& keys, const std::string& source) {
    return ValueSpanWarning(
        keys.size(), [&keys](size_t i) { return keys[i]; }, source);
}

std::string ValueSpanWarning(size_t count, const std::function<CurveKey(size_t)>& keyAt, const std::string& source) {
    size_t spans = 0;
    CurveKey first;
    CurveKey firstAfter;
    CurveKey before;
    for (size_t k = 0; k < count; ++k) {
        const CurveKey key = keyAt(k);
        if (k > 0 && ValuesSpanBeyondFloat(before.value, key.value) && spans++ == 0) {
            first = before;
            firstAfter = key;
        }
        before = key;
    }
    if (spans == 0) return {};
    std::string message = "envhost: warning: " + source + ": the keys at frames " + FormatFloat(first.frame) + " and " +
                          FormatFloat(firstAfter.frame) +
                          " differ in value by more than the largest float (3.4028235e+38)";
    if (spans > 1) message += " (and " + std::to_string(spans - 1) + " more neighbouring keys)";
    return message + ": the curve between them evaluates to inf or nan";
}

}  // namespace envhost
