// The lower bound that the envelope's figures are measured against: the same curve held as a
// structure of arrays (frames, values, tangents, types and triples) and evaluated with the
// envelope's arithmetic (SegmentArithmetic.h). Its two searches, a branch-free bisection and
// std::upper_bound, find the last segment start at or before the time, which for keys in
// ascending frame order is the segment CalculateFloat evaluates, so both answer bit for bit as
// CalculateFloat does. Load appends the keys of an envelope's saved blocks to the arrays and
// computes their tangents: the flat form of LoadChannel.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "envelope/BlockBytes.h"
#include "envelope/Envelope.h"
#include "envelope/interpolation/SegmentArithmetic.h"
#include "envelope/interpolation/SegmentRules.h"
#include "host/TovFileLoader.h"

struct FlatCurve {
    std::vector<float> frames;
    std::vector<float> values;
    std::vector<float> leaving;   // tangent pair entry 0
    std::vector<float> arriving;  // tangent pair entry 1
    std::vector<uint8_t> types;
    std::vector<KeyParams> leftTriples;   // the triples of Hermite keys, zeros for other keys
    std::vector<KeyParams> rightTriples;  // the next key's left triple when that key is Hermite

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

    // The last index whose frame is at or before the time, by halving a length without a branch.
    size_t BisectionLeft(float time) const {
        const float* f = frames.data();
        size_t base = 0;
        size_t length = frames.size() - 1;
        while (length > 1) {
            const size_t half = length / 2;
            base = f[base + half] <= time ? base + half : base;
            length -= half;
        }
        return base;
    }

    size_t UpperBoundLeft(float time) const {
        return static_cast<size_t>(std::upper_bound(frames.begin(), frames.end(), time) - frames.begin()) - 1;
    }

    float EvaluateBisection(float time) const { return Evaluate(time, &FlatCurve::BisectionLeft); }
    float EvaluateUpperBound(float time) const { return Evaluate(time, &FlatCurve::UpperBoundLeft); }

    // The values at ascending times, walking the segments forward from one time to the next:
    // the flat form of a batch evaluation.
    void Sweep(const float* times, float* out, size_t count) const {
        const size_t n = frames.size();
        size_t l = 0;
        for (size_t i = 0; i < count; ++i) {
            const float time = times[i];
            if (n == 0) {
                out[i] = 0.0f;
            } else if (frames[0] >= time) {
                out[i] = values[0];
            } else if (time >= frames[n - 1]) {
                out[i] = values[n - 1];
            } else {
                while (frames[l + 1] <= time) ++l;
                out[i] = Segment(l, time);
            }
        }
    }

    // Appends a Hermite key with zero triples after the last key and computes the tangents
    // that change: those of the last three keys, as AddKey in frame order computes them.
    void AppendHermite(float frame, float value) {
        frames.push_back(frame);
        values.push_back(value);
        types.push_back(kTypeHermite);
        leftTriples.push_back(KeyParams{{0.0f, 0.0f, 0.0f}});
        rightTriples.push_back(KeyParams{{0.0f, 0.0f, 0.0f}});
        leaving.push_back(0.0f);
        arriving.push_back(0.0f);
        const size_t n = frames.size();
        for (size_t i = n >= 3 ? n - 3 : 0; i < n; ++i) RecalcTangents(i);
    }

    // Empties the arrays, keeping their capacity.
    void Clear() {
        frames.clear();
        values.clear();
        leaving.clear();
        arriving.clear();
        types.clear();
        leftTriples.clear();
        rightTriples.clear();
    }

    // Replaces the keys by those of the blocks "ENV1" and "TCBS"; false without them.
    bool Load(TovFileLoader& loader) {
        Clear();
        if (!loader.GetInfoIfTag("ENV1")) return false;
        const size_t n = static_cast<size_t>(loader.GetSizeDataBlock(false) / 9);
        const std::unique_ptr<uint8_t[]> keys = Read(loader);
        frames.reserve(n);
        values.reserve(n);
        types.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            frames.push_back(block_bytes::GetFloat(&keys[4 * i]));
            values.push_back(block_bytes::GetFloat(&keys[4 * (n + i)]));
            types.push_back(keys[8 * n + i]);
        }
        if (!loader.GetInfoIfTag("TCBS")) return false;
        const size_t m = static_cast<size_t>(loader.GetSizeDataBlock(false) / 12);
        const std::unique_ptr<uint8_t[]> triples = Read(loader);
        leftTriples.resize(n, KeyParams{{0.0f, 0.0f, 0.0f}});
        rightTriples.resize(n, KeyParams{{0.0f, 0.0f, 0.0f}});
        size_t t = 0;
        auto next = [&](KeyParams& triple) {
            if (t < m) {
                for (size_t c = 0; c < 3; ++c) triple.component[c] = block_bytes::GetFloat(&triples[4 * (c * m + t)]);
            }
            ++t;
        };
        for (size_t i = 0; i < n; ++i) {
            if (types[i] != kTypeHermite) continue;
            next(leftTriples[i]);
            if (i + 1 < n && types[i + 1] == kTypeHermite) continue;
            if (i + 1 < n) next(rightTriples[i]);
        }
        for (size_t i = 0; i + 1 < n; ++i) {
            if (types[i] == kTypeHermite && types[i + 1] == kTypeHermite) rightTriples[i] = leftTriples[i + 1];
        }
        leaving.resize(n, 0.0f);
        arriving.resize(n, 0.0f);
        for (size_t i = 0; i < n; ++i) {
            if (types[i] == kTypeHermite) RecalcTangents(i);
        }
        return true;
    }

    // Key i's tangent pair from its neighbours, the indices clamped to the keys.
    void RecalcTangents(size_t i) {
        const size_t n = frames.size();
        auto at = [&](size_t k) { return k >= n ? n - 1 : k; };
        const size_t before = i == 0 ? 0 : i - 1;
        const segment_arithmetic::Neighbourhood around{
            {frames[before], frames[i], frames[at(i + 1)], frames[at(i + 2)]},
            {values[before], values[i], values[at(i + 1)], values[at(i + 2)]}};
        float pair[2];
        segment_arithmetic::Tangents(around, leftTriples[i], rightTriples[i], pair);
        leaving[i] = pair[0];
        arriving[i] = pair[1];
    }

private:
    template <typename Search>
    float Evaluate(float time, Search search) const {
        const size_t n = frames.size();
        if (n == 0) return 0.0f;
        if (frames[0] >= time) return values[0];
        if (time >= frames[n - 1]) return values[n - 1];
        return Segment((this->*search)(time), time);
    }

    // The segment starting at key l, at a time within it.
    float Segment(size_t l, float time) const {
        const float position = (time - frames[l]) / (frames[l + 1] - frames[l]);
        switch (types[l]) {
            case kTypeLinear: return segment_arithmetic::Linear(values[l], values[l + 1], position);
            case kTypeHermite: {
                const float end = segment_rules::ArrivingTangent(arriving[l], types[l + 1]);
                return segment_arithmetic::Hermite(values[l], values[l + 1], leaving[l], end, position);
            }
            default: return values[l];
        }
    }

    // The current block, copied into a buffer of its size.
    static std::unique_ptr<uint8_t[]> Read(TovFileLoader& loader) {
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[static_cast<size_t>(loader.GetSizeDataBlock(false))]);
        loader.CopyTagDataToPointer(bytes.get());
        return bytes;
    }
};
