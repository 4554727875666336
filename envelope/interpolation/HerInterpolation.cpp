// Type 2: a cubic Hermite segment whose tangents, stored with the key, follow Kochanek and
// Bartels; the arithmetic of both is in SegmentArithmetic.h.
#include "envelope/interpolation/Interpolation.h"
#include "envelope/interpolation/KeyTangents.h"
#include "envelope/interpolation/SegmentArithmetic.h"
#include "envelope/interpolation/SegmentEdge.h"
#include "envelope/interpolation/SegmentRules.h"

HerInterpolation::HerInterpolation() : Interpolation() { nParams = 2; }
HerInterpolation::HerInterpolation(const HerInterpolation& other) = default;
HerInterpolation& HerInterpolation::operator=(const HerInterpolation& other) = default;

float HerInterpolation::CalculateValue(int index, Tov_List* keys, float position) {
    float value;
    if (segment_edge::Answers(index, keys, value)) return value;
    const EnvelopeKey* left = segment_edge::KeyAt(keys, index);
    if (!segment_edge::HasHermiteArrays(*left)) return left->params.value;  // its value holds, as for a constant key
    const EnvelopeKey* right = segment_edge::KeyAt(keys, index + 1);

    const float arriving = segment_rules::ArrivingTangent(left->params.pPrecalc[1], right->pInterpolation->GetType());
    return segment_arithmetic::Hermite(left->params.value, right->params.value, left->params.pPrecalc[0], arriving,
                                       position);
}

void HerInterpolation::SetParam(int, int, Tov_List*, float) {}

uint8_t HerInterpolation::GetType() { return kTypeHermite; }

// The computation lives in KeyTangents.h, which the channel's passes over many keys share.
void HerInterpolation::RecalcTangents(int index, Tov_List* keys) { key_tangents::Recalc(keys, index); }
