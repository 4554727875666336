// Copying one envelope's curve into another: fresh keys and arrays, shared where the source
// shares, pointing at the target's own interpolators.
#include <memory>
#include <new>

#include "envelope/Envelope.h"
#include "envelope/EnvelopeMessages.h"
#include "envelope/KeyArrays.h"
#include "host/Tov_Engine.h"
#include "host/Tov_UniqueTimers.h"

// A self-copy changes nothing: releasing the keys first would lose the whole curve.
void Kel_EnvelopeChannel::DeepCopy(Kel_EnvelopeChannel* source) noexcept {
    if (source == nullptr || source == this) return;
    Release();
    try {
        CopyKeysFrom(*source);
    } catch (const std::bad_alloc&) {
        Release();  // without memory for the whole copy the target is left without keys
    }
    Stamp();
}

// Builds copies of the source's keys into the empty key list, then computes their tangents.
// A key is in the list, as a constant key, before it takes its type with its arrays, so that
// running out of memory (std::bad_alloc) leaves a list that Release frees whole. A source that
// is exactly an envelope is read directly, so that it hands out no record and keeps its frame
// cache; a derived source through its GetKeyCount and GetItem.
void Kel_EnvelopeChannel::CopyKeysFrom(Kel_EnvelopeChannel& source) {
    const bool direct = source.IsExactlyEnvelope();
    auto count = [&] { return direct ? source.keyList.GetItemCount() : source.GetKeyCount(); };
    keyList.Allocate(count());
    // A direct source's count stays as it is, so its frames go into the cache as they come.
    float* frames = direct ? frameCache.Refill(static_cast<size_t>(count())) : nullptr;
    for (int i = 0; i < count(); ++i) {
        EnvelopeKey* key = key_arrays::NewKey(recordSlots, 0.0f, 0.0f, pInterpolations[kTypeConstant]);
        try {
            keyList.SetItem(key, i);
        } catch (const std::bad_alloc&) {
            key_arrays::FreeKey(recordSlots, key);
            throw;
        }
        const auto* from = static_cast<const EnvelopeKey*>(direct ? source.keyList.GetItem(i) : source.GetItem(i));
        if (from == nullptr) {
            pEngine->debugMessage2(envelope_messages::kSourceKeyMissing);
            continue;
        }
        const uint8_t type = source.TypeOf(from->pInterpolation);
        key->frame = from->frame;
        key->params.value = from->params.value;
        if (frames != nullptr) frames[i] = from->frame;
        if (type != kTypeHermite) {
            key->pInterpolation = pInterpolations[type < kTypeCount ? type : kTypeConstant];
            continue;
        }

        // The new key before this one is Hermite exactly when the source handed out a Hermite
        // key there; a missing source key became a constant key and counts as not Hermite. The
        // right triple is always made: a Hermite key after this one takes it as its left triple.
        const bool sharesLeft = SharesLeftTriple(i);
        key_arrays::PendingTriples fresh(tripleSlots);
        if (!fresh.Make(!sharesLeft, true)) throw std::bad_alloc();
        InterpolationParams& params = key->params;
        params.pPrecalc = key_arrays::NewTangentPair(*key);
        if (sharesLeft) {
            params.pKeyParamsLeft = KeyAt(i - 1)->params.pKeyParamsRight;
        } else {
            params.pKeyParamsLeft = fresh.TakeLeft();
            if (from->params.pKeyParamsLeft != nullptr) *params.pKeyParamsLeft = *from->params.pKeyParamsLeft;
        }
        params.pKeyParamsRight = fresh.TakeRight();
        if (from->params.pKeyParamsRight != nullptr) *params.pKeyParamsRight = *from->params.pKeyParamsRight;
        key->pInterpolation = pInterpolations[kTypeHermite];
    }
    if (frames == nullptr) {
        const auto n = static_cast<size_t>(keyList.GetItemCount());
        frames = frameCache.Refill(n);
        for (size_t i = 0; i < n; ++i) frames[i] = KeyAt(static_cast<int>(i))->frame;
    }
    frameCache.Seal();
    UpdateAllTangents();
}

Kel_EnvelopeChannel::Kel_EnvelopeChannel(const Kel_EnvelopeChannel& source)
    : Kel_FloatChannel(source),
      keyList(),
      insertType(kTypeHermite),
      pInterpolations{},
      pUniqueTimers(nullptr),
      timeStamp(0),
      timerID(0),
      bTimerAcquired(false),
      recordSlots(key_arrays::RecordPool()),
      tripleSlots(key_arrays::TriplePool()) {
    RecordChannelType(kEnvelopeTypeGuid);
    try {
        CreateInterpolators();
        // The source is only read; its accessors are virtual and not const.
        CopyKeysFrom(const_cast<Kel_EnvelopeChannel&>(source));
    } catch (...) {
        Release();
        DeleteInterpolators();
        throw;
    }
    insertType = source.insertType;
    pUniqueTimers = source.pUniqueTimers;
    timeStamp = source.timeStamp;
    TakeOverTimer(source);
}

Kel_EnvelopeChannel& Kel_EnvelopeChannel::operator=(const Kel_EnvelopeChannel& source) {
    if (&source == this) return *this;
    Kel_FloatChannel::operator=(source);
    Release();
    try {
        CopyKeysFrom(const_cast<Kel_EnvelopeChannel&>(source));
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
    TakeOverTimer(source);
    if (previousAcquired && previousTimers != nullptr) previousTimers->ReleaseTimer(previousID);
    return *this;
}

// The copy selects the source's timer. A timer that the source acquired by name the copy
// acquires anew by that name, so each holder gives back only what it took itself.
void Kel_EnvelopeChannel::TakeOverTimer(const Kel_EnvelopeChannel& source) {
    timerID = source.timerID;
    bTimerAcquired = false;
    if (!source.bTimerAcquired || pUniqueTimers == nullptr) return;
    const char* name = pUniqueTimers->GetTimerName(source.timerID);
    if (name == nullptr) return;
    timerID = pUniqueTimers->AcquireTimer(name);
    bTimerAcquired = true;
}
