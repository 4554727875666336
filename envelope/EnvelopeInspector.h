// Read-only access to an envelope's own members, for tools and checks that verify the key
// list's sharing rules. Nothing here changes an envelope.
#pragma once

#include <cstdint>

#include "envelope/Envelope.h"

class EnvelopeInspector {
public:
    explicit EnvelopeInspector(const Kel_EnvelopeChannel& envelope) : channel(envelope) {}

    // The channel's interpolator for a type code below kTypeCount.
    const Interpolation* InterpolatorFor(uint8_t type) const { return channel.pInterpolations[type]; }
    const Tov_List& Keys() const { return channel.keyList; }
    const Tov_UniqueTimers* Timers() const { return channel.pUniqueTimers; }
    bool TimerAcquired() const { return channel.bTimerAcquired; }

private:
    const Kel_EnvelopeChannel& channel;
};
