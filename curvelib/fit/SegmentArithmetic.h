// A segment's value as the module computes it, rounding for rounding: the position in single
// precision, a linear segment in single precision, a Hermite segment's basis from single
// precision powers summed in double. The fitter predicts its keys' errors with these; the
// module's own evaluation has the last word.
#pragma once

namespace envhost {

// The normalised position of a time in the segment from frame `left` to frame `right`.
inline float SegmentPosition(float time, float left, float right) { return (time - left) / (right - left); }

// A linear segment from p0 to p1 at position x.
inline float LinearSegmentValue(float p0, float p1, float x) { return (p1 - p0) * x + p0; }

// The cubic Hermite basis at a position: weights of p0, p1, the leaving and the arriving tangent.
struct HermiteBasis {
    double h00, h01, h10, h11;
};

inline HermiteBasis HermiteBasisAt(float x) {
    const float x2 = x * x;
    const float x3 = x2 * x;
    const double d1 = x, d2 = x2, d3 = x3;
    return {(2.0 * d3 - 3.0 * d2) + 1.0, 3.0 * d2 - 2.0 * d3, (d3 - 2.0 * d2) + d1, d3 - d2};
}

// A Hermite segment's value: tangents per unit of position, as the keys' tangent pairs hold them.
inline float HermiteSegmentValue(const HermiteBasis& h, float p0, float p1, float m0, float m1) {
    return static_cast<float>(((h.h00 * p0 + h.h01 * p1) + h.h10 * m0) + h.h11 * m1);
}

}  // namespace envhost
