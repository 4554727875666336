// Type 2: a cubic Hermite segment whose tangents, stored with the key, follow Kochanek and
// Bartels; the arithmetic of both is in SegmentArithmetic.h.
#include "envelope/interpolation/Interpolation.h"
#include "envelope/interpolation/SegmentArithmetic.h"
#include "envelope/interpolation/SegmentEdge.h"

HerInterpolation::HerInterpolation() : Interpolation() { nParams = 2; }
HerInterpolation::HerInterpolation(const HerInterpolation& other) = default;
HerInterpolation& HerInterpolation::operator=(const HerInterpolation& other) = default;

float HerInterpolation::CalculateValue(int index, Tov_List* keys, float position) {
    float value;
    if (segment_edge::Answers(index, keys, value)) return value;
    const EnvelopeKey* left = segment_edge::KeyAt(keys, index);
    if (!segment_edge::HasHermiteArrays(*left)) return left->params.value;  // its value holds, as for a constant key
    const EnvelopeKey* right = segment_edge::KeyAt(keys, index + 1);

    // The arriving tangent counts only when the segment ends at a Hermite key.
    const float arriving = right->pInterpolation->GetType() == kTypeHermite ? left->params.pPrecalc[1] : 0.0f;
    return segment_arithmetic::Hermite(left->params.value, right->params.value, left->params.pPrecalc[0], arriving,
                                       position);
}

void HerInterpolation::SetParam(int, int, Tov_List*, float) {}

uint8_t HerInterpolation::GetType() { return kTypeHermite; }

// Entry 0 leaves the key, drawn from its left triple and the keys i - 1, i, i + 1; entry 1
// arrives at key i + 1, drawn from the right triple and the keys i, i + 1, i + 2. Indices are
// clamped to the list, so the ends and zero spans give 0 / 0 = NaN where no segment reads it.
void HerInterpolation::RecalcTangents(int index, Tov_List* keys) {
    const int count = keys != nullptr ? keys->GetItemCount() : 0;
    if (index < 0 || index >= count) return;
    auto clamped = [&](long long i) {
        const long long at = i < 0 ? 0 : (i >= count ? count - 1 : i);
        return segment_edge::KeyAt(keys, static_cast<int>(at));
    };
    const EnvelopeKey* before = clamped(static_cast<long long>(index) - 1);
    const EnvelopeKey* key = clamped(index);
    const EnvelopeKey* next = clamped(static_cast<long long>(index) + 1);
    const EnvelopeKey* after = clamped(static_cast<long long>(index) + 2);

    if (!segment_edge::HasHermiteArrays(*key)) return;  // nothing to compute
    const segment_arithmetic::Neighbourhood around{
        {before->frame, key->frame, next->frame, after->frame},
        {before->params.value, key->params.value, next->params.value, after->params.value}};
    segment_arithmetic::Tangents(around, *key->params.pKeyParamsLeft, *key->params.pKeyParamsRight,
                                 key->params.pPrecalc);
}
