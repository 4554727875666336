// Type 1: a straight line from the key's value to the next key's value, in single precision.
#include "envelope/interpolation/Interpolation.h"
#include "envelope/interpolation/SegmentEdge.h"

LinInterpolation::LinInterpolation() : Interpolation() { nParams = 0; }
LinInterpolation::LinInterpolation(const LinInterpolation& other) = default;
LinInterpolation& LinInterpolation::operator=(const LinInterpolation& other) = default;

float LinInterpolation::CalculateValue(int index, Tov_List* keys, float position) {
    float value;
    if (segment_edge::Answers(index, keys, value)) return value;
    const float p0 = segment_edge::KeyAt(keys, index)->params.value;
    const float p1 = segment_edge::KeyAt(keys, index + 1)->params.value;
    const float difference = p1 - p0;
    const float product = difference * position;
    return product + p0;
}

uint8_t LinInterpolation::GetType() { return kTypeLinear; }
