// The keys of an exported curve as envhost records them in its glTF asset, so that an asset
// it wrote imports back exactly: the same frames, values, types, TCB components and insert
// type, bit for bit. They go into the sampler's "extras", which other readers ignore, as
//
//   "extras": {"envhostKeys": {"insertType": "hermite", "layout": "...", "keys": "<base64>"}}
//
// where the base64 text holds, per key, the frame, the value, the type code, the tension, the
// bias and the continuity: five little-endian 32-bit floats and one byte, 21 bytes a key.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "curvelib/Curve.h"
#include "curvelib/interchange/EnvelopeKeys.h"

namespace envhost {

inline constexpr const char* kKeyRecordExtra = "envhostKeys";

// The record of the keys, for the sampler's extras.
nlohmann::ordered_json KeyRecordExtra(const std::vector<KeyRecord>& keys, uint8_t insertType);

// The curve the sampler's extras record, or nothing when they record none. Throws InputError
// naming `where` for a record that is malformed: a type code or insert type that names no
// interpolator, frames that are not finite and ascending, values or components not finite.
std::optional<Curve> RecordedCurve(const nlohmann::json& sampler, const std::string& where);

}  // namespace envhost
