// An envelope module whose loader differs from the one envhost describes: after the load it
// moves every key one frame on. `envhost check` must tell that the module loads otherwise.
#include <cstring>

#include "envelope/Envelope.h"
#include "host/ChannelType.h"

namespace {

class ShiftingLoader : public Kel_EnvelopeChannel {
public:
    bool LoadChannel(TovFileLoader& loader, Tov_ChannelGroup* group) noexcept override {
        const bool loaded = Kel_EnvelopeChannel::LoadChannel(loader, group);
        for (int i = GetKeyCount() - 1; i >= 0; --i) SetKeyFrame(i, GetKeyFrame(i) + 1.0f);  // last key first
        return loaded;
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) ChannelType* GetType() {
    static ChannelType type;
    std::memcpy(type.name, "Envelope", sizeof "Envelope");
    type.typeGuid = kEnvelopeTypeGuid;
    type.baseTypeGuid = kFloatChannelTypeGuid;
    type.interfaceVersion = 1;
    return &type;
}

extern "C" __attribute__((visibility("default"))) Kel_EnvelopeChannel* InitDLL() { return new ShiftingLoader(); }
