// Checks of the rules that an envelope's key list obeys between any two operations: no null
// entry, keys in frame order, the channel's own interpolators, arrays by type, and triples
// shared exactly between neighbouring Hermite keys, each array with one owner. Plain checks:
// the unit tests wrap them into assertions (tests/support/EnvelopeAssertions.h), the fuzz
// targets into an abort.
#pragma once

#include <string>
#include <vector>

#include "envelope/Envelope.h"

struct KeyListCheckOptions {
    // Keys that loading or copying took over may repeat or disorder frames; edits never do.
    bool strictFrameOrder = true;
    // Keys loaded from arbitrary bytes may stand in any frame order at all.
    bool checkFrameOrder = true;
    // Every record and triple that the envelope's pools handed out is one its keys reference,
    // so that none is left behind; a test that takes arrays out of keys turns this off.
    bool checkSlots = true;
};

// Every broken rule, each with the key at which it broke ("key 2: frame out of order"), or with
// what it concerns ("slots: ...", "frame cache: ..."); empty when the key list holds the rules.
// While the envelope vouches for its frame cache, the cache must hold every key's frame.
std::vector<std::string> KeyListViolations(const Kel_EnvelopeChannel& envelope, KeyListCheckOptions options = {});

// The distinct arrays that the envelope's keys reference.
struct ArrayCensus {
    int tangentPairs = 0;
    int triples = 0;
};
ArrayCensus CountArrays(const Kel_EnvelopeChannel& envelope);

// True when no key, tangent pair or triple of `a` is one of `b`'s.
bool SharesNothing(const Kel_EnvelopeChannel& a, const Kel_EnvelopeChannel& b);
