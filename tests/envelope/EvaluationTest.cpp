// The curve's value: CalculateFloat at a given time, GetFloat at the current time (kept in
// floatValue), and AtKey.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "checks/FloatBits.h"
#include "checks/KeyBuilders.h"
#include "envelope/Envelope.h"
#include "envelope/internal/EnvelopeInspector.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestEngine.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A float channel on "Value" that answers a time the test sets and counts how often it is read.
class TimeSource : public Kel_FloatChannel {
public:
    float GetFloat() override {
        ++reads;
        return floatValue;
    }
    int reads = 0;
};

// An envelope that reads its time from a TimeSource, without a timer service.
class EnvelopeEvaluation : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(envelope.SetChild(0, &time)); }
    float FloatAt(float t) {
        time.floatValue = t;
        return envelope.GetFloat();
    }

    TestEngine engine;
    Kel_EnvelopeChannel envelope;
    TimeSource time;
};

TEST_F(EnvelopeEvaluation, NoKeysAnswerTheStoredValueWithoutReadingTheTime) {
    EXPECT_EQ(envelope.CalculateFloat(3.0f), 0.0f);
    EXPECT_EQ(envelope.GetFloat(), 0.0f);
    envelope.floatValue = 42.5f;
    EXPECT_EQ(FloatAt(3.0f), 42.5f);
    EXPECT_EQ(envelope.CalculateFloat(3.0f), 0.0f);
    EXPECT_EQ(time.reads, 0);
}

// Hermite keys at 0, 10 and 30 with values equal to their frames draw the line value = time;
// the child answering 15 puts the time in segment 1 at position 0.25.
TEST_F(EnvelopeEvaluation, HermiteKeysOnALineAnswerTheTime) {
    AddKeys(envelope, {{0.0f, 0.0f, kTypeHermite}, {10.0f, 10.0f, kTypeHermite}, {30.0f, 30.0f, kTypeHermite}});
    EXPECT_EQ(FloatAt(15.0f), 15.0f);
    EXPECT_EQ(envelope.floatValue, 15.0f);
    EXPECT_EQ(FloatAt(20.0f), 20.0f);
    EXPECT_EQ(envelope.CalculateFloat(5.0f), 5.0f);
    EXPECT_EQ(envelope.GetKeyPrecalc(0, 0), 10.0f);
    EXPECT_EQ(envelope.GetKeyPrecalc(0, 1), 10.0f);
    EXPECT_EQ(envelope.GetKeyPrecalc(1, 0), 20.0f);
    EXPECT_EQ(envelope.GetKeyPrecalc(1, 1), 20.0f);
    EXPECT_EQ(envelope.GetKeyPrecalc(2, 0), 0.0f);
    EXPECT_TRUE(std::isnan(envelope.GetKeyPrecalc(2, 1)));
}

TEST_F(EnvelopeEvaluation, GetFloatStoresWhatItAnswers) {
    AddKeys(envelope, {{0.0f, 0.0f, kTypeLinear}, {10.0f, 10.0f, kTypeLinear}});
    const float cases[][2] = {{2.5f, 2.5f}, {-4.0f, 0.0f}, {12.0f, 10.0f}, {10.0f, 10.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        envelope.floatValue = -99.0f;
        EXPECT_EQ(FloatAt(c[0]), c[1]) << c[0];
        EXPECT_EQ(envelope.floatValue, c[1]) << c[0];
        EXPECT_EQ(envelope.CalculateFloat(c[0]), c[1]) << c[0];
    }
    EXPECT_EQ(time.reads, 5);  // one read per evaluation

    // With every key gone the last stored value is answered.
    FloatAt(7.5f);
    envelope.Release();
    EXPECT_EQ(FloatAt(1.0f), 7.5f);
}

TEST_F(EnvelopeEvaluation, CalculateFloatLeavesTheStoredValue) {
    AddKeys(envelope, {{0.0f, 0.0f, kTypeLinear}, {10.0f, 10.0f, kTypeLinear}});
    envelope.floatValue = -99.0f;
    for (const float t : {-1.0f, 0.0f, 2.5f, 10.0f, 11.0f, kNaN}) envelope.CalculateFloat(t);
    EXPECT_EQ(envelope.floatValue, -99.0f);
    EXPECT_EQ(time.reads, 0);
}

// Ends take the end keys' values, keys their own, and segments their left key's interpolator.
TEST_F(EnvelopeEvaluation, EndsKeysAndSegmentsOfEachType) {
    AddKeys(envelope, {{0.0f, 2.0f, kTypeConstant},
                       {4.0f, 6.0f, kTypeLinear},
                       {8.0f, 10.0f, kTypeHermite},
                       {12.0f, 10.0f, kTypeHermite},
                       {16.0f, -3.0f, kTypeLinear}});
    const float cases[][2] = {
        {-1.0f, 2.0f}, {0.0f, 2.0f},   {2.0f, 2.0f},   {4.0f, 6.0f},   {5.0f, 7.0f},
        {8.0f, 10.0f}, {12.0f, 10.0f}, {16.0f, -3.0f}, {30.0f, -3.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(envelope.CalculateFloat(c[0]), c[1]) << c[0];
        EXPECT_EQ(FloatAt(c[0]), c[1]) << c[0];
    }
    // Inside the Hermite segments both evaluations answer the left key's interpolator at the
    // normalised position.
    Tov_List* keys = const_cast<Tov_List*>(&EnvelopeInspector(envelope).Keys());
    const struct {
        float time;
        int left;
    } inside[] = {{8.5f, 2}, {9.0f, 2}, {10.75f, 2}, {11.9f, 2}, {13.0f, 3}, {15.5f, 3}};
    for (const auto& c : inside) {
        const float from = envelope.GetKeyFrame(c.left);
        const float position = (c.time - from) / (envelope.GetKeyFrame(c.left + 1) - from);
        const float expected = KeyRecord(envelope, c.left).pInterpolation->CalculateValue(c.left, keys, position);
        EXPECT_EQ(BitsOf(envelope.CalculateFloat(c.time)), BitsOf(expected)) << c.time;
        EXPECT_EQ(BitsOf(FloatAt(c.time)), BitsOf(expected)) << c.time;
    }
}

TEST_F(EnvelopeEvaluation, OneKeyAnswersItsValueAtEveryTime) {
    AddKeys(envelope, {{5.0f, 3.0f, kTypeHermite}});
    for (const float t : {-1e9f, 0.0f, 4.999f, 5.0f, 5.001f, 1e9f}) {
        EXPECT_EQ(envelope.CalculateFloat(t), 3.0f) << t;
        EXPECT_EQ(FloatAt(t), 3.0f) << t;
    }
}

// Among up to 25 keys a time that is not a number finds no segment: 0.0, and nothing stored.
TEST_F(EnvelopeEvaluation, NaNTimeAmongFewKeysAnswersZeroWithoutStoring) {
    AddKeys(envelope, {{0.0f, 1.0f, kTypeLinear}, {10.0f, 2.0f, kTypeLinear}, {20.0f, 3.0f, kTypeLinear}});
    envelope.floatValue = 8.0f;
    EXPECT_EQ(BitsOf(FloatAt(kNaN)), BitsOf(0.0f));
    EXPECT_EQ(envelope.floatValue, 8.0f);
    EXPECT_EQ(BitsOf(envelope.CalculateFloat(kNaN)), BitsOf(0.0f));
}

// 26 keys with the last two at one frame (as a load may bring): a time that is not a number
// lands on that segment of zero length, where GetFloat answers its left key's value and
// CalculateFloat, which has no such test, runs the segment at a NaN position.
TEST_F(EnvelopeEvaluation, ZeroLengthSegmentGivesItsLeftValue) {
    for (int i = 0; i < 26; ++i) {
        const int index = envelope.AddKey(static_cast<float>(i));
        envelope.SetKeyValue(index, static_cast<float>(100 + i));
        envelope.SetKeyType(index, kTypeLinear);
    }
    KeyRecord(envelope, 25).frame = 24.0f;
    envelope.floatValue = 0.0f;
    EXPECT_EQ(FloatAt(kNaN), 124.0f);
    EXPECT_EQ(envelope.floatValue, 124.0f);
    EXPECT_TRUE(std::isnan(envelope.CalculateFloat(kNaN)));
    EXPECT_EQ(FloatAt(24.0f), 125.0f);  // at the last frame: the last key's value
    EXPECT_EQ(FloatAt(23.5f), 123.5f);
}

TEST_F(EnvelopeEvaluation, NaNTimeAmongManyKeysRunsTheSegmentBeforeTheLastKey) {
    for (int i = 0; i < 26; ++i) {
        const int index = envelope.AddKey(static_cast<float>(i));
        envelope.SetKeyValue(index, static_cast<float>(i));
        envelope.SetKeyType(index, kTypeConstant);
    }
    envelope.floatValue = -1.0f;
    EXPECT_EQ(FloatAt(kNaN), 24.0f);  // constant segment 24 holds its value at any position
    EXPECT_EQ(envelope.floatValue, 24.0f);
    EXPECT_EQ(envelope.CalculateFloat(kNaN), 24.0f);
}

TEST_F(EnvelopeEvaluation, AtKeyReadsTheTimeOnEveryCall) {
    for (const float t : {0.0f, -0.0f}) {
        time.floatValue = t;
        EXPECT_TRUE(envelope.AtKey()) << "no keys, time 0";
    }
    for (const float t : {1.0f, -2.0f, kNaN}) {
        time.floatValue = t;
        EXPECT_FALSE(envelope.AtKey()) << "no keys, time " << t;
    }
    EXPECT_EQ(time.reads, 5);

    AddKeys(envelope, {{0.0f, 1.0f, kTypeHermite}, {10.0f, 2.0f, kTypeHermite}, {20.0f, 3.0f, kTypeHermite}});
    const struct {
        float time;
        bool atKey;
    } cases[] = {{10.0f, true},  {0.0f, true},   {20.0f, true}, {15.0f, false}, {std::nextafter(10.0f, 0.0f), false},
                 {-1.0f, false}, {25.0f, false}, {kNaN, false}};
    for (const auto& c : cases) {
        time.floatValue = c.time;
        EXPECT_EQ(envelope.AtKey(), c.atKey) << c.time;
    }
}

TEST(EnvelopeEvaluationStamp, EvaluationsDoNotStamp) {
    FakeClock clock(100);
    TestEngine engine;
    Kel_EnvelopeChannel envelope;
    AddKeys(envelope, {{0.0f, 1.0f, kTypeHermite}, {10.0f, 2.0f, kTypeHermite}});
    envelope.SetTimeStamp(3u);
    clock.Set(200);
    envelope.GetFloat();
    envelope.CalculateFloat(5.0f);
    envelope.AtKey();
    envelope.GetLeftKey(5.0f);
    envelope.GetRightKey(5.0f);
    envelope.GetClosestKey(5.0f);
    EXPECT_EQ(envelope.GetTimeStamp(), 3u);
}

}  // namespace
