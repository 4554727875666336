// Type 1: a straight line from the key's value to the next key's value, in single precision.
#include "envelope/interpolation/Interpolation.h"
#include "envelope/interpolation/SegmentArithmetic.h"
#include "envelope/interpolation/SegmentEdge.h"

LinInterpolation::LinInterpolation() : Interpolation() { nParams = 0; }
LinInterpolation::LinInterpolation(const LinInterpolation& other) = default;
LinInterpolation& LinInterpolation::operator=(const LinInterpolation& other) = default;

float LinInterpolation::CalculateValue(int index, Tov_List* keys, float position) {
    float value;
    if (segment_edge::Answers(index, keys, value)) return value;
    return segment_arithmetic::Linear(segment_edge::KeyAt(keys, index)->params.value,
                                      segment_edge::KeyAt(keys, index + 1)->params.value, position);
}

uint8_t LinInterpolation::GetType() { return kTypeLinear; }
