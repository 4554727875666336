// A module of another channel type: its record is not the envelope's.
#include <cstring>

#include "host/ChannelType.h"

extern "C" __attribute__((visibility("default"))) ChannelType* GetType() {
    static ChannelType type;
    std::memcpy(type.name, "Gain", sizeof "Gain");
    type.typeGuid = GUID{0x0D15EA5E, 0x1234, 0x4321, {0x80, 0, 0, 0, 0, 0, 0xBE, 0xEF}};
    type.interfaceVersion = 1;
    return &type;
}

extern "C" __attribute__((visibility("default"))) void* InitDLL() { return nullptr; }
