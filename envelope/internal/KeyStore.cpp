#include "envelope/internal/KeyStore.h"

#include <new>

#include "envelope/interpolation/KeyTangents.h"

KeyStore::KeyStore(Kel_EnvelopeChannel& owner_)
    : owner(owner_), recordSlots(key_arrays::RecordPool()), tripleSlots(key_arrays::TriplePool()) {
    static_assert(sizeof(KeyStore) <= Kel_EnvelopeChannel::kKeyStoreRoom, "the key store outgrew its room");
    static_assert(alignof(KeyStore) <= Kel_EnvelopeChannel::kKeyStoreAlignment, "the room is not aligned for it");
}

bool KeyStore::Insert(EnvelopeKey* key, int index) {
    const bool betweenHermiteKeys = SharesLeftTriple(index) && IsHermite(index);
    KeyParams* ownCopy = nullptr;
    try {
        if (betweenHermiteKeys) {
            const KeyParams* present = KeyAt(index - 1)->params.pKeyParamsRight;
            ownCopy = key_arrays::NewTriple(tripleSlots, present != nullptr ? *present : KeyParams{{0.0f, 0.0f, 0.0f}});
        }
        frameCache.Reserve(static_cast<size_t>(List().GetItemCount()) + 1);
        if (index == CountKeys()) {
            List().AddItem(key);
        } else {
            List().InsertItem(key, index);
        }
    } catch (const std::bad_alloc&) {
        key_arrays::FreeTriple(tripleSlots, ownCopy);
        return false;
    }
    const bool inserted = KeyAt(index) == key;
    if (inserted) frameCache.Insert(index, key->frame);
    if (inserted) layout.Drop(false);  // the entries after the key would have to move
    if (betweenHermiteKeys && inserted) {
        KeyAt(index - 1)->params.pKeyParamsRight = ownCopy;
    } else {
        key_arrays::FreeTriple(tripleSlots, ownCopy);
    }
    return true;
}

EnvelopeKey* KeyStore::Take(int index) {
    EnvelopeKey* key = KeyAt(index);
    if (key == nullptr) return nullptr;
    InterpolationParams& params = key->params;
    const bool hermite = IsHermite(index);
    if (hermite) key_arrays::FreeTangentPair(params.pPrecalc);

    // The triples the key shares, or would share as a Hermite key.
    const bool sharesLeft = SharesLeftTriple(index);
    const bool sharesRight = SharesRightTriple(index);
    if (sharesLeft && sharesRight) {
        // The neighbours become adjacent and must share one triple: the right one's left triple.
        // What the left one gives up is the key's left triple when the key is Hermite, else
        // the left one's own right triple.
        KeyParams*& leftRight = KeyAt(index - 1)->params.pKeyParamsRight;
        key_arrays::FreeTriple(tripleSlots, leftRight);
        leftRight = KeyAt(index + 1)->params.pKeyParamsLeft;
        params.pKeyParamsLeft = nullptr;
        params.pKeyParamsRight = nullptr;
    } else if (hermite) {
        // A triple shared with a Hermite neighbour stays with it, now as its own.
        if (sharesLeft) {
            key_arrays::FreeTriple(tripleSlots, params.pKeyParamsRight);
        } else if (sharesRight) {
            key_arrays::FreeTriple(tripleSlots, params.pKeyParamsLeft);
        } else {
            key_arrays::FreeTriple(tripleSlots, params.pKeyParamsLeft);
            key_arrays::FreeTriple(tripleSlots, params.pKeyParamsRight);
        }
    }

    List().RemoveItem(index);
    frameCache.Remove(index);
    if (LayoutInStep()) {
        if (index == Count()) {
            RefreshLayout(index - 1, index - 1);  // the entries before stay where they are
        } else {
            layout.Drop(false);
        }
    }
    if (List().GetItemCount() == 0) {  // no record is left to be written behind its back
        frameCache.Clear();
        layout.Drop(true);
    }
    return key;
}

void KeyStore::SetFrame(int index, float frame) {
    EnvelopeKey* key = KeyAt(index);
    if (key == nullptr) return;
    key->frame = frame;
    frameCache.Set(index, frame);
}

void KeyStore::SetValue(int index, float value) {
    EnvelopeKey* key = KeyAt(index);
    if (key == nullptr) return;
    key->params.value = value;
    RefreshLayout(index, index);
}

// Frees each array once: a triple shared by keys i and i + 1 goes with key i + 1, as its left
// triple; a key's own right triple goes with the key. Keys go in ascending order, so the key
// after the one being freed is still there to be asked. Once all are back, the pools hand out
// their slots again from the first, so that a curve built anew lies in order where this one lay.
void KeyStore::ReleaseAll() {
    for (int i = 0; i < CountKeys(); ++i) {
        EnvelopeKey* key = KeyAt(i);
        if (key == nullptr) continue;
        if (IsHermite(i)) {
            InterpolationParams& params = key->params;
            key_arrays::FreeTangentPair(params.pPrecalc);
            if (!SharesRightTriple(i)) key_arrays::ForgetTriple(tripleSlots, params.pKeyParamsRight);
            key_arrays::ForgetTriple(tripleSlots, params.pKeyParamsLeft);
        }
        key_arrays::ForgetKey(recordSlots, key);
        List().SetItem(nullptr, i);
    }
    List().ReleaseItems();
    frameCache.Clear();
    layout.Drop(true);
    recordSlots.Rewind();
    tripleSlots.Rewind();
}

// The frames go into the cache as the keys come. A list that ends up with another count than
// n (a derived source may answer another count as it is copied) has its cache filled from the
// keys at the end.
void KeyStore::StartBuilding(int n) {
    layout.Drop(true);  // built from the keys by the first evaluation after them
    List().Allocate(n);
    builtFrames = frameCache.Refill(static_cast<size_t>(n));
    buildRoom = static_cast<uint32_t>(n);
    built = 0;
}

EnvelopeKey* KeyStore::Append(float frame, float value) {
    EnvelopeKey* key = NewKey(frame, value);
    try {
        List().AddItem(key);
    } catch (const std::bad_alloc&) {
        FreeKey(key);
        throw;
    }
    if (built < buildRoom) builtFrames[built] = frame;
    ++built;
    return key;
}

// The right triple is always made: a Hermite key after this one takes it as its left triple.
// The left triple is made first, as Retype makes it (OwnsLeftWhenHermite).
void KeyStore::MakeLastHermite(bool sharesLeft) {
    const int index = List().GetItemCount() - 1;
    KeyParams* shared = sharesLeft ? KeyAt(index - 1)->params.pKeyParamsRight : nullptr;
    key_arrays::PendingTriples fresh(tripleSlots);
    if (!fresh.Make(shared == nullptr, true)) throw std::bad_alloc();
    AttachHermiteArrays(*KeyAt(index), shared, nullptr, fresh);
}

void KeyStore::FinishBuilding() {
    const auto n = static_cast<size_t>(List().GetItemCount());
    if (built != buildRoom || n != built) {
        float* frames = frameCache.Refill(n);
        for (size_t i = 0; i < n; ++i) frames[i] = KeyAt(static_cast<int>(i))->frame;
    }
    builtFrames = nullptr;
    frameCache.Seal();
}

// The channel's own interpolators are known by their address: the Hermite one's computation
// runs here, the other two compute nothing. Any other interpolator is asked.
// Not const: the tangents it writes are the store's, though they live behind the owner's list.
void KeyStore::RecalcTangentsOf(int index) {  // NOLINT(readability-make-member-function-const)
    const EnvelopeKey* key = KeyAt(index);
    if (key == nullptr || key->pInterpolation == nullptr) return;
    Interpolation* const interpolation = key->pInterpolation;
    if (interpolation == Interpolator(kTypeHermite)) {
        key_tangents::Recalc(&List(), index);
        RefreshLayout(index, index);
    } else if (interpolation != Interpolator(kTypeConstant) && interpolation != Interpolator(kTypeLinear)) {
        interpolation->RecalcTangents(index, &List());
        layout.Drop(false);  // it may have written any key
    }
}

// Computing a key reads no tangents, so the order does not change the result.
void KeyStore::RecalcAllTangents() {
    const int count = List().GetItemCount();
    for (int i = 0; i < count; ++i) RecalcTangentsOf(i);
}
