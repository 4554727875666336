// The TCB components solved for a key give back the tangents asked for, through the module's
// tangent formula (written out here from its definition), and stay in the usual range where
// the tangents allow it.
#include <gtest/gtest.h>

#include <cmath>

#include "curvelib/fit/TcbSolve.h"

namespace envhost {
namespace {

// A key between two neighbours with its components: the tangent leaving it (entry 0 of its
// tangent pair) and the one arriving at it (entry 1 of its left neighbour's pair), per the
// Kochanek-Bartels formula with tension, bias, continuity, times S / span.
struct Realised {
    double leaving, arriving;
};

Realised ModuleTangents(double toLeft, double toRight, TcbComponents c) {
    const double t = c.tension, b = c.bias, k = c.continuity;
    return {(1 + b) * (1 - t) * (1 + k) * toLeft + (1 - b) * (1 - t) * (1 - k) * toRight,
            (1 + b) * (1 - t) * (1 - k) * toLeft + (1 - b) * (1 - t) * (1 + k) * toRight};
}

TEST(TcbSolveTest, ComponentsGiveTheTangentsAskedFor) {
    const struct {
        const char* what;
        TangentGoal goal;
        bool usualRange;
    } cases[] = {
        {"the default tangent", {1.0, 3.0, 4.0, 4.0}, true},
        {"a flatter smooth tangent", {1.0, 3.0, 1.5, 1.5}, true},
        {"a corner", {2.0, 2.0, 3.0, 1.0}, true},
        {"a corner at a peak", {2.0, -1.0, 2.5, -0.5}, true},
        {"the first key", {0.0, 3.0, 2.0, std::nullopt}, true},
        {"the last key", {-2.0, 0.0, std::nullopt, -1.0}, true},
        {"after a key of the same value", {0.0, 2.0, 1.0, 3.0}, true},
        {"rising after a step down", {-3.0, 1.4, 1.0, std::nullopt}, true},
        {"a corner after a step down", {-3.0, 1.4, 1.0, -0.5}, true},
        {"a tangent against both changes", {1.0, 1.0, -1.0, -1.0}, false},
        {"a steep corner", {1.0, 1.0, 8.0, -2.0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TcbComponents tcb = SolveTcb(c.goal);
        const Realised got = ModuleTangents(c.goal.toLeft, c.goal.toRight, tcb);
        const double scale = 1e-6 * (1.0 + std::fabs(c.goal.toLeft) + std::fabs(c.goal.toRight));
        if (c.goal.leaving) {
            EXPECT_NEAR(got.leaving, *c.goal.leaving, scale);
        }
        if (c.goal.arriving) {
            EXPECT_NEAR(got.arriving, *c.goal.arriving, scale);
        }
        if (c.usualRange) {
            EXPECT_LE(std::fabs(tcb.tension), 1.0f);
            EXPECT_LE(std::fabs(tcb.bias), 1.0f);
            EXPECT_LE(std::fabs(tcb.continuity), 1.0f);
        }
    }
}

TEST(TcbSolveTest, SmoothTangentsKeepContinuityAtZeroAndTheDefaultAtZeroComponents) {
    const TcbComponents plain = SolveTcb({1.0, 3.0, 4.0, 4.0});
    EXPECT_EQ(plain.tension, 0.0f);
    EXPECT_EQ(plain.bias, 0.0f);
    EXPECT_EQ(plain.continuity, 0.0f);
    EXPECT_EQ(SolveTcb({1.0, 3.0, 2.0, 2.0}).continuity, 0.0f);
    EXPECT_EQ(SolveTcb({0.0, 3.0, 2.0, std::nullopt}).continuity, 0.0f);
}

TEST(TcbSolveTest, UnreachableGoalsGiveFiniteComponents) {
    for (const TangentGoal& goal : {TangentGoal{0.0, 0.0, 1.0, 2.0}, TangentGoal{1.0, -1.0, 1.0, -1.0},
                                    TangentGoal{0.0, 2.0, 1.0, -1.0}, TangentGoal{1e-30, 1e-30, 1e30, 1e30}}) {
        const TcbComponents tcb = SolveTcb(goal);
        EXPECT_TRUE(std::isfinite(tcb.tension) && std::isfinite(tcb.bias) && std::isfinite(tcb.continuity));
    }
}

}  // namespace
}  // namespace envhost
