/*
 * Checks the conversion of text to a float and back. The parsing tests run tables of texts and
 * compare the result by its bit pattern, and match each refusal with the phrase that explains it.
 * The formatting tests take FormatFloat as the reference for FormatFloatTo, and FormatFloatTo as
 * the reference for the cache, so a change of wording in one must reach the others.
 */
#include "curvelib/FloatText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace envhost {
namespace {

// Comparing bits tells -0 from 0, which == takes as equal, and lets a NaN match itself. memcpy
// reads the bits without breaking the aliasing rules.
uint32_t Bits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

struct NumberCase {
    const char* text;
    std::optional<uint32_t> bits;  // nothing: refused
    const char* problem;           // the start of ParseFloatProblem's phrase
};

// The edge rows sit on both sides of a rounding limit. The smallest float is about 1.4e-45, so
// 8e-46 lies above half of it and rounds up to it, while 1e-46 would round to zero and is refused.
// At the top, 3.4028235e38 rounds down to the largest float, but 3.4028236e38 lies more than half
// a step above it.
TEST(FloatTextTest, ParseFloatRoundsOnceAndRefusesWhatDoesNotFit) {
    const uint32_t largest = Bits(std::numeric_limits<float>::max());
    const NumberCase cases[] = {
        {"0", 0x00000000u, ""},
        {"-0", 0x80000000u, ""},
        {"-0.0", 0x80000000u, ""},
        {"-0e5", 0x80000000u, ""},
        {"+0", 0x00000000u, ""},
        {"0e-999", 0x00000000u, ""},
        {"0.1", 0x3DCCCCCDu, ""},
        {"+2.5", 0x40200000u, ""},
        {"16777217", 0x4B800000u, ""},  // halfway between two floats: to even
        {"8e-46", 0x00000001u, ""},     // the smallest float, below which lies only zero
        {"1e-40", Bits(1e-40f), ""},
        {"3.4028235e38", largest, ""},
        {"3.4028236e38", std::nullopt, "is beyond the range of a float"},
        {"1e39", std::nullopt, "is beyond the range of a float"},
        {"-1e39", std::nullopt, "is beyond the range of a float"},
        {"1e-46", std::nullopt, "is too small for a float"},
        {"-1e-46", std::nullopt, "is too small for a float"},
        {"inf", 0x7F800000u, ""},
        {"-inf", 0xFF800000u, ""},
        {"", std::nullopt, "is not a number"},
        {"+", std::nullopt, "is not a number"},
        {"+-1", std::nullopt, "is not a number"},
        {"1.5x", std::nullopt, "is not a number"},
        {"1e", std::nullopt, "is not a number"},
        {"0x10", std::nullopt, "is not a number"},
        {" 1", std::nullopt, "is not a number"},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<float> parsed = ParseFloat(c.text);
        // This must be fatal: the next check reads c.bits, which is empty in a row that expects a
        // refusal.
        ASSERT_EQ(parsed.has_value(), c.bits.has_value());
        if (parsed) {
            EXPECT_EQ(Bits(*parsed), *c.bits);
        }
        // rfind from position 0 is a test for a prefix. An empty problem is a prefix of any
        // phrase, so the check below is what shows that an accepted text has no phrase.
        EXPECT_EQ(ParseFloatProblem(c.text).rfind(c.problem, 0), 0u) << ParseFloatProblem(c.text);
        EXPECT_EQ(ParseFloatProblem(c.text).empty(), c.bits.has_value());
    }
    // NaN has many bit patterns, so it stands outside the table and is judged by isnan.
    EXPECT_TRUE(std::isnan(*ParseFloat("nan")));
}

// The command line's and CSV cells' rule: ParseFloat's, without the words for no number.
TEST(FloatTextTest, ParseFiniteFloatRefusesWhatIsNoFiniteNumberInOneWording) {
    const struct {
        const char* text;
        bool finite;
        const char* problem;  // the start of FiniteFloatProblem's phrase
    } cases[] = {
        {"1.5", true, ""},
        {"-0", true, ""},
        {"8e-46", true, ""},
        {"inf", false, "is not a finite number"},
        {"-Infinity", false, "is not a finite number"},
        {"nan", false, "is not a finite number"},
        {"1e-46", false, "is too small for a float: it is not zero but would round to 0"},
        {"1e39", false, "is beyond the range of a float"},
        {"1.5x", false, "is not a number"},
        {"0x10", false, "is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseFiniteFloat(c.text).has_value(), c.finite);
        if (c.finite) {
            // The finite rule may refuse more than ParseFloat but must not change a value it
            // takes: "-0" keeps its sign bit here.
            EXPECT_EQ(Bits(*ParseFiniteFloat(c.text)), Bits(*ParseFloat(c.text)));
        }
        const std::string problem = FiniteFloatProblem(c.text);
        EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
        EXPECT_EQ(problem.empty(), c.finite) << problem;
    }
}

// A zero or an infinity alone doesn't tell whether rounding lost the number, so the text decides.
// Digits of the exponent don't count: "0e-99" is a true zero, while "0.0001e-99" has a digit other
// than 0 before the exponent and became zero by rounding.
TEST(FloatTextTest, FitOfJudgesTheRoundedValueByItsText) {
    EXPECT_EQ(FitOf(0.0f, "0.000"), FloatFit::kFits);
    EXPECT_EQ(FitOf(0.0f, "0e-99"), FloatFit::kFits);
    EXPECT_EQ(FitOf(-0.0f, "-0.0e+5"), FloatFit::kFits);
    EXPECT_EQ(FitOf(0.0f, "0.0001e-99"), FloatFit::kTooSmall);
    EXPECT_EQ(FitOf(std::numeric_limits<float>::infinity(), "1e39"), FloatFit::kTooLarge);
    EXPECT_EQ(FitOf(std::numeric_limits<float>::infinity(), "inf"), FloatFit::kFits);
    EXPECT_EQ(FitOf(1.0f, "1"), FloatFit::kFits);
}

TEST(FloatTextTest, FormatFloatToWritesWhatFormatFloatAnswers) {
    for (float value : {0.0f, -0.0f, 0.1f, 1e20f, -2.775f, std::numeric_limits<float>::max(),
                        std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        char buffer[kFloatTextCapacity];
        // The returned size bounds the string, so the test doesn't lean on a terminating zero in
        // the buffer.
        EXPECT_EQ(std::string(buffer, FormatFloatTo(buffer, value)), FormatFloat(value));
    }
    EXPECT_EQ(FormatFloat(-0.0f), "-0.0");
    EXPECT_EQ(FormatFloat(-3.4028235e38f), "-3.4028235e+38");
}

TEST(FloatTextTest, CacheWritesWhatFormatFloatToWrites) {
    // Floats that repeat and floats that share a slot of the cache, in an order that makes
    // each slot change hands.
    std::mt19937 random(11);
    std::vector<float> values;
    for (int i = 0; i < 20000; ++i) {
        uint32_t bits = static_cast<uint32_t>(random());
        // Shifting by 23 fills the exponent field alone, which gives zero and powers of two: 1
        // becomes 2^-126, 49 becomes 2^-78.
        if (i % 3 == 0) bits = static_cast<uint32_t>(i % 50) << 23;  // a few values, many times
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        values.push_back(value);
    }
    // These two catch a cache that compares floats instead of bits: -0.0 equals the 0.0 already in
    // the list but is written differently, and NaN doesn't equal itself.
    values.push_back(-0.0f);
    values.push_back(std::numeric_limits<float>::quiet_NaN());
    FloatTextCache cache;
    // The second pass starts with a cache filled by the first, so its early values meet slots left
    // by later ones.
    for (int pass = 0; pass < 2; ++pass) {
        for (float value : values) {
            char expected[kFloatTextCapacity];
            char cached[kFloatTextCapacity];
            const size_t size = FormatFloatTo(expected, value);
            ASSERT_EQ(cache.Format(cached, value), size);
            ASSERT_EQ(std::string(cached, size), std::string(expected, size));
        }
    }
}

}  // namespace
}  // namespace envhost
