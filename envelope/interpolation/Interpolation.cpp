// Type 0: the curve holds the key's value up to the next key.
#include "envelope/interpolation/Interpolation.h"

#include "envelope/interpolation/SegmentEdge.h"

Interpolation::Interpolation() : nParams(0) {}
Interpolation::Interpolation(const Interpolation& other) = default;
Interpolation& Interpolation::operator=(const Interpolation& other) = default;
Interpolation::~Interpolation() = default;

float Interpolation::CalculateValue(int index, Tov_List* keys, float /*position*/) {
    float value;
    // The last key and an index outside the list are answered here, so the read below has a key.
    if (segment_edge::Answers(index, keys, value)) return value;
    return segment_edge::KeyAt(keys, index)->params.value;
}

// One getter serves the derived types too: HerInterpolation's constructor sets nParams to 2 after
// this base has set 0.
int Interpolation::GetNParams() { return nParams; }

void Interpolation::SetParam(int, int, Tov_List*, float) {}

uint8_t Interpolation::GetType() { return kTypeConstant; }

// LinInterpolation inherits this.
void Interpolation::RecalcTangents(int, Tov_List*) {}
