// The entry points, the static channel type record and the load notification.
#include "module/EnvelopeModule.h"

#include <cstring>
#include <new>

namespace {

// Constructed by the host's ChannelType constructor while the module loads; never destroyed.
ChannelType envelopeType;

}  // namespace

ChannelType* GetType() {
    std::memcpy(envelopeType.name, "Envelope", sizeof "Envelope");
    envelopeType.typeGuid = kEnvelopeTypeGuid;
    envelopeType.baseTypeGuid = kFloatChannelTypeGuid;
    envelopeType.interfaceVersion = 1;
    return &envelopeType;
}

Kel_EnvelopeChannel* InitDLL() {
    try {
        return new Kel_EnvelopeChannel();
    } catch (...) {
        return nullptr;
    }
}
