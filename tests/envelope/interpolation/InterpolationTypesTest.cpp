// The type names that files and tools spell, the codes they stand for, and the rule of a
// Hermite segment's arriving tangent.
#include <gtest/gtest.h>

#include <string_view>

#include "envelope/interpolation/Interpolation.h"
#include "envelope/interpolation/InterpolationTypes.h"
#include "envelope/interpolation/SegmentRules.h"

namespace {

TEST(InterpolationTypes, NamesAndCodesMatchTheInterpolatorsOwnCodes) {
    Interpolation constant;
    LinInterpolation linear;
    HerInterpolation hermite;
    // Holds references to the base class, so one loop covers the three classes and GetType still
    // answers for the actual object.
    const struct {
        Interpolation& interpolator;
        std::string_view name;
    } cases[] = {{constant, "constant"}, {linear, "linear"}, {hermite, "hermite"}};
    for (const auto& c : cases) {
        // The code is asked of the interpolator and not written down here, so a name table that
        // drifts from the classes fails in either direction.
        const uint8_t code = c.interpolator.GetType();
        EXPECT_EQ(interpolation_types::NameOf(code), c.name);
        EXPECT_EQ(interpolation_types::CodeOf(c.name), code);
    }
}

// An unknown code gives an empty name, and an unknown text gives kTypeCount, one past the last
// real code. Texts match exactly: a capital letter or a trailing space is enough to miss.
TEST(InterpolationTypes, TextsAndCodesThatNameNoInterpolator) {
    for (const uint8_t code : {uint8_t{3}, uint8_t{4}, uint8_t{255}}) {
        EXPECT_TRUE(interpolation_types::NameOf(code).empty()) << int{code};
    }
    for (const std::string_view text : {"", "Hermite", "hermite ", "tcb", "type 2"}) {
        EXPECT_EQ(interpolation_types::CodeOf(text), kTypeCount) << text;
    }
}

TEST(SegmentRules, TheArrivingTangentCountsAtAHermiteRightKeyOnly) {
    // Not zero, so a dropped tangent cannot be mistaken for the stored one.
    const float stored = -2.5f;
    EXPECT_EQ(segment_rules::ArrivingTangent(stored, kTypeHermite), stored);
    for (const uint8_t other : {kTypeConstant, kTypeLinear, kTypeCount}) {
        EXPECT_FALSE(segment_rules::ArrivingTangentCounts(other));
        EXPECT_EQ(segment_rules::ArrivingTangent(stored, other), 0.0f);
    }
}

}  // namespace
