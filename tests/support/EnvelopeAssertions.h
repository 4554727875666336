// The plain checks of tests/support as GoogleTest assertions: EXPECT_TRUE(SameKeys(a, b)).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "envelope/Envelope.h"
#include "tests/support/SameKeys.h"

inline ::testing::AssertionResult SameKeys(Kel_EnvelopeChannel& actual, Kel_EnvelopeChannel& expected,
                                           KeyComparison how = {}) {
    const std::string difference = KeyDifference(actual, expected, how);
    if (difference.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << difference;
}
