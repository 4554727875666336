// Copying one envelope's curve into another: fresh keys and arrays, shared where the source
// shares, pointing at the target's own interpolators.
#include <memory>
#include <new>

#include "envelope/Envelope.h"
#include "envelope/EnvelopeMessages.h"
#include "envelope/internal/EnvelopeInternals.h"
#include "envelope/internal/KeyStore.h"
#include "host/Tov_Engine.h"
#include "host/Tov_UniqueTimers.h"

namespace {

// Builds copies of the source's keys into the target's empty key list, then computes their
// tangents. A key is in the list, as a constant key, before it takes its type with its arrays,
// so that running out of memory (std::bad_alloc) leaves a list that Release frees whole. A
// source that is exactly an envelope is read directly, so that it hands out no record and
// keeps its frame cache; a derived source through its GetKeyCount and GetItem.
void CopyKeys(Kel_EnvelopeChannel& copy, Kel_EnvelopeChannel& source) {
    KeyStore& target = KeyStore::Of(copy);
    KeyStore& from = KeyStore::Of(source);
    const bool direct = from.IsExactlyEnvelope();
    auto count = [&] { return direct ? from.Count() : source.GetKeyCount(); };
    target.StartBuilding(count());
    for (int i = 0; i < count(); ++i) {
        const auto* key = static_cast<const EnvelopeKey*>(direct ? from.List().GetItem(i) : source.GetItem(i));
        target.Append(key != nullptr ? key->frame : 0.0f, key != nullptr ? key->params.value : 0.0f);
        if (key == nullptr) {
            EnvelopeInternals::Engine(copy)->debugMessage2(envelope_messages::kSourceKeyMissing);
            continue;
        }
        const uint8_t type = from.TypeOf(key->pInterpolation);
        if (type != kTypeHermite) {
            target.TypeLast(type < kTypeCount ? type : kTypeConstant);
            continue;
        }
        // The new key before this one is Hermite exactly when the source handed out a Hermite
        // key there; a missing source key became a constant key and counts as not Hermite.
        const bool sharesLeft = target.SharesLeftTriple(i);
        target.MakeLastHermite(sharesLeft);
        const InterpolationParams& made = target.KeyAt(i)->params;
        if (!sharesLeft && key->params.pKeyParamsLeft != nullptr) *made.pKeyParamsLeft = *key->params.pKeyParamsLeft;
        if (key->params.pKeyParamsRight != nullptr) *made.pKeyParamsRight = *key->params.pKeyParamsRight;
    }
    target.FinishBuilding();
    EnvelopeInternals::UpdateAllTangents(copy);
}

}  // namespace

// A self-copy changes nothing: releasing the keys first would lose the whole curve.
void Kel_EnvelopeChannel::DeepCopy(Kel_EnvelopeChannel* source) noexcept {
    if (source == nullptr || source == this) return;
    Release();
    try {
        CopyKeys(*this, *source);
    } catch (const std::bad_alloc&) {
        Release();  // without memory for the whole copy the target is left without keys
    }
    EnvelopeInternals::Stamp(*this);
}

Kel_EnvelopeChannel::Kel_EnvelopeChannel(const Kel_EnvelopeChannel& source)
    : Kel_FloatChannel(source),
      keyList(),
      insertType(kTypeHermite),
      pInterpolations{},
      pUniqueTimers(nullptr),
      timeStamp(0),
      timerID(0),
      bTimerAcquired(false) {
    new (keyStoreRoom) KeyStore(*this);  // allocates nothing
    RecordChannelType(kEnvelopeTypeGuid);
    try {
        EnvelopeInternals::CreateInterpolators(pInterpolations);
        // The source is only read; its accessors are virtual and not const.
        CopyKeys(*this, const_cast<Kel_EnvelopeChannel&>(source));
    } catch (...) {
        Release();
        EnvelopeInternals::DeleteInterpolators(pInterpolations);
        KeyStore::Of(*this).~KeyStore();
        throw;
    }
    insertType = source.insertType;
    pUniqueTimers = source.pUniqueTimers;
    timeStamp = source.timeStamp;
    EnvelopeInternals::TakeOverTimer(*this, source);
}

Kel_EnvelopeChannel& Kel_EnvelopeChannel::operator=(const Kel_EnvelopeChannel& source) {
    if (&source == this) return *this;
    Kel_FloatChannel::operator=(source);
    Release();
    try {
        CopyKeys(*this, const_cast<Kel_EnvelopeChannel&>(source));
    } catch (...) {
        Release();  // the target is left without keys, its binding as it was
        throw;
    }
    insertType = source.insertType;
    // A timer that this envelope acquired is given back once it is let go; it is let go only
    // after the new binding holds, so that a timer shared by both never drops to no holder.
    Tov_UniqueTimers* const previousTimers = pUniqueTimers;
    const int previousID = timerID;
    const bool previousAcquired = bTimerAcquired;
    pUniqueTimers = source.pUniqueTimers;
    timeStamp = source.timeStamp;
    EnvelopeInternals::TakeOverTimer(*this, source);
    if (previousAcquired && previousTimers != nullptr) previousTimers->ReleaseTimer(previousID);
    return *this;
}
