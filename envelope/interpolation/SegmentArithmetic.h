// The arithmetic of the segments and of a Hermite key's tangents, in one place for the
// interpolators, the channel's inline evaluation and the benchmarks' references, so that every
// path rounds identically. Linear segments run in single precision; for Hermite segments and
// tangents the powers of the position are formed in single precision, then everything runs in
// double in the written order and is rounded once to float. The build keeps the compiler from
// fusing or reordering these operations.
#pragma once

#include <cstdint>
#include <cstring>

#include "envelope/EnvelopeKey.h"

namespace segment_arithmetic {

// A result that is not a number, always with the same bits. Which operand's NaN an operation
// passes on is the processor's choice, and the compiler's operand order decides it; with NaN
// values among the keys, two inlined copies of the same arithmetic could give NaNs of opposite
// sign, so that the evaluations' paths, or a copy and a reload of a tangent, differed.
// A tangent's NaN has the bits of 0 / 0 on x86; a segment's the positive quiet NaN, the one a
// time that is not a number most often carries and that its segment passed on before.
inline constexpr uint32_t kTangentNaNBits = 0xFFC00000u;
inline constexpr uint32_t kSegmentNaNBits = 0x7FC00000u;

// The NaN comes from a call, so that the test is a branch, seldom taken, and not a selection
// on the result's chain of dependent operations.
template <uint32_t bits>
[[gnu::cold, gnu::noinline]] float NaNWithBits() {
    const uint32_t value = bits;
    float nan;
    std::memcpy(&nan, &value, sizeof nan);
    return nan;
}
template <uint32_t bits>
inline float SameNaN(float rounded) {
    return rounded == rounded ? rounded : NaNWithBits<bits>();
}

inline float TangentOrNaN(double tangent) { return SameNaN<kTangentNaNBits>(static_cast<float>(tangent)); }

// From p0 at position 0 to p1 at position 1: difference, product, sum; a NaN result with the
// segments' NaN bits.
inline float Linear(float p0, float p1, float position) {
    const float difference = p1 - p0;
    const float product = difference * position;
    return SameNaN<kSegmentNaNBits>(product + p0);
}

// The cubic Hermite segment from p0 to p1, leaving with m0 and arriving with m1; a NaN result
// with the segments' NaN bits.
inline float Hermite(float p0, float p1, float m0, float m1, float position) {
    const float xf2 = position * position;
    const float xf3 = xf2 * position;
    const double x = position;
    const double x2 = xf2;
    const double x3 = xf3;
    const double h00 = (2.0 * x3 - 3.0 * x2) + 1.0;
    const double h01 = 3.0 * x2 - 2.0 * x3;
    const double h10 = (x3 - 2.0 * x2) + x;
    const double h11 = x3 - x2;
    const double dp0 = p0;
    const double dp1 = p1;
    const double dm0 = m0;
    const double dm1 = m1;
    return SameNaN<kSegmentNaNBits>(static_cast<float>(((h00 * dp0 + h01 * dp1) + h10 * dm0) + h11 * dm1));
}

// The frames and values of the keys i - 1, i, i + 1 and i + 2 around a Hermite key i.
struct Neighbourhood {
    float frame[4];
    float value[4];
};

// The Kochanek-Bartels tangent pair of key i: entry 0 leaves the key, drawn from its left
// triple; entry 1 arrives at key i + 1, drawn from its right triple. A zero span gives
// 0 / 0 = NaN where no segment reads it; every NaN is stored as TangentOrNaN's.
inline void Tangents(const Neighbourhood& keys, const KeyParams& left, const KeyParams& right, float* pair) {
    const double t0 = keys.frame[0], t1 = keys.frame[1], t2 = keys.frame[2], t3 = keys.frame[3];
    const double v0 = keys.value[0], v1 = keys.value[1], v2 = keys.value[2], v3 = keys.value[3];
    const double l0 = left.component[0], l1 = left.component[1], l2 = left.component[2];
    const double r0 = right.component[0], r1 = right.component[1], r2 = right.component[2];

    const double numerator = (t2 - t1) * 2.0;

    const double a0 = (1.0 + l1) * (1.0 - l0) * (1.0 + l2) * 0.5 * (v1 - v0);
    const double b0 = (1.0 - l1) * (1.0 - l0) * (1.0 - l2) * 0.5 * (v2 - v1);
    const double s0 = numerator / (t2 - t0);

    const double a1 = (1.0 + r1) * (1.0 - r0) * (1.0 - r2) * 0.5 * (v2 - v1);
    const double b1 = (1.0 - r1) * (1.0 - r0) * (1.0 + r2) * 0.5 * (v3 - v2);
    const double s1 = numerator / (t3 - t1);

    pair[0] = TangentOrNaN((a0 + b0) * s0);
    pair[1] = TangentOrNaN((a1 + b1) * s1);
}

}  // namespace segment_arithmetic
