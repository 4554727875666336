// CalculateFloats: the batch evaluation answers, time by time, what CalculateFloat answers, bit
// for bit, whatever the order of the times, on curves of every search size, for envelopes that
// search the frame cache, the records as written, and a derived channel's own operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "checks/FloatBits.h"
#include "checks/KeyBuilders.h"
#include "envelope/Envelope.h"
#include "tests/support/TestEngine.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// n keys of every type in turn, at irregular frames, with values and tensions from a seed.
std::vector<KeySpec> MixedKeys(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> gap(0.01f, 3.0f);
    std::uniform_real_distribution<float> value(-10.0f, 10.0f);
    std::vector<KeySpec> keys;
    float frame = -5.0f;
    for (int i = 0; i < n; ++i) {
        const auto type = static_cast<uint8_t>(random() % 3);
        keys.push_back({frame, value(random), type, type == kTypeHermite ? value(random) / 20.0f : 0.0f});
        frame += gap(random);
    }
    return keys;
}

// Times around and between the frames: each frame and its neighbouring floats, points inside
// the segments, beyond both ends, the infinities and NaN.
std::vector<float> TimesAround(Kel_EnvelopeChannel& envelope) {
    std::vector<float> times = {-kInf, kInf, std::nanf(""), -1e30f, 1e30f, 0.0f, -0.0f};
    const int n = envelope.GetKeyCount();
    for (int i = 0; i < n; ++i) {
        const float frame = envelope.GetKeyFrame(i);
        times.insert(times.end(), {frame, std::nextafter(frame, kInf), std::nextafter(frame, -kInf)});
        if (i + 1 < n) {
            const float next = envelope.GetKeyFrame(i + 1);
            for (const float part : {0.25f, 0.5f, 0.9f}) times.push_back(frame + (next - frame) * part);
        }
    }
    return times;
}

// The orders a caller may give: ascending (sampling), descending, shuffled, and ascending with
// repeats and a NaN in the middle.
std::vector<std::vector<float>> Orders(std::vector<float> times) {
    std::vector<float> numbers;
    std::copy_if(times.begin(), times.end(), std::back_inserter(numbers), [](float t) { return !std::isnan(t); });
    std::sort(numbers.begin(), numbers.end());
    std::vector<float> descending(numbers.rbegin(), numbers.rend());
    std::vector<float> shuffled = times;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
    std::vector<float> repeated;
    for (const float t : numbers) repeated.insert(repeated.end(), {t, t});
    repeated.insert(repeated.begin() + static_cast<std::ptrdiff_t>(repeated.size() / 2), std::nanf(""));
    return {numbers, descending, shuffled, repeated};
}

// The first time at which the batch and CalculateFloat differ, or an empty text.
std::string FirstDifference(Kel_EnvelopeChannel& envelope, const std::vector<float>& times) {
    std::vector<float> values(times.size(), -123.0f);
    envelope.CalculateFloats(times.data(), values.data(), static_cast<int>(times.size()));
    for (size_t i = 0; i < times.size(); ++i) {
        const float single = envelope.CalculateFloat(times[i]);
        if (BitsOf(values[i]) != BitsOf(single)) {
            return "at " + std::to_string(times[i]) + " (index " + std::to_string(i) +
                   "): " + std::to_string(values[i]) + " instead of " + std::to_string(single);
        }
    }
    return {};
}

// A channel whose evaluation is its own: the batch must call it for each time.
class ShiftedEnvelope : public Kel_EnvelopeChannel {
public:
    float CalculateFloat(float time) noexcept override { return Kel_EnvelopeChannel::CalculateFloat(time) + 1.0f; }
};

// A channel whose search is its own, which CalculateFloat then asks.
class OwnSearchEnvelope : public Kel_EnvelopeChannel {
public:
    int GetLeftKey(float time) noexcept override {
        ++searches;
        return Kel_EnvelopeChannel::GetLeftKey(time);
    }
    int searches = 0;
};

class BatchEvaluation : public ::testing::TestWithParam<int> {
protected:
    TestEngine engine;
};

// 2 to 300 keys cover the scan (up to 25 keys), the bisection and both searches of the cache.
TEST_P(BatchEvaluation, AnswersAsCalculateFloatInEveryOrder) {
    const int n = GetParam();
    Kel_EnvelopeChannel cached;
    Kel_EnvelopeChannel written;
    OwnSearchEnvelope derived;
    for (Kel_EnvelopeChannel* envelope : {&cached, &written, static_cast<Kel_EnvelopeChannel*>(&derived)}) {
        BuildKeys(*envelope, MixedKeys(n, 17u + static_cast<unsigned>(n)));
    }
    static_cast<void>(written.GetItem(0));  // a record handed out: the records are searched as written
    for (const auto& times : Orders(TimesAround(cached))) {
        EXPECT_EQ(FirstDifference(cached, times), "") << n << " keys, frame cache";
        EXPECT_EQ(FirstDifference(written, times), "") << n << " keys, records as written";
        EXPECT_EQ(FirstDifference(derived, times), "") << n << " keys, derived channel";
    }
    EXPECT_GT(derived.searches, 0);
}

INSTANTIATE_TEST_SUITE_P(KeyCounts, BatchEvaluation, ::testing::Values(2, 4, 25, 26, 300));

// Ascending times far apart skip many segments at once; dense ones stay in one for long.
TEST(BatchEvaluationSteps, LongJumpsAndDenseRunsAnswerAsCalculateFloat) {
    TestEngine engine;
    Kel_EnvelopeChannel envelope;
    BuildKeys(envelope, MixedKeys(2000, 3));
    const float first = envelope.GetKeyFrame(0);
    const float last = envelope.GetKeyFrame(1999);
    for (const int count : {7, 100, 100000}) {
        std::vector<float> times;
        for (int i = 0; i < count; ++i)
            times.push_back(first + (last - first) * static_cast<float>(i) / static_cast<float>(count));
        EXPECT_EQ(FirstDifference(envelope, times), "") << count << " times";
    }
}

TEST(BatchEvaluationEdges, NoKeysOneKeyAndNothingToDo) {
    TestEngine engine;
    Kel_EnvelopeChannel envelope;
    const std::vector<float> times = {-1.0f, 0.0f, 2.0f, std::nanf("")};
    std::vector<float> values(times.size(), -123.0f);
    envelope.CalculateFloats(times.data(), values.data(), static_cast<int>(times.size()));
    for (const float value : values) EXPECT_EQ(BitsOf(value), BitsOf(0.0f));

    envelope.SetKeyValue(envelope.AddKey(1.0f), 4.5f);
    envelope.CalculateFloats(times.data(), values.data(), static_cast<int>(times.size()));
    EXPECT_EQ(FirstDifference(envelope, times), "");
    EXPECT_EQ(values[0], 4.5f);

    // Nothing is written for no times, a negative count or a null array.
    std::vector<float> untouched(times.size(), -123.0f);
    envelope.CalculateFloats(times.data(), untouched.data(), 0);
    envelope.CalculateFloats(times.data(), untouched.data(), -3);
    envelope.CalculateFloats(nullptr, untouched.data(), 4);
    envelope.CalculateFloats(times.data(), nullptr, 4);
    for (const float value : untouched) EXPECT_EQ(value, -123.0f);
}

TEST(BatchEvaluationEdges, ADerivedChannelsOwnCalculateFloatIsCalled) {
    TestEngine engine;
    ShiftedEnvelope envelope;
    BuildKeys(envelope, MixedKeys(30, 9));
    const std::vector<float> times = TimesAround(envelope);
    EXPECT_EQ(FirstDifference(envelope, times), "");
    std::vector<float> values(times.size());
    envelope.CalculateFloats(times.data(), values.data(), static_cast<int>(times.size()));
    EXPECT_EQ(values[0], envelope.Kel_EnvelopeChannel::CalculateFloat(times[0]) + 1.0f);
}

}  // namespace
