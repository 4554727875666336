// A curve as the tool's files hold it: the insert type, the timer name and the keys in frame
// order. This is plain data; CurveFile reads and writes it, CurveEnvelope moves it into and
// out of an envelope.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "envelope/interpolation/InterpolationTypes.h"

namespace envhost {

// The interpolation type codes, by the module's own numbering (InterpolationTypes.h).
inline constexpr uint8_t kConstant = kTypeConstant;
inline constexpr uint8_t kLinear = kTypeLinear;
inline constexpr uint8_t kHermite = kTypeHermite;

struct CurveKey {
    float frame = 0.0f;
    float value = 0.0f;
    uint8_t type = kHermite;
    float tension = 0.0f;  // TCB components; used by Hermite keys only
    float bias = 0.0f;
    float continuity = 0.0f;
};

struct Curve {
    std::optional<std::string> name;   // the channel's name ("name" in a curve file)
    uint8_t insertType = kHermite;     // the type of keys added later (e.g. by SetFloat)
    std::optional<std::string> timer;  // the named timer the envelope reads its time from
    std::vector<CurveKey> keys;        // ascending frames
};

// "constant", "linear" or "hermite"; "type N" for a code that names no interpolator.
std::string TypeName(uint8_t type);
// The code of a type name, or nothing.
std::optional<uint8_t> TypeCode(const std::string& name);

// Whether two neighbouring keys' values lie farther apart than the largest float: the module's
// float arithmetic then gives inf or nan between them (a linear segment from -2e38 to 2e38 is
// inf at its middle), which the tool keeps but says.
bool ValuesSpanBeyondFloat(float before, float after);

// A warning, "envhost: warning: SOURCE: ...", when two neighbouring keys' values span beyond a
// float (ValuesSpanBeyondFloat). It names the first such pair by their frames and counts the
// rest; empty when there is none. The keys are `keys`, or the `count` that `keyAt` gives.
std::string ValueSpanWarning(const std::vector<CurveKey>& keys, const std::string& source);
std::string ValueSpanWarning(size_t count, const std::function<CurveKey(size_t)>& keyAt, const std::string& source);

// The warning of a TCB component outside -1 to 1 (IsUnusualTcb): "envhost: warning: WHERE: key
// K: "tension" V lies outside -1 to 1 ...", with the count of the others (`count` in all) after
// it. WHERE is the source, and the component's position where the input has one.
std::string UnusualTcbWarning(const std::string& where, size_t key, const char* member, float value, size_t count);
// The same for the first such component of the keys, named by its key's index; empty when none.
std::string UnusualTcbWarning(const std::vector<CurveKey>& keys, const std::string& source);

}  // namespace envhost
