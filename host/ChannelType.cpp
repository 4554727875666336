/*
 * Converts GUIDs from and to text, with the digits in the same order both ways so that formatted
 * text parses back to an equal GUID, and gives the channel records their starting values.
 */
#include "host/ChannelType.h"

#include <cstdio>
#include <cstring>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::optional<GUID> ParseGuid(std::string_view text) {
    // Braces come off only as a pair around 36 characters; a single brace fails the length or
    // digit checks below.
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
    if (text.size() != 36) return std::nullopt;
    // 32 hex digits, with hyphens after digit groups of 8, 4, 4 and 4.
    uint8_t bytes[16] = {};
    size_t digit = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        const int value = HexDigit(text[i]);
        if (value < 0) return std::nullopt;
        // Two digits fill one byte, the first moving up: "A9" gives 0x0A, then 0xA9.
        bytes[digit / 2] = static_cast<uint8_t>(bytes[digit / 2] << 4 | value);
        ++digit;
    }
    GUID guid{};
    // Built by shifts, so "A91D6F20" becomes 0xA91D6F20 whatever the machine's byte order.
    guid.Data1 = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
                 static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    guid.Data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
    guid.Data3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
    std::memcpy(guid.Data4, bytes + 8, 8);
    return guid;
}

std::string FormatGuid(const GUID& guid) {
    // 32 digits, 4 hyphens and the terminating NUL.
    char text[37];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

ChannelType::ChannelType() : name{}, typeGuid{}, baseTypeGuid{}, description{}, flags(0), interfaceVersion(0) {}

ChildCreation::ChildCreation() = default;
