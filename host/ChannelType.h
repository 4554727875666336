// The host's records describing a channel type (ChannelType) and one child link (ChildCreation),
// and the 128-bit GUID that names channel types and services.
#pragma once

#include <cstdint>

#include <optional>
#include <string>
#include <string_view>

#include "host/Export.h"

// The platform's GUID layout: a 32-bit, two 16-bit fields, then 8 bytes. Windows has its own
// GUID with == and != in the system headers, which the host's must be, so that a host can
// include both.
#if defined(_WIN32)
#include <guiddef.h>
#else
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

TOV_CORE_API bool operator==(const GUID& a, const GUID& b);
TOV_CORE_API bool operator!=(const GUID& a, const GUID& b);
#endif
static_assert(sizeof(GUID) == 16, "a GUID is 16 bytes without padding");

// Parses the usual text form; braces around it and lower-case digits are accepted.
// Answers nothing for any other text.
TOV_CORE_API std::optional<GUID> ParseGuid(std::string_view text);

// Formats the usual text form, upper case, without braces.
TOV_CORE_API std::string FormatGuid(const GUID& guid);

// Describes a channel type: its name, its type GUID and the type GUID of the class it derives from.
struct TOV_CORE_API ChannelType {
    static constexpr int kNameCapacity = 64;
    static constexpr int kDescriptionCapacity = 128;

    char name[kNameCapacity];
    GUID typeGuid;
    GUID baseTypeGuid;
    char description[kDescriptionCapacity];  // free text for the host's user interface
    uint32_t flags;                          // host-defined type flags; 0 by default
    int32_t interfaceVersion;                // version of the channel interface the type implements

    // Empty name and description, null GUIDs, all numbers 0.
    ChannelType();
};

// Describes one child link of a channel: the link's name and accepted type in `linkType`.
struct TOV_CORE_API ChildCreation {
    static constexpr int kTypeNameCapacity = 32;

    ChannelType linkType;              // name: the link's name; typeGuid: the accepted channel type
    int32_t groupIndex;                // index of the link's group in the host's editor
    uint8_t bOptional;                 // nonzero when the link may stay unconnected in a finished graph
    uint8_t bHidden;                   // nonzero when the editor hides the link
    char typeName[kTypeNameCapacity];  // display name of the accepted type, NUL-terminated
    GUID interfaceGuid;                // interface the connected channel must offer; null for any
    uint64_t userData;                 // host-defined
    int32_t maxConnections;            // how many channels the link accepts

    // Only constructs linkType; the channel writes every other field itself.
    ChildCreation();
};
