// The key record of an envelope and the arrays that Hermite keys carry.
//
// A key holds its frame, its value and a pointer to the channel's interpolator of its type.
// Hermite keys also hold a tangent pair and two TCB triples. Neighbouring Hermite keys share
// one triple: key i's right triple is key i + 1's left triple. Every triple has exactly one
// owner: a Hermite key owns its left triple, and its right triple only when it is the last key
// or its right neighbour is not Hermite. The channel frees the arrays before it deletes a key;
// the records themselves never free anything.
#pragma once

#include "envelope/interpolation/InterpolationTypes.h"

class Interpolation;

// A TCB triple: component 0 the tension, 1 the bias, 2 the continuity.
struct KeyParams {
    float component[3];
};

// A key's value and interpolation data. The pointers are null except on Hermite keys.
struct InterpolationParams {
    float value;
    float* pPrecalc;             // tangent pair: [0] leaving the key, [1] arriving at the next key
    KeyParams* pKeyParamsLeft;   // the key's own TCB parameters
    KeyParams* pKeyParamsRight;  // parameters of the arriving tangent; the next key's left triple
                                 // when that key is Hermite

    // Null pointers; the value is left for the creator to set.
    InterpolationParams() : pPrecalc(nullptr), pKeyParamsLeft(nullptr), pKeyParamsRight(nullptr) {}
    InterpolationParams(const InterpolationParams&) = default;
    // Copies every field, pointers included: the target then references the source's arrays.
    InterpolationParams& operator=(const InterpolationParams&) = default;
};

// One key of an envelope, created and deleted singly by its channel.
struct EnvelopeKey {
    float frame;
    InterpolationParams params;
    Interpolation* pInterpolation;  // the channel's interpolator of the key's type; not owned

    // Null pointers; frame and value are left for the creator to set.
    EnvelopeKey() : pInterpolation(nullptr) {}
    EnvelopeKey(const EnvelopeKey&) = default;
    // Copies every field, pointers included; nothing is allocated or freed.
    EnvelopeKey& operator=(const EnvelopeKey&) = default;
};
