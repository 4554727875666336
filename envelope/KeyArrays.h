// Allocation and release of the arrays that Hermite keys carry. Each free sets the pointer to
// null, so that no array is freed twice through the same reference.
#pragma once

#include "envelope/EnvelopeKey.h"

namespace key_arrays {

inline float* NewTangentPair() { return new float[2]{0.0f, 0.0f}; }

inline KeyParams* NewZeroTriple() { return new KeyParams{{0.0f, 0.0f, 0.0f}}; }

// A new triple holding the components of `source`; zeros when there is none.
inline KeyParams* NewTripleCopy(const KeyParams* source) {
    return source != nullptr ? new KeyParams(*source) : NewZeroTriple();
}

inline void FreeTangentPair(float*& pair) {
    delete[] pair;
    pair = nullptr;
}

inline void FreeTriple(KeyParams*& triple) {
    delete triple;
    triple = nullptr;
}

}  // namespace key_arrays
