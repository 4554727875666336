// Retyping a key in the list: giving up the arrays of a Hermite key and taking those of its
// new type, shared with Hermite neighbours by the rules of EnvelopeKey.h.
#include "envelope/EnvelopeMessages.h"
#include "envelope/internal/KeyStore.h"
#include "host/Tov_Engine.h"

// The arrays of a Hermite key are made first: without memory for them the key stays as it was.
bool KeyStore::Retype(int index, uint8_t type) {
    EnvelopeKey* key = KeyAt(index);
    key_arrays::PendingTriples fresh(tripleSlots);
    if (type == kTypeHermite && !fresh.Make(OwnsLeftWhenHermite(index), OwnsRightWhenHermite(index))) return false;
    if (IsHermite(index)) GiveUpArrays(index, *key);
    key->params.pKeyParamsLeft = nullptr;
    key->params.pKeyParamsRight = nullptr;
    key->params.pPrecalc = nullptr;
    key->pInterpolation = Interpolator(type);
    if (type == kTypeHermite) {
        KeyParams* sharedRight = SharedRightOf(index);
        KeyParams* sharedLeft = SharedLeftOf(index);
        AttachHermiteArrays(*key, sharedLeft, sharedRight, fresh);
    }
    RefreshLayout(index - 1, index);  // the key before arrives at this one by its type
    return true;
}

// A new Hermite key shares the triples of its Hermite neighbours and owns zero triples where a
// neighbour is missing or not Hermite. A Hermite neighbour that lacks the triple to share
// leaves the key a zero triple of its own, so that every Hermite key has both triples.
bool KeyStore::OwnsLeftWhenHermite(int index) const {
    return !SharesLeftTriple(index) || KeyAt(index - 1)->params.pKeyParamsRight == nullptr;
}

bool KeyStore::OwnsRightWhenHermite(int index) const {
    return !SharesRightTriple(index) || KeyAt(index + 1)->params.pKeyParamsLeft == nullptr;
}

KeyParams* KeyStore::SharedRightOf(int index) const {
    if (!SharesRightTriple(index)) return nullptr;
    KeyParams* shared = KeyAt(index + 1)->params.pKeyParamsLeft;
    if (shared == nullptr) owner.pEngine->debugMessage(envelope_messages::kHermiteNeighbourWithoutTriple);
    return shared;
}

KeyParams* KeyStore::SharedLeftOf(int index) const {
    return SharesLeftTriple(index) ? KeyAt(index - 1)->params.pKeyParamsRight : nullptr;
}

// A Hermite key gives up what it owns and leaves what it shares to its neighbours. The reports
// tell of arrays that were not as the sharing rules require; each is made and the work goes on.
void KeyStore::GiveUpArrays(int index, EnvelopeKey& key) {
    using namespace envelope_messages;
    ShowDebugMessage& report = owner.pEngine->debugMessage;
    InterpolationParams& params = key.params;
    const bool first = index == 0;
    const bool last = index == CountKeys() - 1;

    if (params.pPrecalc != nullptr) {
        key_arrays::FreeTangentPair(params.pPrecalc);
    } else {
        report(kChangeInterpolation);
    }

    if (last) {
        if (params.pKeyParamsRight != nullptr) {
            key_arrays::FreeTriple(tripleSlots, params.pKeyParamsRight);
        } else {
            report(kChangeInterpolationLast);
        }
    } else if (SharesRightTriple(index)) {
        if (params.pKeyParamsRight != KeyAt(index + 1)->params.pKeyParamsLeft) report(kChangeInterpolation);
    } else if (params.pKeyParamsRight != nullptr) {
        key_arrays::FreeTriple(tripleSlots, params.pKeyParamsRight);
    } else {
        report(kChangeInterpolation);
    }

    if (first) {
        if (params.pKeyParamsLeft != nullptr) {
            key_arrays::FreeTriple(tripleSlots, params.pKeyParamsLeft);
        } else {
            report(kChangeInterpolation);
        }
    } else if (SharesLeftTriple(index)) {
        if (KeyAt(index - 1)->params.pKeyParamsRight != params.pKeyParamsLeft) report(kChangeInterpolation);
    } else {
        const EnvelopeKey* leftKey = KeyAt(index - 1);
        if (leftKey != nullptr && leftKey->params.pKeyParamsLeft != nullptr) report(kParametersOnNonHermite);
        if (params.pKeyParamsLeft != nullptr) {
            key_arrays::FreeTriple(tripleSlots, params.pKeyParamsLeft);
        } else {
            report(kChangeInterpolation);
        }
    }
}
