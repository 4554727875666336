// Little-endian encoding of the numbers in the envelope's data blocks.
#pragma once

#include <cstdint>
#include <cstring>

namespace block_bytes {

// Shifting the bits fixes the byte order whatever the machine's own: 1.0f, bits 0x3F800000,
// becomes 00 00 80 3F.
inline void PutFloat(uint8_t* out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    out[0] = static_cast<uint8_t>(bits);
    out[1] = static_cast<uint8_t>(bits >> 8);
    out[2] = static_cast<uint8_t>(bits >> 16);
    out[3] = static_cast<uint8_t>(bits >> 24);
}

inline float GetFloat(const uint8_t* in) {
    // Each byte is widened to unsigned before its shift; as a promoted int, a high byte shifted by
    // 24 could reach the sign bit.
    const uint32_t bits = static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
                          static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace block_bytes
