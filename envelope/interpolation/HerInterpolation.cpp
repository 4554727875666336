// Type 2: a cubic Hermite segment whose tangents, stored with the key, follow Kochanek and
// Bartels. The powers of the position are formed in single precision, then everything runs in
// double in the written order and is rounded once to float; the build keeps the compiler from
// fusing or reordering these operations.
#include "envelope/interpolation/Interpolation.h"
#include "envelope/interpolation/SegmentEdge.h"

namespace {

// Whether the key carries what a Hermite key has: its tangent pair and both triples. A key
// without them, which only a list that the channel did not build can hold, is treated as no
// Hermite key by both operations.
bool HasHermiteArrays(const EnvelopeKey& key) {
    const InterpolationParams& params = key.params;
    return params.pPrecalc != nullptr && params.pKeyParamsLeft != nullptr && params.pKeyParamsRight != nullptr;
}

}  // namespace

HerInterpolation::HerInterpolation() : Interpolation() { nParams = 2; }
HerInterpolation::HerInterpolation(const HerInterpolation& other) = default;
HerInterpolation& HerInterpolation::operator=(const HerInterpolation& other) = default;

float HerInterpolation::CalculateValue(int index, Tov_List* keys, float position) {
    float value;
    if (segment_edge::Answers(index, keys, value)) return value;
    const EnvelopeKey* left = segment_edge::KeyAt(keys, index);
    if (!HasHermiteArrays(*left)) return left->params.value;  // its value holds, as for a constant key
    const EnvelopeKey* right = segment_edge::KeyAt(keys, index + 1);

    const float xf2 = position * position;
    const float xf3 = xf2 * position;
    const double x = position;
    const double x2 = xf2;
    const double x3 = xf3;
    const double h00 = (2.0 * x3 - 3.0 * x2) + 1.0;
    const double h01 = 3.0 * x2 - 2.0 * x3;
    const double h10 = (x3 - 2.0 * x2) + x;
    const double h11 = x3 - x2;

    const double p0 = left->params.value;
    const double p1 = right->params.value;
    const double m0 = left->params.pPrecalc[0];
    // The arriving tangent counts only when the segment ends at a Hermite key.
    const double m1 = right->pInterpolation->GetType() == kTypeHermite ? left->params.pPrecalc[1] : 0.0;
    return static_cast<float>(((h00 * p0 + h01 * p1) + h10 * m0) + h11 * m1);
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

    const double t0 = before->frame, t1 = key->frame, t2 = next->frame, t3 = after->frame;
    const double v0 = before->params.value, v1 = key->params.value;
    const double v2 = next->params.value, v3 = after->params.value;
    if (!HasHermiteArrays(*key)) return;  // nothing to compute
    float* tangents = key->params.pPrecalc;
    const KeyParams& left = *key->params.pKeyParamsLeft;
    const KeyParams& right = *key->params.pKeyParamsRight;
    const double l0 = left.component[0], l1 = left.component[1], l2 = left.component[2];
    const double r0 = right.component[0], r1 = right.component[1], r2 = right.component[2];

    const double numerator = (t2 - t1) * 2.0;

    const double a0 = (1.0 + l1) * (1.0 - l0) * (1.0 + l2) * 0.5 * (v1 - v0);
    const double b0 = (1.0 - l1) * (1.0 - l0) * (1.0 - l2) * 0.5 * (v2 - v1);
    const double s0 = numerator / (t2 - t0);

    const double a1 = (1.0 + r1) * (1.0 - r0) * (1.0 - r2) * 0.5 * (v2 - v1);
    const double b1 = (1.0 - r1) * (1.0 - r0) * (1.0 + r2) * 0.5 * (v3 - v2);
    const double s1 = numerator / (t3 - t1);

    tangents[0] = static_cast<float>((a0 + b0) * s0);
    tangents[1] = static_cast<float>((a1 + b1) * s1);
}
