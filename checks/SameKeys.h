// Whether two envelopes hold the same keys bit for bit: frames, values, types, the triples of
// the Hermite keys and their tangent pairs. A plain check that names the first difference; the
// unit tests wrap it into an assertion, the fuzz targets into an abort.
#pragma once

#include <string>

#include "envelope/Envelope.h"

struct KeyComparison {
    // What the right triple of a Hermite last key must be. A save stores none, so a loaded
    // envelope holds zeros there.
    enum class LastRight { Same, Zero, Any };
    // Which tangents must be the same. No segment reads the arriving tangent of the last key;
    // tangents that an edit left stale are not compared at all.
    enum class Tangents { Same, SameButLastArriving, Any };

    LastRight lastRight = LastRight::Same;
    Tangents tangents = Tangents::Same;
};

// The first difference of `actual` from `expected` ("key 2: right triple differs"), or an empty
// text when they hold the same keys.
std::string KeyDifference(Kel_EnvelopeChannel& actual, Kel_EnvelopeChannel& expected, KeyComparison how = {});
