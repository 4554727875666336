/*
 * Turns a curve's keys into a fixed-size binary record inside a glTF sampler's extras and rebuilds
 * the curve from it. Writing appends each key's fields byte by byte and encodes the whole buffer
 * as base64. Reading decodes that text, checks that it divides into whole records, then unpacks
 * and validates one key at a time. Both directions share the record size and the field order, so a
 * change to either must be made on both sides.
 */
#include "curvelib/interchange/GltfKeyRecord.h"

#include <cmath>
#include <cstring>

#include "curvelib/ToolError.h"
#include "curvelib/interchange/Base64.h"

namespace envhost {
namespace {

// Four bytes for each of five floats plus one for the type: 5 * 4 + 1 = 21.
constexpr size_t kRecordSize = 21;
// Written for people who inspect the asset; RecordedCurve does not read it, so changing it does
// not change how keys are decoded.
constexpr const char* kLayout = "frame,value,type,tension,bias,continuity: f32,f32,u8,f32,f32,f32 little-endian";

// Shifting fixes the byte order whatever the host's: 1.0f has the bits 0x3F800000 and goes out as
// 00 00 80 3F.
void PutFloat(std::vector<uint8_t>& out, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(bits >> shift));
}

// Does no bounds check: the caller must ensure that offset + 3 lies inside the vector.
float FloatAt(const std::vector<uint8_t>& bytes, size_t offset) {
    const uint32_t bits = static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
                          static_cast<uint32_t>(bytes[offset + 2]) << 16 |
                          static_cast<uint32_t>(bytes[offset + 3]) << 24;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

CurveKey KeyAt(const std::vector<uint8_t>& bytes, size_t index, const std::string& where) {
    const size_t at = index * kRecordSize;
    CurveKey key;
    key.frame = FloatAt(bytes, at);
    key.value = FloatAt(bytes, at + 4);
    key.type = bytes[at + 8];
    key.tension = FloatAt(bytes, at + 9);
    key.bias = FloatAt(bytes, at + 13);
    key.continuity = FloatAt(bytes, at + 17);
    const std::string which = where + ": recorded key " + std::to_string(index);
    if (key.type > kHermite)
        throw InputError(which + ": type code " + std::to_string(key.type) + " names no interpolator");
    for (const float number : {key.frame, key.value, key.tension, key.bias, key.continuity}) {
        if (!std::isfinite(number)) throw InputError(which + ": a number that is not finite");
    }
    // Comparing with 0.0f lets a negative zero through as well.
    if (key.type != kHermite && (key.tension != 0.0f || key.bias != 0.0f || key.continuity != 0.0f)) {
        throw InputError(which + ": TCB components on a key that is not hermite");
    }
    return key;
}

}  // namespace

nlohmann::ordered_json KeyRecordExtra(const std::vector<KeyRecord>& keys, uint8_t insertType) {
    std::vector<uint8_t> bytes;
    bytes.reserve(keys.size() * kRecordSize);
    for (const KeyRecord& key : keys) {
        PutFloat(bytes, key.frame);
        PutFloat(bytes, key.value);
        bytes.push_back(key.type);
        PutFloat(bytes, key.tension);
        PutFloat(bytes, key.bias);
        PutFloat(bytes, key.continuity);
    }
    // Each inner brace list is a pair led by a string, which makes the JSON library build objects
    // here instead of arrays.
    return {
        {kKeyRecordExtra, {{"insertType", TypeName(insertType)}, {"layout", kLayout}, {"keys", Base64Encode(bytes)}}}};
}

std::optional<Curve> RecordedCurve(const nlohmann::json& sampler, const std::string& where) {
    const auto extras = sampler.find("extras");
    // Missing extras are no error, whereas a record that is present but malformed throws below.
    if (extras == sampler.end() || !extras->is_object() || !extras->contains(kKeyRecordExtra)) return std::nullopt;
    const nlohmann::json& record = (*extras)[kKeyRecordExtra];
    const std::string what = where + ": the keys that envhost recorded";
    if (!record.is_object() || !record.contains("keys") || !record["keys"].is_string() ||
        !record.contains("insertType") || !record["insertType"].is_string()) {
        throw InputError(what + " lack \"keys\" or \"insertType\"");
    }
    const std::optional<uint8_t> insertType = TypeCode(record["insertType"].get<std::string>());
    if (!insertType) throw InputError(what + ": an insert type that names no interpolator");
    const std::optional<std::vector<uint8_t>> bytes = Base64Decode(record["keys"].get_ref<const std::string&>());
    // 42 bytes make two keys and 43 are refused; an empty record is refused too, so a returned
    // curve has at least one key.
    if (!bytes || bytes->empty() || bytes->size() % kRecordSize != 0) {
        throw InputError(what + " are not whole keys of " + std::to_string(kRecordSize) + " bytes in base64");
    }
    Curve curve;
    curve.insertType = *insertType;
    curve.keys.reserve(bytes->size() / kRecordSize);
    for (size_t i = 0; i < bytes->size() / kRecordSize; ++i) {
        curve.keys.push_back(KeyAt(*bytes, i, where));
        // KeyAt has already refused NaN, so this fails just for equal or descending frames.
        if (i > 0 && !(curve.keys[i - 1].frame < curve.keys[i].frame)) {
            throw InputError(where + ": recorded key " + std::to_string(i) + " does not follow the frame of key " +
                             std::to_string(i - 1));
        }
    }
    return curve;
}

}  // namespace envhost
