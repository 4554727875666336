// The float text of builds without floating-point <charconv> (WebAssembly) against
// std::to_chars and std::from_chars themselves, over floats of every magnitude.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "curvelib/CharconvFallback.h"

namespace {

uint32_t BitsOf(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float FromBits(uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Finite floats: random bit patterns, the powers of two and ten with their neighbours, and
// the ends of the range.
std::vector<float> SampleFloats() {
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 1.0f,
                                 0.1f,
                                 100.0f,
                                 123456789.0f,
                                 1e20f,
                                 1e-7f,
                                 0.001f,
                                 std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::denorm_min(),
                                 8.589973e9f,
                                 2.3509886e-38f};
    for (int e = -45; e <= 38; ++e) {
        const float power = std::pow(10.0f, static_cast<float>(e));
        values.insert(values.end(), {power, std::nextafter(power, 0.0f), std::nextafter(power, INFINITY)});
    }
    for (int e = -149; e <= 127; ++e) values.push_back(std::ldexp(1.0f, e));
    std::mt19937 random(20261231);
    while (values.size() < 60000) {
        const float value = FromBits(static_cast<uint32_t>(random()));
        if (std::isfinite(value)) values.push_back(value);
    }
    return values;
}

std::string ToChars(float value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

TEST(CharconvFallback, WritesWhatToCharsWritesAndReadsItBack) {
    for (const float value : SampleFloats()) {
        if (value == 0.0f && std::signbit(value)) continue;  // the callers write "-0.0" themselves
        char buffer[64];
        const std::string text(buffer, envhost::ShortestFloatText(buffer, value));
        ASSERT_EQ(text, ToChars(value)) << "bits of the float: " << std::hex << BitsOf(value);
        float read = 0.0f;
        ASSERT_TRUE(envhost::ReadFloatText(text, read)) << text;
        ASSERT_EQ(BitsOf(read), BitsOf(value)) << text;
    }
}

// What from_chars takes as a whole number, and what it does not, the fallback takes and
// refuses alike, with the same value; out of range, from_chars reports the error where the
// fallback rounds to infinity or zero (the callers round so themselves).
TEST(CharconvFallback, ReadsWhatFromCharsReads) {
    const char* const texts[] = {"1e5", "-2.5", "0x1p3", " 1",           "1 ",       "+1",     "1.",  ".5",
                                 "inf", "-inf", "nan",   "INF",          "infinity", "nan(1)", "abc", "",
                                 "1e",  "-",    "1e+",   "3.4028236e38", "1e-50",    "-0",     "1,5", "0.1e-3"};
    for (const char* text : texts) {
        const std::string_view view(text);
        float expected = 0.0f;
        const auto result = std::from_chars(view.data(), view.data() + view.size(), expected);
        const bool whole = result.ptr == view.data() + view.size() &&
                           (result.ec == std::errc() || result.ec == std::errc::result_out_of_range);
        float read = 0.0f;
        ASSERT_EQ(envhost::ReadFloatText(view, read), whole) << '"' << text << '"';
        if (whole && result.ec == std::errc() && !std::isnan(expected)) {
            EXPECT_EQ(BitsOf(read), BitsOf(expected)) << text;
        }
    }
}

}  // namespace
