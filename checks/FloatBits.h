// A float's bit pattern, for comparisons in which -0.0 and 0.0, and the payloads of NaNs, count
// as different.
#pragma once

#include <cstdint>
#include <cstring>

inline uint32_t BitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
