// Puts an envelope in the state that only a load reaches: holding a timer that it acquired by
// name from the timer service.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "envelope/Envelope.h"
#include "envelope/internal/EnvelopeInspector.h"
#include "host/TovFileLoader.h"

// Loads one constant key at frame 0 and a "NAME" block naming the timer; answers whether the
// load succeeded and left the timer acquired.
inline bool AcquireTimerByLoading(Kel_EnvelopeChannel& envelope, const std::string& name) {
    std::vector<uint8_t> text(name.begin(), name.end());
    text.push_back(0);
    TovFileLoader loader({TovFileBlock{"ENV1", 9, std::vector<uint8_t>(9, 0)}, TovFileBlock{"TCBS", 0, {}},
                          TovFileBlock{"NAME", text.size(), text}});
    return envelope.LoadChannel(loader, nullptr) && EnvelopeInspector(envelope).TimerAcquired();
}
