// Read-only access to an envelope's own members, for tools and checks that verify the key
// list's sharing rules. Nothing here changes an envelope.
#pragma once

#include <cstddef>
#include <cstdint>

#include "envelope/Envelope.h"
#include "envelope/internal/KeyArrays.h"
#include "envelope/internal/KeyStore.h"

class EnvelopeInspector {
public:
    explicit EnvelopeInspector(const Kel_EnvelopeChannel& envelope) : channel(envelope) {}

    // The channel's interpolator for a type code below kTypeCount.
    const Interpolation* InterpolatorFor(uint8_t type) const { return channel.pInterpolations[type]; }
    const Tov_List& Keys() const { return channel.keyList; }
    const Tov_UniqueTimers* Timers() const { return channel.pUniqueTimers; }
    bool TimerAcquired() const { return channel.bTimerAcquired; }
    // The frames that the left-key search reads while the envelope vouches for them.
    const FrameCache& Frames() const { return KeyStore::Of(channel).Frames(); }
    // What the evaluations read of each key beside its frame, and whether they read it.
    bool LayoutInStep() const { return KeyStore::Of(channel).LayoutInStep(); }
    bool LayoutReady() const { return KeyStore::Of(channel).LayoutReady(); }
    const LayoutKey* LayoutKeys() const { return KeyStore::Of(channel).LayoutKeys(); }
    // The key records and triples that the envelope's pools have handed out and not taken back.
    std::size_t RecordsInUse() const { return KeyStore::Of(channel).RecordsInUse(); }
    std::size_t TriplesInUse() const { return KeyStore::Of(channel).TriplesInUse(); }
    // Where a key's tangent pair belongs: the room in its record's slot.
    static const float* PairRoomOf(const EnvelopeKey& key) { return key_arrays::PairRoomOf(key); }

private:
    const Kel_EnvelopeChannel& channel;
};
