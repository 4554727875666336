// Allocation and release of an envelope's key records and of the arrays that Hermite keys
// carry, from the envelope's slot pools (SlotPool.h). Each free sets the pointer to null, so
// that no array is freed twice through the same reference.
//
// A record's slot also holds the room of the key's tangent pair, right behind the record: a
// Hermite key's pair points there, is made with the key's type and goes with the record.
// Triples, which neighbours share, come from a pool of their own.
#pragma once

#include <new>

#include "envelope/EnvelopeKey.h"
#include "envelope/internal/SlotPool.h"

namespace key_arrays {

// What a record's slot holds: the record, then the room of its tangent pair (56 bytes), not
// padded to a cache line. The evaluations read the evaluation layout rather than the records
// while it is ready, so a slot that straddles two lines costs only the record path.
struct KeySlot {
    EnvelopeKey key;
    float pair[2];
};
static_assert(sizeof(KeySlot) == sizeof(EnvelopeKey) + 2 * sizeof(float), "a record and its pair, unpadded");

// The pools of an envelope's records and of its triples.
inline SlotPool RecordPool() { return SlotPool(sizeof(KeySlot), alignof(KeySlot)); }
inline SlotPool TriplePool() { return SlotPool(sizeof(KeyParams), alignof(KeyParams)); }

// A constant key without arrays at the frame, with the value; throws std::bad_alloc.
inline EnvelopeKey* NewKey(SlotPool& records, float frame, float value, Interpolation* constant) {
    EnvelopeKey* key = &(new (records.Take()) KeySlot())->key;
    key->frame = frame;
    key->params.value = value;
    key->pInterpolation = constant;
    return key;
}

inline void FreeKey(SlotPool& records, EnvelopeKey*& key) {
    records.Give(key);
    key = nullptr;
}

// The room of the key's tangent pair in the key's slot.
inline float* PairRoomOf(EnvelopeKey& key) { return reinterpret_cast<KeySlot*>(&key)->pair; }
inline const float* PairRoomOf(const EnvelopeKey& key) { return reinterpret_cast<const KeySlot*>(&key)->pair; }

// The key's tangent pair, holding 0.0, 0.0. Needs no memory beyond the record's.
inline float* NewTangentPair(EnvelopeKey& key) {
    float* pair = PairRoomOf(key);
    pair[0] = 0.0f;
    pair[1] = 0.0f;
    return pair;
}

// Gives up the key's tangent pair; its room stays with the record.
inline void FreeTangentPair(float*& pair) { pair = nullptr; }

// A triple holding the components; throws std::bad_alloc.
inline KeyParams* NewTriple(SlotPool& triples, const KeyParams& components = KeyParams{{0.0f, 0.0f, 0.0f}}) {
    return new (triples.Take()) KeyParams(components);
}

inline void FreeTriple(SlotPool& triples, KeyParams*& triple) {
    triples.Give(triple);
    triple = nullptr;
}

// Release's frees: the pools reuse these slots only once every slot is back and rewound.
inline void ForgetKey(SlotPool& records, EnvelopeKey*& key) {
    records.Forget(key);
    key = nullptr;
}

inline void ForgetTriple(SlotPool& triples, KeyParams*& triple) {
    triples.Forget(triple);
    triple = nullptr;
}

// Zeroed triples made ahead of a change and handed over once the change can no longer fail;
// whatever is not handed over goes back to the pool with this object. Making them never
// throws.
class PendingTriples {
public:
    explicit PendingTriples(SlotPool& triples_) : triples(triples_) {}
    ~PendingTriples() { Drop(); }
    PendingTriples(const PendingTriples&) = delete;
    PendingTriples& operator=(const PendingTriples&) = delete;

    // A left and a right triple where asked for; false when memory runs out.
    bool Make(bool withLeft, bool withRight) noexcept {
        Drop();
        try {
            if (withLeft) left = NewTriple(triples);
            if (withRight) right = NewTriple(triples);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    KeyParams* TakeLeft() { return Take(left); }
    KeyParams* TakeRight() { return Take(right); }

private:
    void Drop() {
        FreeTriple(triples, left);
        FreeTriple(triples, right);
    }

    static KeyParams* Take(KeyParams*& held) {
        KeyParams* taken = held;
        held = nullptr;
        return taken;
    }

    SlotPool& triples;
    KeyParams* left = nullptr;
    KeyParams* right = nullptr;
};

}  // namespace key_arrays
