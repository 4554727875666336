// Helpers shared by the envelope's unit tests: building key lists, reaching key records, and
// comparing floats by their bits.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "envelope/Envelope.h"

// A key to build: frame, value and type code.
struct KeySpec {
    float frame;
    float value;
    uint8_t type;
};

// Adds the keys, given in ascending frame order, through AddKey and SetKeyValue, then gives
// each its type through SetKeyType, so that the arrays are linked as the channel links them.
inline void AddKeys(Kel_EnvelopeChannel& envelope, std::initializer_list<KeySpec> keys) {
    for (const KeySpec& key : keys) envelope.SetKeyValue(envelope.AddKey(key.frame), key.value);
    int index = 0;
    for (const KeySpec& key : keys) envelope.SetKeyType(index++, key.type);
}

// Adds the keys, given in ascending frame order, each through AddKey with its own type as the
// insert type, then SetKeyValue; the envelope's insert type is restored afterwards.
inline void InsertKeys(Kel_EnvelopeChannel& envelope, const std::vector<KeySpec>& keys) {
    const uint8_t insertType = envelope.GetInsertType();
    for (const KeySpec& key : keys) {
        envelope.SetInsertType(key.type);
        envelope.SetKeyValue(envelope.AddKey(key.frame), key.value);
    }
    envelope.SetInsertType(insertType);
}

// The record of the key at the index; the test must know that the key exists.
inline EnvelopeKey& KeyRecord(Kel_EnvelopeChannel& envelope, int index) {
    return *static_cast<EnvelopeKey*>(envelope.GetItem(index));
}

inline uint32_t BitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
