// The blocks that an envelope's SaveChannel writes, for comparing saved bytes in tests.
#pragma once

#include <vector>

#include "envelope/Envelope.h"
#include "host/TovFileSaver.h"

inline std::vector<TovFileBlock> SavedBlocks(Kel_EnvelopeChannel& envelope) {
    TovFileSaver saver;
    envelope.SaveChannel(saver);
    return saver.GetBlocks();
}
