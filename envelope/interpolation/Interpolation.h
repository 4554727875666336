// The interpolators: stateless objects that evaluate the segment starting at a key and compute
// a Hermite key's tangents. A channel owns one of each and points every key at the one of its
// type. Slots 0 to 4 are the binary interface; the virtual destructor comes after them. The
// slot order, the class names and the member nParams are fixed by the host: do not tidy them.
//
// The operations read the list as the channel keeps it, without testing it: every entry is a
// key, and every key has an interpolator. None of them throws.
#pragma once

#include <cstdint>

#include "envelope/EnvelopeExport.h"

class Tov_List;

// Type 0: the curve holds the key's value. Also the base class of the other two.
class ENVELOPE_API Interpolation {
public:
    Interpolation();
    Interpolation(const Interpolation& other);
    Interpolation& operator=(const Interpolation& other);

    // The curve in the segment that starts at key `index`, at the normalised position.
    // The last key answers its value; an index outside the list answers 0.0.
    virtual float CalculateValue(int index, Tov_List* keys, float position);
    // nParams widened to int.
    virtual int GetNParams();
    // No effect in any interpolator.
    virtual void SetParam(int param, int index, Tov_List* keys, float value);
    // The type code: 0.
    virtual uint8_t GetType();
    // Recomputes the key's tangent pair; no effect but for Hermite keys with their arrays.
    virtual void RecalcTangents(int index, Tov_List* keys);

    virtual ~Interpolation();

protected:
    uint8_t nParams;
};

// Type 1: straight line from the key's value to the next key's value.
class ENVELOPE_API LinInterpolation : public Interpolation {
public:
    LinInterpolation();
    LinInterpolation(const LinInterpolation& other);
    LinInterpolation& operator=(const LinInterpolation& other);

    float CalculateValue(int index, Tov_List* keys, float position) override;
    uint8_t GetType() override;  // 1
};

// Type 2: cubic Hermite segment with Kochanek-Bartels tangents stored in the keys. Both
// operations test the key for its tangent pair and both triples; a key that lacks any of them
// evaluates as a constant key and gets no tangents.
class ENVELOPE_API HerInterpolation : public Interpolation {
public:
    HerInterpolation();
    HerInterpolation(const HerInterpolation& other);
    HerInterpolation& operator=(const HerInterpolation& other);

    float CalculateValue(int index, Tov_List* keys, float position) override;
    void SetParam(int param, int index, Tov_List* keys, float value) override;  // no effect
    uint8_t GetType() override;                                                 // 2
    void RecalcTangents(int index, Tov_List* keys) override;
};
