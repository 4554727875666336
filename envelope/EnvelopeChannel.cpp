// Construction, destruction, dependencies, the time stamp, the timer binding and the current time.
#include <cstring>
#include <memory>

#include "envelope/Envelope.h"
#include "envelope/KeyArrays.h"
#include "host/TickCount.h"
#include "host/Tov_Engine.h"
#include "host/Tov_UniqueTimers.h"

namespace {

// Copies a NUL-terminated text into a fixed character array.
template <size_t N>
void CopyName(char (&destination)[N], const char* text) {
    std::strncpy(destination, text, N - 1);
    destination[N - 1] = '\0';
}

GUID AllBytes(uint8_t byte) {
    GUID guid;
    std::memset(&guid, byte, sizeof guid);
    return guid;
}

// The defaults of a link description.
ChildCreation LinkDefaults() {
    ChildCreation link;
    link.linkType.typeGuid = AllBytes(0x11);
    link.linkType.baseTypeGuid = AllBytes(0x11);
    link.groupIndex = -1;
    link.bOptional = 0;
    link.bHidden = 0;
    link.typeName[0] = '\0';
    link.interfaceGuid = GUID{};
    link.userData = 0;
    link.maxConnections = 1;
    return link;
}

// The values of the "Value" link: a float channel.
void WriteValueLink(ChildCreation& link) {
    CopyName(link.linkType.name, "Value");
    link.linkType.typeGuid = kFloatChannelTypeGuid;
    link.groupIndex = 0;
    link.bHidden = 0;
    CopyName(link.typeName, "Float");
}

}  // namespace

Kel_EnvelopeChannel::Kel_EnvelopeChannel()
    : keyList(),
      insertType(kTypeHermite),
      pInterpolations{},
      pUniqueTimers(static_cast<Tov_UniqueTimers*>(pEngine->GetSharedObject(kUniqueTimersGuid, kUniqueTimersName))),
      timeStamp(0),
      timerID(0),
      bTimerAcquired(false),
      recordSlots(key_arrays::RecordPool()),
      tripleSlots(key_arrays::TriplePool()) {
    RecordChannelType(kEnvelopeTypeGuid);  // a float channel, and an envelope
    CreateInterpolators();
    try {
        SetChannelName("Envelope");
        ChildCreation link = LinkDefaults();
        SetChildCreationCount(1);
        WriteValueLink(link);
        SetChildCreateType(link, 0);
    } catch (...) {
        DeleteInterpolators();  // a constructor that throws runs no destructor
        throw;
    }
}

// One interpolator of each type, stored at its type code; every key points at one of them.
void Kel_EnvelopeChannel::CreateInterpolators() {
    std::unique_ptr<Interpolation> constant(new Interpolation());
    std::unique_ptr<Interpolation> linear(new LinInterpolation());
    std::unique_ptr<Interpolation> hermite(new HerInterpolation());
    pInterpolations[kTypeConstant] = constant.release();
    pInterpolations[kTypeLinear] = linear.release();
    pInterpolations[kTypeHermite] = hermite.release();
}

void Kel_EnvelopeChannel::DeleteInterpolators() {
    for (Interpolation*& interpolation : pInterpolations) {
        delete interpolation;
        interpolation = nullptr;
    }
}

Kel_EnvelopeChannel::~Kel_EnvelopeChannel() {
    Release();
    DeleteInterpolators();
}

void Kel_EnvelopeChannel::DoDependencyInit(Tov_List* list) noexcept {
    AddChannelGuidDepend(kUniqueTimersGuid, list);
    AddChannelGuidDepend(kFloatChannelTypeGuid, list);
}

uint32_t Kel_EnvelopeChannel::GetTimeStamp() noexcept { return timeStamp; }

void Kel_EnvelopeChannel::SetTimeStamp(uint32_t stamp) noexcept { timeStamp = stamp; }

void Kel_EnvelopeChannel::Stamp() { timeStamp = TovGetTickCount(); }

int Kel_EnvelopeChannel::GetTimerID() noexcept { return timerID; }

void Kel_EnvelopeChannel::SetTimerID(int id) noexcept {
    if (id == timerID || pUniqueTimers == nullptr) return;
    if (pUniqueTimers->GetTimerName(id) == nullptr) return;
    if (bTimerAcquired) {
        pUniqueTimers->ReleaseTimer(timerID);
        bTimerAcquired = false;
    }
    timerID = id;
}

// The float channel on "Value", else the selected timer, else 0.0; read afresh at every use.
// The link as declared takes float channels only, but an assignment of the base channel brings
// the source's links with their own descriptions, so the child itself is asked whether it is a
// float channel: anything else counts as nothing connected. The question compares the child's
// recorded type GUIDs inline, cheap enough for every evaluation.
float Kel_EnvelopeChannel::CurrentTime() {
    Tov_Channel* child = GetChild(0);
    if (child != nullptr && child->IsOfChannelType(kFloatChannelTypeGuid)) {
        return static_cast<Kel_FloatChannel*>(child)->GetFloat();
    }
    if (pUniqueTimers != nullptr) return pUniqueTimers->GetTimerValue(timerID);
    return 0.0f;
}
