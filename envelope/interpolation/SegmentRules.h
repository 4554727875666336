// The rules of a segment's value that every evaluation of a curve shares: the interpolators,
// the channel's own evaluation and any reader of a curve's keys outside the module.
// Header-only and constexpr: it adds no symbol to the module.
#pragma once

#include <cstdint>

#include "envelope/interpolation/InterpolationTypes.h"

namespace segment_rules {

// Whether a Hermite segment arrives at its right key with the left key's stored arriving
// tangent: exactly when the right key is Hermite. At a key of any other type it arrives with
// tangent 0.
constexpr bool ArrivingTangentCounts(uint8_t rightType) { return rightType == kTypeHermite; }

// The tangent with which a Hermite segment arrives: the stored one (the left key's tangent
// pair entry 1) where it counts, else 0.
constexpr float ArrivingTangent(float stored, uint8_t rightType) {
    return ArrivingTangentCounts(rightType) ? stored : 0.0f;
}

}  // namespace segment_rules
