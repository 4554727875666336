// Adding keys, typing them, and recomputing the tangents around a change.
#include <cmath>
#include <cstdint>
#include <new>

#include "envelope/Envelope.h"
#include "envelope/EnvelopeMessages.h"
#include "envelope/KeyArrays.h"
#include "host/Tov_Engine.h"

void Kel_EnvelopeChannel::SetInsertType(uint8_t type) noexcept {
    if (type < kTypeCount) insertType = type;
}

uint8_t Kel_EnvelopeChannel::GetInsertType() noexcept { return insertType; }

int Kel_EnvelopeChannel::AddKey(float frame) noexcept {
    const int left = GetLeftKey(frame);
    Stamp();
    // A frame that is not a number has no place in the frame order.
    if (std::isnan(frame)) return -1;
    const int count = GetKeyCount();
    if (left >= 0 && count > 0) {
        const EnvelopeKey* leftKey = KeyAt(left);
        if (leftKey == nullptr) {
            pEngine->debugMessage(envelope_messages::kLeftKeyMissing);
            return -1;
        }
        if (leftKey->frame == frame) return left;
    }
    if (count > 0 && left == -2) return -1;

    auto* key = new (std::nothrow) EnvelopeKey();
    if (key == nullptr) return -1;  // no memory for a key: none is added
    key->frame = frame;
    key->params.value = 0.0f;
    key->pInterpolation = pInterpolations[kTypeConstant];

    if (count == 0 || left == count - 1) {
        keyList.AddItem(key);
        SetKeyType(count, insertType);
        return count;
    }
    if (left == -1) {
        keyList.InsertItem(key, 0);
        SetKeyType(0, insertType);
        return 0;
    }
    const int index = left + 1;
    keyList.InsertItem(key, index);
    if (GetKeyCount() == count) {
        pEngine->debugMessage(envelope_messages::kInsertFailed);
        delete key;
        return -1;
    }
    // The keys around the new one shared a triple; the left key takes a copy of its own, so
    // that they no longer share across the new key whatever its type.
    if (IsHermite(left) && IsHermite(index + 1)) {
        InterpolationParams& leftParams = KeyAt(left)->params;
        leftParams.pKeyParamsRight = key_arrays::NewTripleCopy(leftParams.pKeyParamsRight);
    }
    SetKeyType(index, insertType);
    return index;
}

void Kel_EnvelopeChannel::SetKeyType(int index, uint8_t type) noexcept {
    Stamp();
    if (KeyAt(index) == nullptr) return;
    ChangeInterpolation(index, type);
    UpdateTangents(index);
}

// A Hermite key gives up what it owns and leaves what it shares to its neighbours. The reports
// tell of arrays that were not as the sharing rules require; each is made and the work goes on.
void Kel_EnvelopeChannel::GiveUpArrays(int index, EnvelopeKey& key) {
    using namespace envelope_messages;
    ShowDebugMessage& report = pEngine->debugMessage;
    InterpolationParams& params = key.params;
    const bool first = index == 0;
    const bool last = index == GetKeyCount() - 1;

    if (params.pPrecalc != nullptr) {
        key_arrays::FreeTangentPair(params.pPrecalc);
    } else {
        report(kChangeInterpolation);
    }

    if (last) {
        if (params.pKeyParamsRight != nullptr) {
            key_arrays::FreeTriple(params.pKeyParamsRight);
        } else {
            report(kChangeInterpolationLast);
        }
    } else if (IsHermite(index + 1)) {
        if (params.pKeyParamsRight != KeyAt(index + 1)->params.pKeyParamsLeft) report(kChangeInterpolation);
    } else if (params.pKeyParamsRight != nullptr) {
        key_arrays::FreeTriple(params.pKeyParamsRight);
    } else {
        report(kChangeInterpolation);
    }

    if (first) {
        if (params.pKeyParamsLeft != nullptr) {
            key_arrays::FreeTriple(params.pKeyParamsLeft);
        } else {
            report(kChangeInterpolation);
        }
    } else if (IsHermite(index - 1)) {
        if (KeyAt(index - 1)->params.pKeyParamsRight != params.pKeyParamsLeft) report(kChangeInterpolation);
    } else {
        const EnvelopeKey* leftKey = KeyAt(index - 1);
        if (leftKey != nullptr && leftKey->params.pKeyParamsLeft != nullptr) report(kParametersOnNonHermite);
        if (params.pKeyParamsLeft != nullptr) {
            key_arrays::FreeTriple(params.pKeyParamsLeft);
        } else {
            report(kChangeInterpolation);
        }
    }
}

// A new Hermite key shares the triples of its Hermite neighbours and owns zero triples where a
// neighbour is missing or not Hermite. A Hermite neighbour that lacks the triple to share
// leaves the key a zero triple of its own, so that every Hermite key has both triples.
void Kel_EnvelopeChannel::TakeHermiteArrays(int index, EnvelopeKey& key) {
    InterpolationParams& params = key.params;
    const bool first = index == 0;
    const bool last = index == GetKeyCount() - 1;
    params.pPrecalc = key_arrays::NewTangentPair();

    if (!last && IsHermite(index + 1)) {
        KeyParams* shared = KeyAt(index + 1)->params.pKeyParamsLeft;
        if (shared == nullptr) {
            pEngine->debugMessage(envelope_messages::kHermiteNeighbourWithoutTriple);
            shared = key_arrays::NewZeroTriple();
        }
        params.pKeyParamsRight = shared;
    } else {
        params.pKeyParamsRight = key_arrays::NewZeroTriple();
    }

    if (!first && IsHermite(index - 1)) {
        KeyParams* shared = KeyAt(index - 1)->params.pKeyParamsRight;
        params.pKeyParamsLeft = shared != nullptr ? shared : key_arrays::NewZeroTriple();
    } else {
        params.pKeyParamsLeft = key_arrays::NewZeroTriple();
    }
}

void Kel_EnvelopeChannel::ChangeInterpolation(int index, uint8_t type) noexcept {
    EnvelopeKey* key = KeyAt(index);
    Stamp();
    if (key == nullptr || type >= kTypeCount) return;
    if (IsHermite(index)) GiveUpArrays(index, *key);
    key->params.pKeyParamsLeft = nullptr;
    key->params.pKeyParamsRight = nullptr;
    key->params.pPrecalc = nullptr;
    key->pInterpolation = pInterpolations[type];
    if (type == kTypeHermite) TakeHermiteArrays(index, *key);
}

// A key's tangents are drawn from its left neighbour, itself and the two keys after it, so a
// change at k reaches the tangents of k + 1, k, k - 1 and k - 2.
void Kel_EnvelopeChannel::UpdateTangents(int index) noexcept {
    const int count = GetKeyCount();
    if (count == 0) return;
    Stamp();
    const int64_t k = index;
    for (const int64_t j : {k + 1, k, k - 1, k - 2}) {
        if (j < 0 || j >= count) continue;
        const auto at = static_cast<int>(j);
        const EnvelopeKey* key = KeyAt(at);
        if (key != nullptr && key->pInterpolation != nullptr) key->pInterpolation->RecalcTangents(at, &keyList);
    }
}

// What UpdateTangents over every index computes, with each key computed once: computing a key
// reads no tangents, so the order and the repetitions do not change the result.
void Kel_EnvelopeChannel::UpdateAllTangents() {
    const int count = keyList.GetItemCount();
    if (count == 0) return;
    Stamp();
    for (int i = 0; i < count; ++i) {
        const EnvelopeKey* key = KeyAt(i);
        if (key != nullptr && key->pInterpolation != nullptr) key->pInterpolation->RecalcTangents(i, &keyList);
    }
}
