/*
 * Adds three keys whose values equal their frames to one envelope, then checks the list's rules,
 * an in-between value and a stored tangent.
 */
#include <gtest/gtest.h>

#include "envelope/Envelope.h"
#include "tests/support/KeyListInvariants.h"

TEST(EnvelopeSmoke, ThreeHermiteKeysGiveTheStraightLine) {
    Kel_EnvelopeChannel envelope;
    for (float frame : {0.0f, 10.0f, 30.0f}) {
        const int index = envelope.AddKey(frame);
        envelope.SetKeyValue(index, frame);
    }
    EXPECT_TRUE(KeyListHoldsRules(envelope));
    EXPECT_EQ(envelope.CalculateFloat(15.0f), 15.0f);
    EXPECT_EQ(envelope.GetKeyPrecalc(1, 0), 20.0f);
}
