// The lookups and evaluations call the envelope's own operations directly only for an object
// that is exactly an envelope, and compute a segment themselves only when its key points at one
// of the channel's own interpolators. A derived channel's overrides and an interpolator
// installed on a key are still called; the segments computed directly round as the
// interpolators do.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "checks/FloatBits.h"
#include "checks/KeyBuilders.h"
#include "envelope/Envelope.h"
#include "envelope/internal/EnvelopeInspector.h"
#include "tests/support/TestEngine.h"

namespace {

// A derived channel whose left-key search answers key 0 for every time inside the keys.
class FirstSegmentEnvelope : public Kel_EnvelopeChannel {
public:
    int GetLeftKey(float time) noexcept override {
        ++searches;
        const int left = Kel_EnvelopeChannel::GetLeftKey(time);
        return left >= 0 && left < GetKeyCount() - 1 ? 0 : left;
    }
    int searches = 0;
};

// A derived channel whose frames read 100 more than the records hold.
class ShiftedFrameEnvelope : public Kel_EnvelopeChannel {
public:
    float GetKeyFrame(int index) noexcept override { return Kel_EnvelopeChannel::GetKeyFrame(index) + 100.0f; }
};

// An interpolator of a type code of its own that answers a fixed value and counts its calls.
class CountingInterpolation : public Interpolation {
public:
    explicit CountingInterpolation(uint8_t type_) : type(type_) {}
    float CalculateValue(int, Tov_List*, float position) override {
        ++calculations;
        return 1000.0f + position;
    }
    uint8_t GetType() override {
        ++typeQueries;
        return type;
    }
    uint8_t type;
    int calculations = 0;
    int typeQueries = 0;
};

class TimeSource : public Kel_FloatChannel {};

// Linear and Hermite keys at 0, 10, 20 and 30, values 0, 10, 5 and 8.
void BuildCurve(Kel_EnvelopeChannel& envelope) {
    AddKeys(envelope, {{0.0f, 0.0f, kTypeLinear},
                       {10.0f, 10.0f, kTypeHermite},
                       {20.0f, 5.0f, kTypeHermite},
                       {30.0f, 8.0f, kTypeHermite}});
}

TEST(DirectCalls, OverriddenLeftKeySearchIsCalledByEveryLookupAndEvaluation) {
    TestEngine engine;
    FirstSegmentEnvelope derived;
    Kel_EnvelopeChannel plain;
    BuildCurve(derived);
    BuildCurve(plain);
    derived.searches = 0;  // AddKey searched too
    TimeSource time;
    ASSERT_TRUE(derived.SetChild(0, &time));
    time.floatValue = 25.0f;

    // At 25 the plain envelope finds segment 2, the derived one the linear segment 0, from 0 to
    // 10, at position 2.5.
    const float expected = 25.0f;
    EXPECT_EQ(derived.CalculateFloat(25.0f), expected);
    EXPECT_EQ(derived.GetFloat(), expected);
    EXPECT_NE(plain.CalculateFloat(25.0f), expected);
    EXPECT_EQ(derived.GetRightKey(25.0f), 1);
    EXPECT_EQ(derived.GetClosestKey(25.0f), 1);
    EXPECT_EQ(plain.GetRightKey(25.0f), 3);
    EXPECT_FALSE(derived.AtKey());
    EXPECT_EQ(derived.searches, 5);
    EXPECT_EQ(derived.AddKey(25.0f), 1);  // AddKey finds its place through the override too
    derived.SetChild(0, nullptr);
}

TEST(DirectCalls, OverriddenFrameAccessorIsCalledByTheLookups) {
    TestEngine engine;
    ShiftedFrameEnvelope derived;
    BuildCurve(derived);
    TimeSource time;
    ASSERT_TRUE(derived.SetChild(0, &time));
    // The search reads the records (frames 0 to 30); the comparisons after it read the override.
    EXPECT_EQ(derived.GetRightKey(10.0f), 2);    // frame 10 reads 110: not on the key
    EXPECT_EQ(derived.GetClosestKey(16.0f), 1);  // 94 from frame 110, 104 from frame 120
    time.floatValue = 110.0f;                    // beyond the records' last frame: closest key 3, frame 130
    EXPECT_FALSE(derived.AtKey());
    time.floatValue = 130.0f;
    EXPECT_TRUE(derived.AtKey());
    derived.SetChild(0, nullptr);
}

TEST(DirectCalls, InterpolatorInstalledOnAKeyIsCalled) {
    TestEngine engine;
    for (const bool derivedChannel : {false, true}) {
        SCOPED_TRACE(derivedChannel);
        FirstSegmentEnvelope derived;
        Kel_EnvelopeChannel plain;
        Kel_EnvelopeChannel& envelope = derivedChannel ? static_cast<Kel_EnvelopeChannel&>(derived) : plain;
        BuildCurve(envelope);
        TimeSource time;
        ASSERT_TRUE(envelope.SetChild(0, &time));

        // A foreign interpolator at the start of the segment is asked for the segment's value.
        CountingInterpolation own(kTypeLinear);
        Interpolation* const linear = KeyRecord(envelope, 0).pInterpolation;
        KeyRecord(envelope, 0).pInterpolation = &own;
        time.floatValue = 5.0f;
        EXPECT_EQ(envelope.CalculateFloat(5.0f), 1000.5f);
        EXPECT_EQ(envelope.GetFloat(), 1000.5f);
        EXPECT_EQ(own.calculations, 2);
        KeyRecord(envelope, 0).pInterpolation = linear;

        // At the end of a Hermite segment it is asked for its type, which decides whether the
        // arriving tangent counts.
        if (derivedChannel) continue;  // the derived search would not reach segment 2
        const float withTangent = envelope.CalculateFloat(25.0f);
        Interpolation* const hermite = KeyRecord(envelope, 3).pInterpolation;
        CountingInterpolation ending(kTypeConstant);
        KeyRecord(envelope, 3).pInterpolation = &ending;
        const float withoutTangent = envelope.CalculateFloat(25.0f);
        EXPECT_GT(ending.typeQueries, 0);
        EXPECT_NE(withoutTangent, withTangent);
        ending.type = kTypeHermite;
        EXPECT_EQ(BitsOf(envelope.CalculateFloat(25.0f)), BitsOf(withTangent));
        KeyRecord(envelope, 3).pInterpolation = hermite;
        envelope.SetChild(0, nullptr);
    }
}

// Every type of segment, with tension, bias and continuity of several sizes: the value that
// CalculateFloat and GetFloat compute themselves has the bits of the segment's interpolator.
TEST(DirectCalls, DirectSegmentsRoundAsTheInterpolators) {
    TestEngine engine;
    Kel_EnvelopeChannel envelope;
    const uint8_t types[] = {kTypeHermite, kTypeHermite, kTypeLinear,  kTypeHermite, kTypeConstant,
                             kTypeHermite, kTypeHermite, kTypeHermite, kTypeLinear,  kTypeHermite};
    for (int i = 0; i < 10; ++i) {
        const int index = envelope.AddKey(static_cast<float>(i * i) * 0.7f);
        envelope.SetKeyValue(index, std::sin(static_cast<float>(i)) * 7.0f);
    }
    for (int i = 0; i < 10; ++i) {
        envelope.SetKeyType(i, types[i]);
        for (uint8_t c = 0; c < 3; ++c) envelope.SetKeyParameter(i, c, static_cast<float>((i + c) % 5) * 0.3f - 0.6f);
    }
    for (int i = 0; i < 10; ++i) envelope.UpdateTangents(i);
    TimeSource time;
    ASSERT_TRUE(envelope.SetChild(0, &time));
    auto* keys = const_cast<Tov_List*>(&EnvelopeInspector(envelope).Keys());
    int compared = 0;
    for (int step = 0; step <= 6400; ++step) {
        const float t = static_cast<float>(step) * 0.01f;
        const int left = envelope.GetLeftKey(t);
        // The first key's frame and the times outside the keys answer a key's value unevaluated.
        if (left < 0 || left >= envelope.GetKeyCount() - 1 || t <= envelope.GetKeyFrame(0)) continue;
        const EnvelopeKey& from = KeyRecord(envelope, left);
        const EnvelopeKey& to = KeyRecord(envelope, left + 1);
        const float position = (t - from.frame) / (to.frame - from.frame);
        const float expected = from.pInterpolation->CalculateValue(left, keys, position);
        ASSERT_EQ(BitsOf(envelope.CalculateFloat(t)), BitsOf(expected)) << "time " << t;
        time.floatValue = t;
        ASSERT_EQ(BitsOf(envelope.GetFloat()), BitsOf(expected)) << "time " << t;
        ++compared;
    }
    EXPECT_GT(compared, 5000);
    envelope.SetChild(0, nullptr);
}

// A Hermite key lacking one of its arrays, as only a list written through the records can
// hold, holds its value over its segment on the direct path as in its interpolator.
TEST(DirectCalls, HermiteKeyWithoutItsArraysHoldsItsValue) {
    TestEngine engine;
    Kel_EnvelopeChannel envelope;
    BuildCurve(envelope);
    InterpolationParams& params = KeyRecord(envelope, 1).params;
    KeyParams* const right = params.pKeyParamsRight;
    params.pKeyParamsRight = nullptr;
    EXPECT_EQ(envelope.CalculateFloat(15.0f), 10.0f);
    params.pKeyParamsRight = right;
    EXPECT_NE(envelope.CalculateFloat(15.0f), 10.0f);
}

}  // namespace
