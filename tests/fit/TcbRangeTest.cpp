// The tangent ranges that keep a key's components within -1 to 1: every tangent inside them
// gets components in that range that give it back (through the module's tangent formula,
// written out here from its definition), and the tangents of components in that range (with a
// continuity of the solver's grid) lie inside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "curvelib/fit/TcbRange.h"

namespace envhost {
namespace {

struct Tangents {
    double leaving, arriving;
};

// A key's tangents, in the units of D_L and D_R, from its components.
Tangents TangentsOf(double toLeft, double toRight, double t, double b, double c) {
    return {(1 + b) * (1 - t) * (1 + c) * toLeft + (1 - b) * (1 - t) * (1 - c) * toRight,
            (1 + b) * (1 - t) * (1 - c) * toLeft + (1 - b) * (1 - t) * (1 + c) * toRight};
}

bool Inside(const std::vector<TangentInterval>& ranges, double tangent, double slack) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const TangentInterval& r) { return tangent >= r.low - slack && tangent <= r.high + slack; });
}

// Value changes as the fit meets them: both ways, one much smaller, one zero (a key after or
// before a key of the same value).
std::pair<double, double> ValueChanges(std::mt19937& random, int kind) {
    std::uniform_real_distribution<double> change(-5.0, 5.0);
    const double dl = change(random), dr = change(random);
    switch (kind % 4) {
        case 0: return {dl, dr};
        case 1: return {dl, 1e-3 * dr};
        case 2: return {0.0, dr};
        default: return {dl, 0.0};
    }
}

TEST(TcbRangeTest, TangentsInsideTheRangesGetComponentsInTheUsualRange) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 400; ++trial) {
        const auto [dl, dr] = ValueChanges(random, trial);
        // An arriving tangent from components in range, beyond it, or none (the first key).
        std::optional<double> arriving;
        if (trial % 3 != 2) {
            const double scale = trial % 3 == 0 ? 1.0 : 3.0;
            arriving = TangentsOf(dl, dr, scale * (2 * unit(random) - 1), 2 * unit(random) - 1, 0.0).arriving;
        }
        SCOPED_TRACE("D_L " + std::to_string(dl) + ", D_R " + std::to_string(dr) + ", arriving " +
                     (arriving ? std::to_string(*arriving) : "none"));
        for (const TangentInterval& range : LeavingRange(dl, dr, arriving)) {
            ASSERT_LE(range.low, range.high);
            for (double leaving : {range.low, (range.low + range.high) / 2, range.high}) {
                const TcbComponents tcb = SolveTcb({dl, dr, leaving, arriving});
                EXPECT_TRUE(InUsualRange(tcb)) << "leaving " << leaving;
                const Tangents got = TangentsOf(dl, dr, tcb.tension, tcb.bias, tcb.continuity);
                const double scale = 1e-4 * (std::fabs(dl) + std::fabs(dr) + std::fabs(leaving));
                EXPECT_NEAR(got.leaving, leaving, scale);
                if (arriving) {
                    EXPECT_NEAR(got.arriving, *arriving, scale);
                }
            }
        }
    }
}

TEST(TcbRangeTest, TangentsOfComponentsInTheUsualRangeLieInsideTheRanges) {
    std::mt19937 random(9);
    std::uniform_real_distribution<double> component(-1.0, 1.0);
    std::uniform_int_distribution<int> grid(-kContinuitySteps, kContinuitySteps);
    for (int trial = 0; trial < 400; ++trial) {
        const auto [dl, dr] = ValueChanges(random, trial);
        const double c = static_cast<double>(grid(random)) / kContinuitySteps;
        const Tangents key = TangentsOf(dl, dr, component(random), component(random), c);
        const double slack = 1e-9 * (std::fabs(dl) + std::fabs(dr));
        SCOPED_TRACE("D_L " + std::to_string(dl) + ", D_R " + std::to_string(dr) + ", C " + std::to_string(c));
        EXPECT_TRUE(Inside(LeavingRange(dl, dr, key.arriving), key.leaving, slack));
        EXPECT_TRUE(Inside(LeavingRange(dl, dr, std::nullopt), key.leaving, slack));
    }
}

TEST(TcbRangeTest, NoLeavingTangentBesideAnArrivingOneOutOfReach) {
    // Against both value changes, or beyond eight times the larger: no components give it.
    EXPECT_TRUE(LeavingRange(1.0, 2.0, -0.5).empty());
    EXPECT_TRUE(LeavingRange(1.0, 2.0, 17.0).empty());
    EXPECT_TRUE(LeavingRange(0.0, 0.0, 1.0).empty());
    // The arriving tangent's sign and reach for a key whose next neighbour is not known yet.
    const TangentInterval rising = ArrivingRange(2.0), falling = ArrivingRange(-2.0);
    EXPECT_EQ(rising.low, 0.0);
    EXPECT_EQ(rising.high, kArrivingReach * 2.0);
    EXPECT_EQ(falling.low, -kArrivingReach * 2.0);
    EXPECT_EQ(falling.high, 0.0);
}

}  // namespace
}  // namespace envhost
