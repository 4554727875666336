// A record that names the envelope type but another base type.
#include <cstring>

#include "host/ChannelType.h"

extern "C" __attribute__((visibility("default"))) ChannelType* GetType() {
    static ChannelType type;
    std::memcpy(type.name, "Envelope", sizeof "Envelope");
    type.typeGuid = GUID{0x3C7A52E9, 0x41D8, 0x4B06, {0x8F, 0x1E, 0x92, 0xD4, 0xC0, 0xA7, 0xB5, 0xE3}};
    type.baseTypeGuid = GUID{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    return &type;
}

extern "C" __attribute__((visibility("default"))) void* InitDLL() { return nullptr; }
