// The plain checks of tests/support as GoogleTest assertions:
// EXPECT_TRUE(KeyListHoldsRules(envelope)), EXPECT_TRUE(SameKeys(a, b)).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks/KeyListInvariants.h"
#include "checks/SameKeys.h"
#include "envelope/Envelope.h"

// Success, or a failure naming every broken rule and the key at which it broke.
inline ::testing::AssertionResult KeyListHoldsRules(const Kel_EnvelopeChannel& envelope,
                                                    KeyListCheckOptions options = {}) {
    const std::vector<std::string> broken = KeyListViolations(envelope, options);
    if (broken.empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    for (const std::string& rule : broken) failure << "\n  " << rule;
    return failure;
}

// Success, or a failure naming the first difference of `actual` from `expected`.
inline ::testing::AssertionResult SameKeys(Kel_EnvelopeChannel& actual, Kel_EnvelopeChannel& expected,
                                           KeyComparison how = {}) {
    const std::string difference = KeyDifference(actual, expected, how);
    if (difference.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << difference;
}
