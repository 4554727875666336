// Adding keys, typing them, and recomputing the tangents around a change.
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "envelope/Envelope.h"
#include "envelope/EnvelopeMessages.h"
#include "envelope/KeyArrays.h"
#include "envelope/interpolation/KeyTangents.h"
#include "host/Tov_Engine.h"

void Kel_EnvelopeChannel::SetInsertType(uint8_t type) noexcept {
    if (type < kTypeCount) insertType = type;
}

uint8_t Kel_EnvelopeChannel::GetInsertType() noexcept { return insertType; }

// Puts the new key at the index (the count appends), its frame into the frame cache. Between
// two Hermite keys, which shared a triple, the left one first takes a copy of its own, so that
// they no longer share across the new key whatever its type. False, with nothing changed, when
// memory runs out.
bool Kel_EnvelopeChannel::Insert(EnvelopeKey* key, int index) {
    const bool betweenHermiteKeys = SharesLeftTriple(index) && IsHermite(index);
    KeyParams* ownCopy = nullptr;
    try {
        if (betweenHermiteKeys) {
            const KeyParams* present = KeyAt(index - 1)->params.pKeyParamsRight;
            ownCopy = key_arrays::NewTriple(tripleSlots, present != nullptr ? *present : KeyParams{{0.0f, 0.0f, 0.0f}});
        }
        frameCache.Reserve(static_cast<size_t>(keyList.GetItemCount()) + 1);
        if (index == GetKeyCount()) {
            keyList.AddItem(key);
        } else {
            keyList.InsertItem(key, index);
        }
    } catch (const std::bad_alloc&) {
        key_arrays::FreeTriple(tripleSlots, ownCopy);
        return false;
    }
    const bool inserted = KeyAt(index) == key;
    if (inserted) frameCache.Insert(index, key->frame);
    if (betweenHermiteKeys && inserted) {
        KeyAt(index - 1)->params.pKeyParamsRight = ownCopy;
    } else {
        key_arrays::FreeTriple(tripleSlots, ownCopy);
    }
    return true;
}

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

    // Everything the insertion allocates is made before the list changes: without memory no key
    // is added and the list stays as it was.
    EnvelopeKey* added;
    try {
        added = key_arrays::NewKey(recordSlots, frame, 0.0f, pInterpolations[kTypeConstant]);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (!Insert(added, count == 0 || left == count - 1 ? count : left + 1)) {
        key_arrays::FreeKey(recordSlots, added);
        return -1;
    }

    if (count == 0 || left == count - 1) {
        SetKeyType(count, insertType);
        return count;
    }
    if (left == -1) {
        SetKeyType(0, insertType);
        return 0;
    }
    const int index = left + 1;
    if (GetKeyCount() == count) {
        pEngine->debugMessage(envelope_messages::kInsertFailed);
        key_arrays::FreeKey(recordSlots, added);
        return -1;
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

// A new Hermite key shares the triples of its Hermite neighbours and owns zero triples where a
// neighbour is missing or not Hermite. A Hermite neighbour that lacks the triple to share
// leaves the key a zero triple of its own, so that every Hermite key has both triples.
bool Kel_EnvelopeChannel::OwnsLeftWhenHermite(int index) {
    return !SharesLeftTriple(index) || KeyAt(index - 1)->params.pKeyParamsRight == nullptr;
}

bool Kel_EnvelopeChannel::OwnsRightWhenHermite(int index) {
    return !SharesRightTriple(index) || KeyAt(index + 1)->params.pKeyParamsLeft == nullptr;
}

void Kel_EnvelopeChannel::TakeHermiteArrays(int index, EnvelopeKey& key, key_arrays::PendingTriples& fresh) {
    InterpolationParams& params = key.params;
    params.pPrecalc = key_arrays::NewTangentPair(key);

    if (SharesRightTriple(index)) {
        KeyParams* shared = KeyAt(index + 1)->params.pKeyParamsLeft;
        if (shared == nullptr) {
            pEngine->debugMessage(envelope_messages::kHermiteNeighbourWithoutTriple);
            shared = fresh.TakeRight();
        }
        params.pKeyParamsRight = shared;
    } else {
        params.pKeyParamsRight = fresh.TakeRight();
    }

    if (SharesLeftTriple(index)) {
        KeyParams* shared = KeyAt(index - 1)->params.pKeyParamsRight;
        params.pKeyParamsLeft = shared != nullptr ? shared : fresh.TakeLeft();
    } else {
        params.pKeyParamsLeft = fresh.TakeLeft();
    }
}

void Kel_EnvelopeChannel::ChangeInterpolation(int index, uint8_t type) noexcept {
    EnvelopeKey* key = KeyAt(index);
    Stamp();
    if (key == nullptr || type >= kTypeCount) return;
    // The arrays of a Hermite key are made first: without memory for them the key stays as it was.
    key_arrays::PendingTriples fresh(tripleSlots);
    if (type == kTypeHermite && !fresh.Make(OwnsLeftWhenHermite(index), OwnsRightWhenHermite(index))) return;
    if (IsHermite(index)) GiveUpArrays(index, *key);
    key->params.pKeyParamsLeft = nullptr;
    key->params.pKeyParamsRight = nullptr;
    key->params.pPrecalc = nullptr;
    key->pInterpolation = pInterpolations[type];
    if (type == kTypeHermite) TakeHermiteArrays(index, *key, fresh);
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
        if (key != nullptr && key->pInterpolation != nullptr) RecalcTangentsOf(at, *key);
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
        if (key != nullptr && key->pInterpolation != nullptr) RecalcTangentsOf(i, *key);
    }
}

// The channel's own interpolators are known by their address: the Hermite one's computation
// runs here, the other two compute nothing. Any other interpolator is asked.
void Kel_EnvelopeChannel::RecalcTangentsOf(int index, const EnvelopeKey& key) {
    Interpolation* const interpolation = key.pInterpolation;
    if (interpolation == pInterpolations[kTypeHermite]) {
        key_tangents::Recalc(&keyList, index);
    } else if (interpolation != pInterpolations[kTypeConstant] && interpolation != pInterpolations[kTypeLinear]) {
        interpolation->RecalcTangents(index, &keyList);
    }
}
