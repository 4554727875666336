// Deleting, moving, revaluing, parametrising and copying keys, and SetFloat: the sharing of
// triples after each edit, the tangents it recomputes (or leaves stale) and the time stamps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "checks/FloatBits.h"
#include "checks/KeyBuilders.h"
#include "checks/KeyListInvariants.h"
#include "envelope/Envelope.h"
#include "host/StandaloneUniqueTimers.h"
#include "tests/support/EnvelopeAssertions.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestEngine.h"

namespace {

// Each ordered comparison with NaN is false, so a check that only looks for frames too low or too
// high would let it through.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class KeyEditing : public ::testing::Test {
protected:
    // Sets a marker stamp and moves the clock, so that a test sees whether the next call stamps.
    void ArmStamp(uint32_t ticks) {
        // The marker 1 differs from each tick value the tests arm: afterwards 1 means the call did
        // not stamp, and the armed value means it did.
        envelope.SetTimeStamp(1);
        clock.Set(ticks);
    }

    // The envelope stands last and is destroyed first, before the engine and clock it runs
    // against. A test's own locals go even earlier, which matters for a child connected to this
    // envelope.
    FakeClock clock{1000};
    TestEngine engine;  // no timer service
    Kel_EnvelopeChannel envelope;
};

// Each entry is frame, value and type, where 0 is constant, 1 linear and 2 Hermite. The tests take
// these keys both as the starting list and as the base of the expected one.
const std::vector<KeySpec> kThreeHermite = {{0, 0, 2}, {10, 10, 2}, {20, 30, 2}};

TEST_F(KeyEditing, DeletingTheMiddleOfThreeHermiteKeysKeepsTheOuterTriplesShared) {
    InsertKeys(envelope, kThreeHermite);
    SetComponents(envelope, 0, 0.125f, 0.25f, 0.375f);
    SetComponents(envelope, 1, 0.5f, -0.5f, 0.25f);
    SetComponents(envelope, 2, -0.25f, 0.75f, 0.5f);
    // Remembered before the deletion, to show which triples survive. Of the four, the one between
    // keys 0 and 1 is to go; the one between keys 1 and 2 stays, as it is the third key's left
    // triple.
    const KeyParams* thirdLeft = KeyRecord(envelope, 2).params.pKeyParamsLeft;
    const KeyParams* thirdRight = KeyRecord(envelope, 2).params.pKeyParamsRight;
    ASSERT_EQ(CountArrays(envelope).triples, 4);

    ArmStamp(2000);
    envelope.DelKey(1);

    EXPECT_EQ(envelope.GetTimeStamp(), 2000u);
    ASSERT_EQ(envelope.GetKeyCount(), 2);
    EXPECT_TRUE(KeyListHoldsRules(envelope));
    EXPECT_EQ(CountArrays(envelope).triples, 3);
    EXPECT_EQ(CountArrays(envelope).tangentPairs, 2);
    EXPECT_EQ(KeyRecord(envelope, 1).params.pKeyParamsLeft, thirdLeft);
    // Key 0 now points at the third key's left triple, so its right components change from 0.5,
    // -0.5, 0.25 to -0.25, 0.75, 0.5.
    EXPECT_EQ(KeyRecord(envelope, 0).params.pKeyParamsRight, thirdLeft);
    EXPECT_EQ(KeyRecord(envelope, 1).params.pKeyParamsRight, thirdRight);

    // The same curve built directly, for its frames, components and tangents.
    Kel_EnvelopeChannel direct;
    InsertKeys(direct, {{0, 0, 2}, {20, 30, 2}});
    SetComponents(direct, 0, 0.125f, 0.25f, 0.375f);
    SetComponents(direct, 1, -0.25f, 0.75f, 0.5f);
    // The components were set after the keys went in, so the tangents are computed once more
    // before they serve as the expected ones.
    for (int i = 0; i < 2; ++i) direct.UpdateTangents(i);
    EXPECT_TRUE(SameKeys(envelope, direct));
}

TEST_F(KeyEditing, DeletingALinearKeyBetweenHermiteKeysFreesTheLeftKeysOwnRightTriple) {
    InsertKeys(envelope, {{0, 0, 2}, {10, 10, 1}, {20, 30, 2}});
    SetComponents(envelope, 0, 0.125f, 0.25f, 0.375f);
    SetComponents(envelope, 2, -0.25f, 0.75f, 0.5f);
    // Here the four are two own pairs, since the linear key shares nothing. Deleting it makes the
    // Hermite keys neighbours, which must share: key 0's right triple gives way to the third key's
    // left one, and three remain.
    ASSERT_EQ(CountArrays(envelope).triples, 4);
    const KeyParams* thirdLeft = KeyRecord(envelope, 2).params.pKeyParamsLeft;

    envelope.DelKey(1);

    ASSERT_EQ(envelope.GetKeyCount(), 2);
    EXPECT_TRUE(KeyListHoldsRules(envelope));
    EXPECT_EQ(CountArrays(envelope).triples, 3);
    EXPECT_EQ(KeyRecord(envelope, 0).params.pKeyParamsRight, thirdLeft);
    EXPECT_EQ(KeyRecord(envelope, 1).params.pKeyParamsLeft, thirdLeft);
    // GetKeyParameter reads the left triple, so these two lines show that both keys kept their own
    // components although key 0's right triple was exchanged.
    EXPECT_EQ(envelope.GetKeyParameter(0, 0), 0.125f);
    EXPECT_EQ(envelope.GetKeyParameter(1, 1), 0.75f);

    Kel_EnvelopeChannel direct;
    InsertKeys(direct, {{0, 0, 2}, {20, 30, 2}});
    SetComponents(direct, 0, 0.125f, 0.25f, 0.375f);
    SetComponents(direct, 1, -0.25f, 0.75f, 0.5f);
    for (int i = 0; i < 2; ++i) direct.UpdateTangents(i);
    EXPECT_TRUE(SameKeys(envelope, direct));
}

// Keys (0,0) (10,10) (20,0) (30,30), zero triples but a tension of 0.5 at frame 10. After the
// first key goes, the key at frame 10 has no left neighbour: entry 0 = (1 - 0.5) * (0 - 10) = -5;
// entry 1 = (0.5 * (0 - 10) + 0.5 * (30 - 0)) * 20 / 20 = 10.
TEST_F(KeyEditing, DeletingTheFirstOfFourKeysRecomputesTheNewFirstKeysTangents) {
    InsertKeys(envelope, {{0, 0, 2}, {10, 10, 2}, {20, 0, 2}, {30, 30, 2}});
    envelope.SetKeyParameter(1, 0, 0.5f);
    envelope.UpdateTangents(1);
    // With a tension of 0.5 and neighbours at 0 on both sides, the halves cancel: 0.5 * 0.5 * 10
    // and 0.5 * 0.5 * -10.
    ASSERT_EQ(envelope.GetKeyPrecalc(1, 0), 0.0f);  // (2.5 - 2.5) before

    envelope.DelKey(0);

    ASSERT_EQ(envelope.GetKeyCount(), 3);
    EXPECT_TRUE(KeyListHoldsRules(envelope));
    // Four Hermite keys in a row had five triples, three have four. The tension read two lines
    // below shows that the triple once shared by frames 0 and 10 lives on as the new first key's
    // left one.
    EXPECT_EQ(CountArrays(envelope).triples, 4);
    EXPECT_EQ(envelope.GetKeyFrame(0), 10.0f);
    EXPECT_EQ(envelope.GetKeyParameter(0, 0), 0.5f);
    EXPECT_EQ(envelope.GetKeyPrecalc(0, 0), -5.0f);
    // Entry 1 belongs to the segment's far end: it is the tangent arriving at frame 20. The
    // tangent leaving frame 20, checked next, is also 10, because the gaps on both sides are
    // equal.
    EXPECT_EQ(envelope.GetKeyPrecalc(0, 1), 10.0f);
    EXPECT_EQ(envelope.GetKeyPrecalc(1, 0), 10.0f);
}

// Keys (0,0) (10,10) (20,0): deleting the last one leaves key 0 arriving with
// 0.5 * 10 * 20 / 10 = 10 (was 0) and key 1, now last, with entry 1 = 0 / 0.
TEST_F(KeyEditing, DeletingTheLastKeyRecomputesTheKeysBeforeIt) {
    InsertKeys(envelope, {{0, 0, 2}, {10, 10, 2}, {20, 0, 2}});
    // Before the deletion the curve arrives at frame 10 with 0.5 * 10 + 0.5 * -10 = 0, and at the
    // last key with 0 - 10 = -10.
    ASSERT_EQ(envelope.GetKeyPrecalc(0, 1), 0.0f);
    ASSERT_EQ(envelope.GetKeyPrecalc(1, 1), -10.0f);
    const KeyParams* shared = KeyRecord(envelope, 1).params.pKeyParamsRight;

    envelope.DelKey(2);

    ASSERT_EQ(envelope.GetKeyCount(), 2);
    EXPECT_TRUE(KeyListHoldsRules(envelope));
    EXPECT_EQ(CountArrays(envelope).triples, 3);
    EXPECT_EQ(KeyRecord(envelope, 1).params.pKeyParamsRight, shared);  // the former shared triple, now own
    EXPECT_EQ(envelope.GetKeyPrecalc(0, 1), 10.0f);
    EXPECT_EQ(envelope.GetKeyPrecalc(1, 0), 0.0f);
    // Tested with isnan because NaN never equals itself, so EXPECT_EQ could not confirm it.
    EXPECT_TRUE(std::isnan(envelope.GetKeyPrecalc(1, 1)));
}

TEST_F(KeyEditing, DeletingTheOnlyKeyLeavesAnEmptyEnvelope) {
    InsertKeys(envelope, {{5, 1, 2}});
    ArmStamp(3000);
    envelope.DelKey(0);
    EXPECT_EQ(envelope.GetKeyCount(), 0);
    EXPECT_EQ(CountArrays(envelope).triples, 0);
    EXPECT_EQ(envelope.GetTimeStamp(), 3000u);
    EXPECT_TRUE(engine.messages.empty());
}

TEST_F(KeyEditing, DeletingOutsideTheListOnlyStamps) {
    InsertKeys(envelope, kThreeHermite);
    // The list takes both sides of its bounds: -1 and 3 lie just outside, -2 and 4 one further.
    // Each round arms another tick value, so a stamp left from the round before cannot pass for a
    // new one.
    for (const int index : {-2, -1, 3, 4}) {
        SCOPED_TRACE("index " + std::to_string(index));
        ArmStamp(static_cast<uint32_t>(4000 + index));
        envelope.DelKey(index);
        EXPECT_EQ(envelope.GetTimeStamp(), static_cast<uint32_t>(4000 + index));
        ASSERT_EQ(envelope.GetKeyCount(), 3);
        EXPECT_EQ(envelope.GetKeyFrame(2), 20.0f);
        EXPECT_TRUE(KeyListHoldsRules(envelope));
        EXPECT_EQ(CountArrays(envelope).triples, 4);
    }
}

TEST_F(KeyEditing, SetKeyFrameRefusesNeighboursFramesAndNaN) {
    struct Case {
        int index;
        float frame;
        // True only for a frame strictly between those of the neighbours; a missing neighbour sets
        // no limit on its side.
        bool moves;
        // A refused frame still stamps. Only an index outside the list leaves the stamp alone,
        // unlike DelKey, which stamps for such an index too.
        bool stamps;
    };
    const Case cases[] = {
        {1, 0.0f, false, true},   // onto the left neighbour
        {1, 20.0f, false, true},  // onto the right neighbour
        {1, -5.0f, false, true},  // past the left neighbour
        {1, 25.0f, false, true},  // past the right neighbour
        {1, kNaN, false, true},   // not a number
        {1, 15.0f, true, true},   {0, 10.0f, false, true},
        {0, -100.0f, true, true},                         // the first key has no left neighbour
        {2, 10.0f, false, true},  {2, 1e9f, true, true},  // the last key has no right neighbour
        {-1, 5.0f, false, false}, {3, 5.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index) + " frame " + std::to_string(c.frame));
        // A new envelope for each case, so that an accepted move does not shift the limits of the
        // next one.
        Kel_EnvelopeChannel edited;
        InsertKeys(edited, kThreeHermite);
        edited.SetTimeStamp(1);
        clock.Set(5000);
        edited.SetKeyFrame(c.index, c.frame);
        EXPECT_EQ(edited.GetTimeStamp(), c.stamps ? 5000u : 1u);

        std::vector<KeySpec> expected = kThreeHermite;
        // Cases with an index outside the list have moves set to false, so the cast never sees a
        // negative index. Comparing with keys inserted at their final frames also checks that a
        // move recomputes the tangents.
        if (c.moves) expected[static_cast<size_t>(c.index)].frame = c.frame;
        Kel_EnvelopeChannel direct;
        InsertKeys(direct, expected);
        EXPECT_TRUE(SameKeys(edited, direct));
        EXPECT_TRUE(KeyListHoldsRules(edited));
    }
}

TEST_F(KeyEditing, ALoneKeyAcceptsAnyFrameButNaN) {
    InsertKeys(envelope, {{5, 1, 2}});
    for (const float frame : {-1e30f, 0.0f, 1e30f, -0.0f}) {
        envelope.SetKeyFrame(0, frame);
        // Bits are compared because 0.0 and -0.0 are equal as values. The -0.0 comes last in the
        // list, so it is the frame that the refused NaN has to leave in place below.
        EXPECT_EQ(BitsOf(envelope.GetKeyFrame(0)), BitsOf(frame));
    }
    ArmStamp(6000);
    envelope.SetKeyFrame(0, kNaN);
    EXPECT_EQ(BitsOf(envelope.GetKeyFrame(0)), BitsOf(-0.0f));
    EXPECT_EQ(envelope.GetTimeStamp(), 6000u);
}

TEST_F(KeyEditing, SetKeyParameterPassesOverALinearKeySilently) {
    InsertKeys(envelope, {{0, 0, 2}, {10, 10, 1}, {20, 0, 2}});
    ArmStamp(7000);
    // A linear key has no triple to write to. The value is dropped, although the call stamps, and
    // it must not land in the neighbours' triples, which is why keys 0 and 2 are read as well.
    envelope.SetKeyParameter(1, 0, 0.5f);
    EXPECT_EQ(envelope.GetTimeStamp(), 7000u);
    EXPECT_TRUE(engine.messages.empty());
    EXPECT_EQ(envelope.GetKeyParameter(1, 0), 0.0f);
    EXPECT_EQ(envelope.GetKeyParameter(0, 0), 0.0f);
    EXPECT_EQ(envelope.GetKeyParameter(2, 0), 0.0f);
    EXPECT_TRUE(KeyListHoldsRules(envelope));
    EXPECT_EQ(CountArrays(envelope).triples, 4);
}

TEST_F(KeyEditing, SetKeyParameterReportsAComponentAboveTwoAndChangesNothing) {
    InsertKeys(envelope, kThreeHermite);
    SetComponents(envelope, 1, 0.5f, -0.5f, 0.25f);
    // DeepCopy computes the snapshot's tangents afresh. The envelope's own must be current first,
    // or the two could differ before the call under test.
    for (int i = 0; i < 3; ++i) envelope.UpdateTangents(i);
    Kel_EnvelopeChannel before;
    before.DeepCopy(&envelope);
    const KeyParams shared = *KeyRecord(envelope, 0).params.pKeyParamsRight;

    ArmStamp(8000);
    // Components run from 0 to 2, so 3 is the first one refused. The report does not keep the call
    // from stamping.
    envelope.SetKeyParameter(1, 3, 9.0f);

    ASSERT_EQ(engine.messages.size(), 1u);
    EXPECT_EQ(engine.messages[0], "Error: Kel_EnvelopeChannel::SetKeyParameter()\nParameters out of range!");
    EXPECT_TRUE(engine.messages2.empty());
    EXPECT_EQ(envelope.GetTimeStamp(), 8000u);
    EXPECT_TRUE(SameKeys(envelope, before));
    EXPECT_EQ(std::memcmp(&shared, KeyRecord(envelope, 0).params.pKeyParamsRight, sizeof shared), 0);
}

// Keys (0,0) (10,10) (20,0) with zero triples have tangent 0 at frame 10, leaving and arriving.
// A bias of 0.5 there gives (1.5 * 0.5 * 10 + 0.5 * 0.5 * -10) = 5 for both, once recomputed.
TEST_F(KeyEditing, SetKeyParameterLeavesTheTangentsStaleUntilUpdateTangents) {
    InsertKeys(envelope, {{0, 0, 2}, {10, 10, 2}, {20, 0, 2}});
    ASSERT_EQ(envelope.GetKeyPrecalc(1, 0), 0.0f);
    ASSERT_EQ(envelope.GetKeyPrecalc(0, 1), 0.0f);

    envelope.SetKeyParameter(1, 1, 0.5f);
    EXPECT_EQ(envelope.GetKeyParameter(1, 1), 0.5f);
    EXPECT_EQ(KeyRecord(envelope, 0).params.pKeyParamsRight->component[1], 0.5f);  // the same triple
    EXPECT_EQ(envelope.GetKeyPrecalc(1, 0), 0.0f);
    EXPECT_EQ(envelope.GetKeyPrecalc(0, 1), 0.0f);

    // Updating key 1 writes the tangents on both sides of frame 10: entry 0 of key 1, which leaves
    // it, and entry 1 of key 0, which arrives there.
    envelope.UpdateTangents(1);
    EXPECT_EQ(envelope.GetKeyPrecalc(1, 0), 5.0f);
    EXPECT_EQ(envelope.GetKeyPrecalc(0, 1), 5.0f);
}

// The destination takes value, type and components but keeps its frame. Its tangents are
// computed while its triple is still zero: (9 -> 5) gives -4 leaving frame 0; with the copied
// tension of 0.5 a recomputation gives -2.
TEST_F(KeyEditing, CopyKeyMakesAConstantKeyHermiteWithTheSourcesValueAndComponents) {
    InsertKeys(envelope, {{0, 1, 0}, {10, 5, 2}, {20, 9, 2}});
    SetComponents(envelope, 2, 0.5f, 0.0f, 0.0f);
    const KeyParams* sourceLeft = KeyRecord(envelope, 2).params.pKeyParamsLeft;

    envelope.CopyKey(0, 2);

    EXPECT_EQ(envelope.GetKeyFrame(0), 0.0f);
    EXPECT_EQ(envelope.GetKeyValue(0), 9.0f);
    EXPECT_EQ(envelope.GetKeyType(0), 2);
    EXPECT_EQ(envelope.GetKeyParameter(0, 0), 0.5f);
    EXPECT_EQ(envelope.GetKeyParameter(0, 1), 0.0f);
    EXPECT_EQ(envelope.GetKeyParameter(2, 0), 0.5f);
    // The components are copied into a triple of key 0's own. Taking over the source's pointer
    // would tie two keys together that are not neighbours.
    EXPECT_NE(KeyRecord(envelope, 0).params.pKeyParamsLeft, sourceLeft);
    EXPECT_TRUE(KeyListHoldsRules(envelope));
    // Before the copy, two Hermite keys had three triples. Key 0 becomes the third in the row,
    // adds a left triple and shares its right one with key 1.
    EXPECT_EQ(CountArrays(envelope).triples, 4);
    EXPECT_EQ(envelope.GetKeyPrecalc(0, 0), -4.0f);
    envelope.UpdateTangents(0);
    EXPECT_EQ(envelope.GetKeyPrecalc(0, 0), -2.0f);
    EXPECT_TRUE(engine.messages.empty());
}

TEST_F(KeyEditing, CopyKeyOntoItselfRenewsAnOwnLeftTripleAndKeepsASharedOne) {
    InsertKeys(envelope, {{0, 1, 2}, {10, 5, 2}});
    SetComponents(envelope, 0, 0.25f, 0.5f, 0.75f);
    SetComponents(envelope, 1, -0.25f, -0.5f, -0.75f);

    envelope.CopyKey(1, 1);  // shares its left triple with key 0
    EXPECT_EQ(envelope.GetKeyParameter(1, 0), -0.25f);
    EXPECT_EQ(envelope.GetKeyParameter(1, 1), -0.5f);
    EXPECT_EQ(envelope.GetKeyParameter(1, 2), -0.75f);

    envelope.CopyKey(0, 0);  // owns its left triple
    // The 0.25, 0.5 and 0.75 are gone: a left triple that belongs to the key alone is replaced by
    // a zeroed one. The value stays, and so does the triple shared with key 1.
    for (uint8_t c = 0; c < 3; ++c) EXPECT_EQ(envelope.GetKeyParameter(0, c), 0.0f);
    EXPECT_EQ(envelope.GetKeyValue(0), 1.0f);
    EXPECT_EQ(envelope.GetKeyParameter(1, 0), -0.25f);
    EXPECT_TRUE(KeyListHoldsRules(envelope));
}

TEST_F(KeyEditing, CopyKeyWithAnIndexOutsideChangesNothingAndSetsNoStamp) {
    InsertKeys(envelope, {{0, 1, 0}, {10, 5, 2}});
    // Destination first, then source. The pairs put each index outside alone, on either side of
    // the list, and then both at once, where the two are also equal.
    const int cases[][2] = {{-1, 1}, {0, -1}, {2, 1}, {0, 2}, {-2, -2}};
    for (const auto& c : cases) {
        SCOPED_TRACE("destination " + std::to_string(c[0]) + " source " + std::to_string(c[1]));
        ArmStamp(9000);
        envelope.CopyKey(c[0], c[1]);
        EXPECT_EQ(envelope.GetTimeStamp(), 1u);
        EXPECT_EQ(envelope.GetKeyValue(0), 1.0f);
        EXPECT_EQ(envelope.GetKeyType(0), 0);
        EXPECT_EQ(envelope.GetKeyValue(1), 5.0f);
        EXPECT_EQ(envelope.GetKeyType(1), 2);
    }
}

// SetFloat keys the value at the current time: the connected child's float, else the timer's.
class SetFloatKeying : public ::testing::Test {
protected:
    // The members below are constructed before this body runs, so the timer service and the engine
    // are ready when the envelope is filled.
    SetFloatKeying() {
        timerID = timers.CreateTimer("Clock");
        envelope.SetTimerID(timerID);
        InsertKeys(envelope, kThreeHermite);
        SetComponents(envelope, 1, 0.5f, -0.5f, 0.25f);
        for (int i = 0; i < 3; ++i) envelope.UpdateTangents(i);
        // Unlike any value the tests pass to SetFloat, so a call that stored its argument here
        // instead of in a key would show.
        envelope.floatValue = 42.0f;
        // Last, because the edits above set stamps of their own.
        envelope.SetTimeStamp(1);
    }

    FakeClock clock{1000};
    StandaloneUniqueTimers timers;
    TestEngine engine{&timers};
    Kel_EnvelopeChannel envelope;
    int timerID = 0;
};

TEST_F(SetFloatKeying, AtAKeysFrameSetsThatKeysValueOnly) {
    timers.SetTimerValue(timerID, 10.0f);
    clock.Set(1100);
    envelope.SetFloat(7.0f);

    EXPECT_EQ(envelope.GetTimeStamp(), 1100u);
    EXPECT_EQ(envelope.floatValue, 42.0f);
    Kel_EnvelopeChannel direct;
    // The same list with 7 in place of 10 at frame 10. The comparison covers the tangents too, so
    // SetFloat has to recompute those around the changed key.
    InsertKeys(direct, {{0, 0, 2}, {10, 7, 2}, {20, 30, 2}});
    SetComponents(direct, 1, 0.5f, -0.5f, 0.25f);
    for (int i = 0; i < 3; ++i) direct.UpdateTangents(i);
    EXPECT_TRUE(SameKeys(envelope, direct));
    EXPECT_TRUE(KeyListHoldsRules(envelope));
}

TEST_F(SetFloatKeying, ElsewhereAddsAKeyOfTheInsertTypeHoldingTheValue) {
    timers.SetTimerValue(timerID, 15.0f);
    envelope.SetFloat(7.0f);

    ASSERT_EQ(envelope.GetKeyCount(), 4);
    // 15 lies between frames 10 and 20, so the new key takes index 2 and the former last key moves
    // to 3.
    EXPECT_EQ(envelope.GetKeyFrame(2), 15.0f);
    EXPECT_EQ(envelope.GetKeyValue(2), 7.0f);
    EXPECT_EQ(envelope.GetKeyType(2), 2);
    EXPECT_EQ(envelope.floatValue, 42.0f);
    EXPECT_TRUE(KeyListHoldsRules(envelope));

    // The same keys added in another order give the same tangents.
    Kel_EnvelopeChannel direct;
    InsertKeys(direct, kThreeHermite);
    SetComponents(direct, 1, 0.5f, -0.5f, 0.25f);
    // AddKey returns the index of the new key, 2 here, so the value goes to the key at 15 without
    // a search.
    direct.SetKeyValue(direct.AddKey(15.0f), 7.0f);
    EXPECT_TRUE(SameKeys(envelope, direct));
}

TEST_F(SetFloatKeying, AConnectedChildGivesTheTimeBeforeTheTimer) {
    Kel_FloatChannel child;
    child.floatValue = 5.0f;
    // The timer stands on a key's frame and the child does not. Had the timer been used, key 1
    // would read 7 and the count would stay 3.
    timers.SetTimerValue(timerID, 10.0f);
    ASSERT_TRUE(envelope.SetChild(0, &child));
    envelope.SetInsertType(1);
    envelope.SetFloat(7.0f);
    ASSERT_EQ(envelope.GetKeyCount(), 4);
    EXPECT_EQ(envelope.GetKeyFrame(1), 5.0f);
    EXPECT_EQ(envelope.GetKeyValue(1), 7.0f);
    EXPECT_EQ(envelope.GetKeyType(1), 1);
    EXPECT_EQ(envelope.GetKeyValue(2), 10.0f);
    EXPECT_TRUE(KeyListHoldsRules(envelope));
    // The child is a local and is destroyed before the fixture's envelope, so it is disconnected
    // while it still exists.
    envelope.SetChild(0, nullptr);
}

TEST_F(SetFloatKeying, ATimeThatIsNotANumberOnlyStamps) {
    timers.SetTimerValue(timerID, kNaN);
    clock.Set(1200);
    // NaN matches no key's frame and has no place in the ordered list, so neither branch applies:
    // no value changes and no key is added.
    envelope.SetFloat(7.0f);
    EXPECT_EQ(envelope.GetTimeStamp(), 1200u);
    EXPECT_EQ(envelope.GetKeyCount(), 3);
    EXPECT_EQ(envelope.GetKeyValue(1), 10.0f);
    EXPECT_TRUE(engine.messages.empty());
}

TEST_F(KeyEditing, SetFloatWithoutATimerServiceDoesNothingEvenWithAChild) {
    InsertKeys(envelope, kThreeHermite);
    Kel_FloatChannel child;
    // The child's time is the frame of key 1, so a call that went by the child alone would
    // overwrite the 10 there.
    child.floatValue = 10.0f;
    ASSERT_TRUE(envelope.SetChild(0, &child));
    envelope.floatValue = 42.0f;
    ArmStamp(9500);

    envelope.SetFloat(7.0f);
    envelope.SetFloat(3.0f);

    EXPECT_EQ(envelope.GetTimeStamp(), 1u);
    EXPECT_EQ(envelope.floatValue, 42.0f);
    Kel_EnvelopeChannel direct;
    InsertKeys(direct, kThreeHermite);
    EXPECT_TRUE(SameKeys(envelope, direct));
    envelope.SetChild(0, nullptr);
}

TEST_F(KeyEditing, SetKeyValueStampsAndRecomputesTangentsInsideTheList) {
    InsertKeys(envelope, kThreeHermite);
    ArmStamp(9600);
    // Index 3 is one past the end: the call stamps and changes no key. The stamp is checked before
    // the next call, which would set it as well.
    envelope.SetKeyValue(3, 1.0f);
    EXPECT_EQ(envelope.GetTimeStamp(), 9600u);
    envelope.SetKeyValue(1, 20.0f);

    Kel_EnvelopeChannel direct;
    // With zero triples, the tangent leaving key 0 goes from 10 to 20 and the one arriving at the
    // last key from 20 to 10. At frame 10 it stays 15, as 0.5 * 20 + 0.5 * 10 equals 0.5 * 10 +
    // 0.5 * 20.
    InsertKeys(direct, {{0, 0, 2}, {10, 20, 2}, {20, 30, 2}});
    EXPECT_TRUE(SameKeys(envelope, direct));
}

}  // namespace
