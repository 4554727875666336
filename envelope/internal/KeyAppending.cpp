// AddKey's insertion after the last key: the key is made typed, without the questions that an
// insertion among keys and a retyping ask. After the last key nothing is shared across the new
// key and no key after it has triples to share, so the steps of Insert and Retype reduce to
// these, in their order: the record, the room in the frame cache, the list entry, the frame,
// then the left triple (unless the key before shares its right one) and the right triple.
#include <new>

#include "envelope/internal/KeyStore.h"

int KeyStore::AppendTyped(float frame, uint8_t type) {
    const int index = Count();
    EnvelopeKey* key = nullptr;
    try {
        key = NewKey(frame, 0.0f);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    try {
        frameCache.Reserve(static_cast<size_t>(index) + 1);
        List().AddItem(key);  // an entry at the count is never refused
    } catch (const std::bad_alloc&) {
        FreeKey(key);
        return -1;
    }
    frameCache.Insert(index, frame);
    if (type == kTypeHermite) {
        try {
            MakeLastHermite(SharesLeftTriple(index));
        } catch (const std::bad_alloc&) {
            // The key stays constant, in the list, as Retype leaves it without memory.
        }
    } else if (type < kTypeCount) {
        TypeLast(type);
    }
    return index;
}
