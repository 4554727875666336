// The peer that the envelope's evaluation is measured beside: OpenSceneGraph's
// osgAnimation::FloatCubicBezierSampler over the same Hermite curve. Each segment becomes the
// Bezier segment with control points p0 + m0 / 3 and p1 - m1 / 3, which is the same cubic; the
// peer evaluates it in single precision from a double time, so its values agree with the
// envelope's to rounding only.
#pragma once

#include <osg/ref_ptr>
#include <osgAnimation/Sampler>

#include "bench/FlatCurve.h"

class PeerCurve {
public:
    // The curve of Hermite keys, from its flat copy; keys of other types are not represented.
    explicit PeerCurve(const FlatCurve& curve) : sampler(new osgAnimation::FloatCubicBezierSampler) {
        osgAnimation::FloatCubicBezierKeyframeContainer* keys = sampler->getOrCreateKeyframeContainer();
        const size_t n = curve.frames.size();
        for (size_t i = 0; i < n; ++i) {
            const float p0 = curve.values[i];
            const float p1 = i + 1 < n ? curve.values[i + 1] : p0;
            const float m0 = i + 1 < n ? curve.leaving[i] : 0.0f;
            const float m1 = i + 1 < n && curve.types[i + 1] == kTypeHermite ? curve.arriving[i] : 0.0f;
            keys->push_back(osgAnimation::FloatCubicBezierKeyframe(
                curve.frames[i], osgAnimation::FloatCubicBezier(p0, p0 + m0 / 3.0f, p1 - m1 / 3.0f)));
        }
    }

    float Evaluate(float time) const {
        float value = 0.0f;
        sampler->getValueAt(time, value);
        return value;
    }

    // Whether every key is one the peer represents.
    static bool Represents(const FlatCurve& curve) {
        return std::all_of(curve.types.begin(), curve.types.end(), [](uint8_t type) { return type == kTypeHermite; });
    }

private:
    osg::ref_ptr<osgAnimation::FloatCubicBezierSampler> sampler;
};
