#include "tools/envhost/FloatText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "envelope/BlockBytes.h"

namespace envhost {

std::string FormatFloat(float value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    if (value == 0.0f && std::signbit(value)) return "-0.0";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::optional<float> ParseFloat(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // from_chars refuses a leading '+'; accept it as the usual spelling of a sign.
    if (text.front() == '+') text.remove_prefix(1);
    float value = 0.0f;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}

std::string FloatBits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08X", bits);
    return buffer;
}

// The module's own decoding, so that the tool reads stored floats as the loader does.
float FloatAt(const std::vector<uint8_t>& data, size_t offset) { return block_bytes::GetFloat(&data[offset]); }

}  // namespace envhost
