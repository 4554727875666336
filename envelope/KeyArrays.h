// Allocation and release of the arrays that Hermite keys carry. Each free sets the pointer to
// null, so that no array is freed twice through the same reference.
#pragma once

#include <new>

#include "envelope/EnvelopeKey.h"

namespace key_arrays {

inline KeyParams* NewZeroTriple() { return new KeyParams{{0.0f, 0.0f, 0.0f}}; }

inline void FreeTangentPair(float*& pair) {
    delete[] pair;
    pair = nullptr;
}

inline void FreeTriple(KeyParams*& triple) {
    delete triple;
    triple = nullptr;
}

// Zeroed arrays made ahead of a change and handed over once the change can no longer fail;
// whatever is not handed over is freed with this object. Making them never throws.
class PendingArrays {
public:
    PendingArrays() = default;
    ~PendingArrays() {
        FreeTangentPair(pair);
        FreeTriple(left);
        FreeTriple(right);
    }
    PendingArrays(const PendingArrays&) = delete;
    PendingArrays& operator=(const PendingArrays&) = delete;

    // A tangent pair, and a left and a right triple where asked for; false when memory runs out.
    bool Make(bool withLeft, bool withRight) noexcept {
        FreeTangentPair(pair);
        FreeTriple(left);
        FreeTriple(right);
        pair = new (std::nothrow) float[2]{0.0f, 0.0f};
        if (withLeft) left = new (std::nothrow) KeyParams{{0.0f, 0.0f, 0.0f}};
        if (withRight) right = new (std::nothrow) KeyParams{{0.0f, 0.0f, 0.0f}};
        return pair != nullptr && (!withLeft || left != nullptr) && (!withRight || right != nullptr);
    }

    float* TakePair() { return Take(pair); }
    KeyParams* TakeLeft() { return Take(left); }
    KeyParams* TakeRight() { return Take(right); }

private:
    template <typename T>
    static T* Take(T*& held) {
        T* taken = held;
        held = nullptr;
        return taken;
    }

    float* pair = nullptr;
    KeyParams* left = nullptr;
    KeyParams* right = nullptr;
};

}  // namespace key_arrays
