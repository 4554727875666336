// Construction, destruction, dependencies, the time stamp, the timer binding and the current time.
#include <cstring>
#include <memory>
#include <new>

#include "envelope/Envelope.h"
#include "envelope/internal/EnvelopeInternals.h"
#include "envelope/internal/KeyStore.h"
#include "host/Tov_Engine.h"
#include "host/Tov_UniqueTimers.h"

namespace {

// Copies a NUL-terminated text into a fixed character array.
template <size_t N>
void CopyName(char (&destination)[N], const char* text) {
    // strncpy writes no terminator when the text fills its limit, so the last element is set by
    // hand below. A four-character array given "Value" ends up as "Val" plus the NUL.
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
    // WriteValueLink later replaces typeGuid but not baseTypeGuid, so the "Value" link keeps this
    // filler as its base type.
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
      bTimerAcquired(false) {
    // The store is built in place inside the channel's own storage, so nothing destroys it
    // automatically: the destructor and the catch block below must each call ~KeyStore by hand.
    new (keyStoreRoom) KeyStore(*this);    // allocates nothing
    RecordChannelType(kEnvelopeTypeGuid);  // a float channel, and an envelope
    try {
        // The array starts out all null, so the catch block can delete its entries even when this
        // call throws.
        EnvelopeInternals::CreateInterpolators(pInterpolations);
        SetChannelName("Envelope");
        ChildCreation link = LinkDefaults();
        SetChildCreationCount(1);
        WriteValueLink(link);
        SetChildCreateType(link, 0);
    } catch (...) {
        EnvelopeInternals::DeleteInterpolators(pInterpolations);  // a constructor that throws runs no destructor
        KeyStore::Of(*this).~KeyStore();
        throw;
    }
}

// One interpolator of each type, stored at its type code; every key points at one of them.
void EnvelopeInternals::CreateInterpolators(Interpolation* (&interpolators)[kTypeCount]) {
    // All three are allocated before any is stored. If a later allocation throws, the unique_ptrs
    // free the earlier ones and the array is left untouched.
    std::unique_ptr<Interpolation> constant(new Interpolation());
    std::unique_ptr<Interpolation> linear(new LinInterpolation());
    std::unique_ptr<Interpolation> hermite(new HerInterpolation());
    interpolators[kTypeConstant] = constant.release();
    interpolators[kTypeLinear] = linear.release();
    interpolators[kTypeHermite] = hermite.release();
}

void EnvelopeInternals::DeleteInterpolators(Interpolation* (&interpolators)[kTypeCount]) {
    for (Interpolation*& interpolation : interpolators) {
        delete interpolation;
        // Clearing the entry makes a second call harmless, since deleting null does nothing.
        interpolation = nullptr;
    }
}

Kel_EnvelopeChannel::~Kel_EnvelopeChannel() {
    // Keys point at the interpolators and live in the store, so they go first, while both still
    // exist.
    Release();
    EnvelopeInternals::DeleteInterpolators(pInterpolations);
    KeyStore::Of(*this).~KeyStore();
}

void Kel_EnvelopeChannel::DoDependencyInit(Tov_List* list) noexcept {
    // The constructor looks up this shared object; the GUID below is the type of its "Value" link.
    AddChannelGuidDepend(kUniqueTimersGuid, list);
    AddChannelGuidDepend(kFloatChannelTypeGuid, list);
}

uint32_t Kel_EnvelopeChannel::GetTimeStamp() noexcept { return timeStamp; }

void Kel_EnvelopeChannel::SetTimeStamp(uint32_t stamp) noexcept { timeStamp = stamp; }

int Kel_EnvelopeChannel::GetTimerID() noexcept { return timerID; }

void Kel_EnvelopeChannel::SetTimerID(int id) noexcept {
    if (id == timerID || pUniqueTimers == nullptr) return;
    // An id without a name is refused, and the present binding stays as it was.
    if (pUniqueTimers->GetTimerName(id) == nullptr) return;
    if (bTimerAcquired) {
        // This must run before timerID is overwritten, since it gives back the old id. The new id
        // is only referred to, not acquired, hence the cleared flag.
        pUniqueTimers->ReleaseTimer(timerID);
        bTimerAcquired = false;
    }
    timerID = id;
}

const char* EnvelopeInternals::TimerName(const Kel_EnvelopeChannel& envelope) {
    return envelope.pUniqueTimers != nullptr ? envelope.pUniqueTimers->GetTimerName(envelope.timerID) : nullptr;
}

void EnvelopeInternals::AcquireTimer(Kel_EnvelopeChannel& envelope, const char* name) {
    Tov_UniqueTimers* const timers = envelope.pUniqueTimers;
    if (timers == nullptr) return;
    if (envelope.bTimerAcquired) timers->ReleaseTimer(envelope.timerID);
    envelope.timerID = timers->AcquireTimer(name);
    envelope.bTimerAcquired = true;
}

void EnvelopeInternals::TakeOverTimer(Kel_EnvelopeChannel& copy, const Kel_EnvelopeChannel& source) {
    // Callers set copy.pUniqueTimers first. Any timer the copy held before is not released here;
    // the assignment operator saves it and releases it afterwards.
    copy.timerID = source.timerID;
    copy.bTimerAcquired = false;
    if (!source.bTimerAcquired || copy.pUniqueTimers == nullptr) return;
    const char* name = copy.pUniqueTimers->GetTimerName(source.timerID);
    if (name == nullptr) return;
    // Acquiring by name gives the copy a hold of its own, so source and copy each release once. On
    // the early returns above, the copy keeps the source's id without holding it.
    copy.timerID = copy.pUniqueTimers->AcquireTimer(name);
    copy.bTimerAcquired = true;
}
