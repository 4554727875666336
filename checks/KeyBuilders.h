// Building an envelope's keys through its own operations, and reaching the key records and
// their triples. Plain helpers, shared by the unit tests, the allocation tests and the fuzz
// seeds.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "envelope/Envelope.h"

// A key to build: frame, value, type code and, for a Hermite key, a tension. A builder gives a
// tension other than 0 through SetKeyParameter once the key has its type.
struct KeySpec {
    float frame;
    float value;
    uint8_t type;
    float tension = 0.0f;
};

// Adds the keys, given in ascending frame order, through AddKey and SetKeyValue, then gives
// each its type through SetKeyType, so that the arrays are linked as the channel links them.
inline void AddKeys(Kel_EnvelopeChannel& envelope, std::initializer_list<KeySpec> keys) {
    for (const KeySpec& key : keys) envelope.SetKeyValue(envelope.AddKey(key.frame), key.value);
    int index = 0;
    for (const KeySpec& key : keys) {
        envelope.SetKeyType(index, key.type);
        if (key.tension != 0.0f) envelope.SetKeyParameter(index, 0, key.tension);
        ++index;
    }
}

// Adds the keys, given in ascending frame order, each through AddKey with its own type as the
// insert type, then SetKeyValue; the envelope's insert type is restored afterwards.
inline void InsertKeys(Kel_EnvelopeChannel& envelope, const std::vector<KeySpec>& keys) {
    const uint8_t insertType = envelope.GetInsertType();
    for (const KeySpec& key : keys) {
        envelope.SetInsertType(key.type);
        const int index = envelope.AddKey(key.frame);
        envelope.SetKeyValue(index, key.value);
        if (key.tension != 0.0f) envelope.SetKeyParameter(index, 0, key.tension);
    }
    envelope.SetInsertType(insertType);
}

// Adds the keys one by one, as a user keys a curve: AddKey with the envelope's insert type,
// then SetKeyValue and SetKeyType. The tangents are not recomputed after a tension.
inline void BuildKeys(Kel_EnvelopeChannel& envelope, const std::vector<KeySpec>& keys) {
    for (const KeySpec& key : keys) {
        const int index = envelope.AddKey(key.frame);
        envelope.SetKeyValue(index, key.value);
        envelope.SetKeyType(index, key.type);
        if (key.tension != 0.0f) envelope.SetKeyParameter(index, 0, key.tension);
    }
}

// Recomputes the tangents of every key, as after a load or a copy.
inline void UpdateAllTangents(Kel_EnvelopeChannel& envelope) {
    for (int i = 0; i < envelope.GetKeyCount(); ++i) envelope.UpdateTangents(i);
}

// The record of the key at the index, also of an envelope whose GetItem hides one; the caller
// must know that the key exists.
inline EnvelopeKey& KeyRecord(Kel_EnvelopeChannel& envelope, int index) {
    return *static_cast<EnvelopeKey*>(envelope.Kel_EnvelopeChannel::GetItem(index));
}

inline void SetTriple(KeyParams* triple, float tension, float bias, float continuity) {
    triple->component[0] = tension;
    triple->component[1] = bias;
    triple->component[2] = continuity;
}

// The key's three components through SetKeyParameter, which recomputes no tangent.
inline void SetComponents(Kel_EnvelopeChannel& envelope, int index, float tension, float bias, float continuity) {
    envelope.SetKeyParameter(index, 0, tension);
    envelope.SetKeyParameter(index, 1, bias);
    envelope.SetKeyParameter(index, 2, continuity);
}
