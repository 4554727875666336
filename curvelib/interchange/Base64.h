// Base64 (RFC 4648, with padding), for the buffers that glTF embeds as data URIs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace envhost {

std::string Base64Encode(const std::vector<uint8_t>& bytes);

// The bytes, or nothing for text that is not padded base64.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);
// The same into `bytes`, whose memory is reused (for a long text decoded a piece at a time);
// false for text that is not padded base64.
bool Base64DecodeInto(std::string_view text, std::vector<uint8_t>& bytes);

}  // namespace envhost
