// The lower bound that the envelope's figures are measured against: the same curve held as a
// structure of arrays (frames, values, tangents and types), evaluated with the envelope's
// arithmetic and a branch-free bisection. It gives the same values as CalculateFloat for keys
// in ascending frame order.
#pragma once

#include <cstdint>
#include <vector>

#include "envelope/Envelope.h"

struct FlatCurve {
    std::vector<float> frames;
    std::vector<float> values;
    std::vector<float> leaving;   // tangent pair entry 0
    std::vector<float> arriving;  // tangent pair entry 1
    std::vector<uint8_t> types;

    // The envelope's keys and tangents, copied.
    static FlatCurve From(Kel_EnvelopeChannel& envelope) {
        FlatCurve curve;
        for (int i = 0; i < envelope.GetKeyCount(); ++i) {
            curve.frames.push_back(envelope.GetKeyFrame(i));
            curve.values.push_back(envelope.GetKeyValue(i));
            curve.leaving.push_back(envelope.GetKeyPrecalc(i, 0));
            curve.arriving.push_back(envelope.GetKeyPrecalc(i, 1));
            curve.types.push_back(envelope.GetKeyType(i));
        }
        return curve;
    }

    float Evaluate(float time) const {
        const size_t n = frames.size();
        if (n == 0) return 0.0f;
        if (frames[0] >= time) return values[0];
        if (time >= frames[n - 1]) return values[n - 1];
        // The last segment start at or before the time: base moves up by half the remaining
        // length where the frame there is at or before the time, without a branch.
        const float* f = frames.data();
        size_t base = 0;
        size_t length = n - 1;
        while (length > 1) {
            const size_t half = length / 2;
            base = f[base + half] <= time ? base + half : base;
            length -= half;
        }
        const size_t l = base;
        const float position = (time - f[l]) / (f[l + 1] - f[l]);
        switch (types[l]) {
            case kTypeLinear: {
                const float difference = values[l + 1] - values[l];
                const float product = difference * position;
                return product + values[l];
            }
            case kTypeHermite: {
                const float xf2 = position * position;
                const float xf3 = xf2 * position;
                const double x = position;
                const double x2 = xf2;
                const double x3 = xf3;
                const double h00 = (2.0 * x3 - 3.0 * x2) + 1.0;
                const double h01 = 3.0 * x2 - 2.0 * x3;
                const double h10 = (x3 - 2.0 * x2) + x;
                const double h11 = x3 - x2;
                const double p0 = values[l];
                const double p1 = values[l + 1];
                const double m0 = leaving[l];
                const double m1 = types[l + 1] == kTypeHermite ? arriving[l] : 0.0;
                return static_cast<float>(((h00 * p0 + h01 * p1) + h10 * m0) + h11 * m1);
            }
            default: return values[l];
        }
    }
};
