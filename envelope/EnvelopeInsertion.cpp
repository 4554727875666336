// Adding keys, typing them, and recomputing the tangents around a change.
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "envelope/Envelope.h"
#include "envelope/EnvelopeMessages.h"
#include "envelope/internal/EnvelopeInternals.h"
#include "envelope/internal/KeyStore.h"
#include "host/Tov_Engine.h"

void Kel_EnvelopeChannel::SetInsertType(uint8_t type) noexcept {
    if (type < kTypeCount) insertType = type;
}

uint8_t Kel_EnvelopeChannel::GetInsertType() noexcept { return insertType; }

// An envelope that is exactly an envelope calls its own operations directly here, as the
// virtual table would; a derived channel through the table, so that its overrides are called.
// After the last key of an envelope that is exactly one, the key is appended typed
// (KeyStore::AppendTyped) and the tangents computed that the general way's UpdateTangents
// computes there, those of the last three keys, in its order. The general way stamps four
// times with nothing in between to read the stamp; the append stamps once, where the general
// way stamps last.
int Kel_EnvelopeChannel::AddKey(float frame) noexcept {
    KeyStore& store = KeyStore::Of(*this);
    const bool exact = store.IsExactlyEnvelope();
    const EnvelopeKey* last = exact ? store.LastKeyBefore(frame) : nullptr;
    if (last != nullptr) {
        const int index = store.AppendTyped(frame, insertType, *last);
        EnvelopeInternals::Stamp(*this);
        if (index >= 0) store.RecalcLastTangents();
        return index;
    }
    const int left = exact ? Kel_EnvelopeChannel::GetLeftKey(frame) : GetLeftKey(frame);
    EnvelopeInternals::Stamp(*this);
    // A frame that is not a number has no place in the frame order.
    if (std::isnan(frame)) return -1;
    const int count = store.CountKeys();
    if (left >= 0 && count > 0) {
        const EnvelopeKey* leftKey = store.KeyAt(left);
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
        added = store.NewKey(frame, 0.0f);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (!store.Insert(added, count == 0 || left == count - 1 ? count : left + 1)) {
        store.FreeKey(added);
        return -1;
    }

    auto typeAdded = [&](int index) {
        if (exact) {
            Kel_EnvelopeChannel::SetKeyType(index, insertType);
        } else {
            SetKeyType(index, insertType);
        }
        return index;
    };
    if (count == 0 || left == count - 1) return typeAdded(count);
    if (left == -1) return typeAdded(0);
    if (store.CountKeys() == count) {
        pEngine->debugMessage(envelope_messages::kInsertFailed);
        store.FreeKey(added);
        return -1;
    }
    return typeAdded(left + 1);
}

void Kel_EnvelopeChannel::SetKeyType(int index, uint8_t type) noexcept {
    EnvelopeInternals::Stamp(*this);
    const KeyStore& store = KeyStore::Of(*this);
    if (store.KeyAt(index) == nullptr) return;
    if (store.IsExactlyEnvelope()) {
        Kel_EnvelopeChannel::ChangeInterpolation(index, type);
        Kel_EnvelopeChannel::UpdateTangents(index);
    } else {
        ChangeInterpolation(index, type);
        UpdateTangents(index);
    }
}

// Without memory for a Hermite key's arrays the key stays as it was.
void Kel_EnvelopeChannel::ChangeInterpolation(int index, uint8_t type) noexcept {
    KeyStore& store = KeyStore::Of(*this);
    const EnvelopeKey* key = store.KeyAt(index);
    EnvelopeInternals::Stamp(*this);
    if (key == nullptr || type >= kTypeCount) return;
    store.Retype(index, type);
}

// A key's tangents are drawn from its left neighbour, itself and the two keys after it, so a
// change at k reaches the tangents of k + 1, k, k - 1 and k - 2.
void Kel_EnvelopeChannel::UpdateTangents(int index) noexcept {
    KeyStore& store = KeyStore::Of(*this);
    const int count = store.CountKeys();
    if (count == 0) return;
    EnvelopeInternals::Stamp(*this);
    const int64_t k = index;
    for (const int64_t j : {k + 1, k, k - 1, k - 2}) {
        if (j >= 0 && j < count) store.RecalcTangentsOf(static_cast<int>(j));
    }
}

// What UpdateTangents over every index computes, with each key computed once: computing a key
// reads no tangents, so the order and the repetitions do not change the result.
void EnvelopeInternals::UpdateAllTangents(Kel_EnvelopeChannel& envelope) {
    KeyStore& store = KeyStore::Of(envelope);
    if (store.Count() == 0) return;
    Stamp(envelope);
    store.RecalcAllTangents();
}
