// Allocation and release of an envelope's key records and of the arrays that Hermite keys
// carry, all from the envelope's slot pools (SlotPool.h). Each free sets the pointer to null,
// so that no array is freed twice through the same reference.
#pragma once

#include <new>

#include "envelope/EnvelopeKey.h"
#include "envelope/SlotPool.h"

namespace key_arrays {

// A constant key without arrays at the frame, with the value; throws std::bad_alloc.
inline EnvelopeKey* NewKey(SlotPool& records, float frame, float value, Interpolation* constant) {
    auto* key = new (records.Take()) EnvelopeKey();
    key->frame = frame;
    key->params.value = value;
    key->pInterpolation = constant;
    return key;
}

inline void FreeKey(SlotPool& records, EnvelopeKey*& key) {
    records.Give(key);
    key = nullptr;
}

// A tangent pair holding 0.0, 0.0; throws std::bad_alloc.
inline float* NewTangentPair(SlotPool& pairs) {
    auto* pair = static_cast<float*>(pairs.Take());
    pair[0] = 0.0f;
    pair[1] = 0.0f;
    return pair;
}

// A triple holding the components; throws std::bad_alloc.
inline KeyParams* NewTriple(SlotPool& triples, const KeyParams& components = KeyParams{{0.0f, 0.0f, 0.0f}}) {
    return new (triples.Take()) KeyParams(components);
}

inline void FreeTangentPair(SlotPool& pairs, float*& pair) {
    pairs.Give(pair);
    pair = nullptr;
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

inline void ForgetTangentPair(SlotPool& pairs, float*& pair) {
    pairs.Forget(pair);
    pair = nullptr;
}

inline void ForgetTriple(SlotPool& triples, KeyParams*& triple) {
    triples.Forget(triple);
    triple = nullptr;
}

// Zeroed arrays made ahead of a change and handed over once the change can no longer fail;
// whatever is not handed over goes back to the pools with this object. Making them never
// throws.
class PendingArrays {
public:
    PendingArrays(SlotPool& pairs_, SlotPool& triples_) : pairs(pairs_), triples(triples_) {}
    ~PendingArrays() { Drop(); }
    PendingArrays(const PendingArrays&) = delete;
    PendingArrays& operator=(const PendingArrays&) = delete;

    // A tangent pair, and a left and a right triple where asked for; false when memory runs out.
    bool Make(bool withLeft, bool withRight) noexcept {
        Drop();
        try {
            pair = NewTangentPair(pairs);
            if (withLeft) left = NewTriple(triples);
            if (withRight) right = NewTriple(triples);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    float* TakePair() { return Take(pair); }
    KeyParams* TakeLeft() { return Take(left); }
    KeyParams* TakeRight() { return Take(right); }

private:
    void Drop() {
        FreeTangentPair(pairs, pair);
        FreeTriple(triples, left);
        FreeTriple(triples, right);
    }

    template <typename T>
    static T* Take(T*& held) {
        T* taken = held;
        held = nullptr;
        return taken;
    }

    SlotPool& pairs;
    SlotPool& triples;
    float* pair = nullptr;
    KeyParams* left = nullptr;
    KeyParams* right = nullptr;
};

}  // namespace key_arrays
