// AddKey's insertion after the last key: the key is made typed, without the questions that an
// insertion among keys and a retyping ask. After the last key nothing is shared across the new
// key and no key after it has triples to share, so the steps of Insert and Retype reduce to
// these, in their order: the record, the room in the frame cache, the list entry, the frame,
// then the left triple (unless the key before shares its right one) and the right triple.
#include <algorithm>
#include <new>

#include "envelope/internal/KeyStore.h"
#include "envelope/interpolation/KeyTangents.h"

int KeyStore::AppendTyped(float frame, uint8_t type, const EnvelopeKey& last) {
    const int index = Count();
    EnvelopeKey* key = nullptr;
    try {
        key = NewKey(frame, 0.0f);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    try {
        // A layout in step keeps its entries, should the frame cache grow.
        frameCache.ReserveOneMore(LayoutInStep());
        // An entry stored at the count appends it as AddItem does, without AddItem's move of
        // the entries after the place (none here); it is never refused.
        List().SetItem(key, index);
    } catch (const std::bad_alloc&) {
        FreeKey(key);
        return -1;
    }
    frameCache.Append(frame);
    if (type == kTypeHermite) {
        // MakeLastHermite(SharesLeftTriple(index)), with the key before already in hand. Without
        // memory for the triples the key stays constant, in the list, as Retype leaves it.
        const bool sharesLeft = TypeOf(last.pInterpolation) == kTypeHermite;
        KeyParams* shared = sharesLeft ? last.params.pKeyParamsRight : nullptr;
        key_arrays::PendingTriples fresh(tripleSlots);
        if (fresh.Make(shared == nullptr, true)) AttachHermiteArrays(*key, shared, nullptr, fresh);
    } else if (type < kTypeCount) {
        key->pInterpolation = Interpolator(type);  // as TypeLast types the last key
    }
    return index;
}

// The channel's own Hermite keys are computed here from their neighbours, clamped to the list
// as key_tangents::Recalc clamps them; any other key as RecalcTangentsOf computes it. From four
// keys on, when the last four are there and the last three have the channel's own
// interpolators (or none), the four are looked up once for the three computations: nothing
// else is then called that could change the list between them.
void KeyStore::RecalcLastTangents() {
    const int count = Count();
    if (count >= 4) {
        const EnvelopeKey* a = KeyAt(count - 4);
        const EnvelopeKey* b = KeyAt(count - 3);
        const EnvelopeKey* c = KeyAt(count - 2);
        const EnvelopeKey* d = KeyAt(count - 1);
        if (a != nullptr && b != nullptr && c != nullptr && d != nullptr && IsOwnInterpolator(b->pInterpolation) &&
            IsOwnInterpolator(c->pInterpolation) && IsOwnInterpolator(d->pInterpolation)) {
            Interpolation* const hermite = Interpolator(kTypeHermite);
            if (d->pInterpolation == hermite) key_tangents::RecalcAmong(c, *d, d, d);
            if (c->pInterpolation == hermite) key_tangents::RecalcAmong(b, *c, d, d);
            if (b->pInterpolation == hermite) key_tangents::RecalcAmong(a, *b, c, d);
            RefreshLayout(count - 3, count - 1);
            return;
        }
    }
    for (int j = count - 1; j >= 0 && j >= count - 3; --j) {
        const EnvelopeKey* key = KeyAt(j);
        if (key != nullptr && key->pInterpolation == Interpolator(kTypeHermite)) {
            key_tangents::RecalcAmong(KeyAt(std::max(j - 1, 0)), *key, KeyAt(std::min(j + 1, count - 1)),
                                      KeyAt(std::min(j + 2, count - 1)));
        } else {
            RecalcTangentsOf(j);
        }
    }
    RefreshLayout(count - 3, count - 1);
}
