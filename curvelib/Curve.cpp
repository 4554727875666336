/*
 * Translates interpolation type codes to and from their names, and words the warnings for curves
 * that are accepted but may evaluate badly. Both checks walk the keys once in order, keep the
 * first finding and count the rest, so a curve yields at most one message of each kind, and an
 * empty string when there is nothing to say. The span check on a vector passes through the
 * callback form, which remembers only the previous key and the first bad pair, so its keys need
 * not be stored anywhere.
 */
#include "curvelib/Curve.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "curvelib/FloatText.h"
#include "curvelib/TcbRange.h"

namespace envhost {

std::string TypeName(uint8_t type) {
    const std::string_view name = interpolation_types::NameOf(type);
    return name.empty() ? "type " + std::to_string(type) : std::string(name);
}

// CodeOf answers kTypeCount for a name it does not know; that becomes nullopt here, so the count
// is not taken for a type.
std::optional<uint8_t> TypeCode(const std::string& name) {
    const uint8_t type = interpolation_types::CodeOf(name);
    if (type == kTypeCount) return std::nullopt;
    return type;
}

bool ValuesSpanBeyondFloat(float before, float after) {
    // The subtraction runs in double, where -2e38 to 2e38 gives 4e38 instead of overflowing.
    // Negating <= rather than writing > makes a nan difference count as beyond too.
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
        // The && stops before spans++ unless the pair is too far apart, so the first such pair is
        // stored and later ones are only counted.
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

std::string UnusualTcbWarning(const std::string& where, size_t key, const char* member, float value, size_t count) {
    std::string message = "envhost: warning: " + where + ": key " + std::to_string(key) + ": \"" + member + "\" " +
                          FormatFloat(value) + " lies outside -1 to 1";
    if (count > 1) message += " (and " + std::to_string(count - 1) + " more TCB components)";
    return message + ": the module takes it, and the curve may overshoot far beyond its keys";
}

std::string UnusualTcbWarning(const std::vector<CurveKey>& keys, const std::string& source) {
    static const char* const kNames[] = {"tension", "bias", "continuity"};
    size_t count = 0;
    size_t firstKey = 0;
    size_t firstComponent = 0;
    float firstValue = 0.0f;
    for (size_t k = 0; k < keys.size(); ++k) {
        // The order matches kNames, so one index picks both the component and its name.
        const float components[] = {keys[k].tension, keys[k].bias, keys[k].continuity};
        for (size_t c = 0; c < 3; ++c) {
            // An ordinary component never reaches count++. The first unusual one falls through to
            // be recorded; with three in all, the message names one and adds "2 more".
            if (!IsUnusualTcb(components[c]) || count++ > 0) continue;
            firstKey = k;
            firstComponent = c;
            firstValue = components[c];
        }
    }
    if (count == 0) return {};
    return UnusualTcbWarning(source, firstKey, kNames[firstComponent], firstValue, count);
}

}  // namespace envhost
