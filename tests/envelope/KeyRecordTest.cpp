// The key records: accessor fallbacks, how Hermite keys share triples, and Release, which must
// free every array exactly once (the sanitizer build reports a double free or a leak).
#include <gtest/gtest.h>

#include <cmath>

#include "checks/KeyBuilders.h"
#include "checks/KeyListInvariants.h"
#include "envelope/Envelope.h"
#include "host/StandaloneUniqueTimers.h"
#include "tests/support/EnvelopeAssertions.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestEngine.h"

namespace {

// Builds small envelopes with AddKeys and compares what the accessors return with the raw records
// that KeyRecord exposes. A key's arrays hang off its record as plain pointers, and adjacent
// Hermite keys point at one common triple, so copying, editing and releasing records all depend on
// who owns what. The tests go from a bare record to accessor reads, then to counts of shared
// arrays, and end with Release, after which the envelope must accept keys again. Time stamps are
// set by hand against a fake clock, so an unwanted stamp shows up as a changed number.
TEST(KeyRecord, ConstructorsLeaveNullPointersAndAssignmentCopiesThem) {
    const EnvelopeKey fresh;
    EXPECT_EQ(fresh.pInterpolation, nullptr);
    EXPECT_EQ(fresh.params.pPrecalc, nullptr);
    EXPECT_EQ(fresh.params.pKeyParamsLeft, nullptr);
    EXPECT_EQ(fresh.params.pKeyParamsRight, nullptr);

    Kel_EnvelopeChannel envelope;
    AddKeys(envelope, {{1.0f, 2.0f, kTypeHermite}});
    const EnvelopeKey& source = KeyRecord(envelope, 0);
    // The copy borrows the arrays that the envelope owns. It must free nothing when it goes out of
    // scope, or the envelope would free the same arrays a second time.
    EnvelopeKey copy;
    copy = source;  // references the same arrays; nothing is allocated
    EXPECT_EQ(copy.frame, 1.0f);
    EXPECT_EQ(copy.params.value, 2.0f);
    EXPECT_EQ(copy.params.pPrecalc, source.params.pPrecalc);
    EXPECT_EQ(copy.params.pKeyParamsLeft, source.params.pKeyParamsLeft);
    EXPECT_EQ(copy.params.pKeyParamsRight, source.params.pKeyParamsRight);
    EXPECT_EQ(copy.pInterpolation, source.pInterpolation);
}

TEST(KeyAccessors, EmptyEnvelopeAnswersFallbacks) {
    Kel_EnvelopeChannel envelope;
    EXPECT_EQ(envelope.GetKeyCount(), 0);
    EXPECT_EQ(envelope.GetItem(0), nullptr);
    EXPECT_EQ(envelope.GetKeyFrame(0), 0.0f);
    EXPECT_EQ(envelope.GetKeyValue(0), 0.0f);
    EXPECT_EQ(envelope.GetKeyType(0), 0);
    EXPECT_EQ(envelope.GetKeyParameter(0, 0), 0.0f);
    EXPECT_EQ(envelope.GetKeyPrecalc(0, 0), 0.0f);
}

// Keys with nonzero frames, values, components and tangents, so that no fallback can be
// mistaken for a value read.
TEST(KeyAccessors, AnswerTheKeyOrTheirFallback) {
    FakeClock clock(10);
    Kel_EnvelopeChannel envelope;
    AddKeys(envelope, {{1.0f, 4.0f, kTypeHermite},
                       {3.0f, -2.0f, kTypeLinear},
                       {6.0f, 5.0f, kTypeConstant},
                       {8.0f, 9.0f, kTypeHermite},
                       {9.0f, 1.0f, kTypeHermite}});
    for (const int key : {0, 3, 4}) {
        for (uint8_t component = 0; component < 3; ++component) {
            // Each value is a multiple of 0.125, exact in a float, so the checks can use plain
            // equality. Key 3 with component 2 gets 0.125 * 6 = 0.75, while key 4 with component 2
            // gets 0.875, so reading the neighbour's triple would give a different number.
            envelope.SetKeyParameter(key, component, 0.125f * static_cast<float>(key + component + 1));
        }
    }
    envelope.UpdateTangents(0);
    envelope.UpdateTangents(4);
    // Set after the parameter edits, since those stamp the envelope themselves and would overwrite
    // the 77.
    envelope.SetTimeStamp(77u);
    // Guards the comparisons further down: a tangent that happened to be 0 could not be told from
    // the fallback.
    ASSERT_NE(envelope.GetKeyPrecalc(0, 0), 0.0f);
    ASSERT_NE(envelope.GetKeyPrecalc(0, 1), 0.0f);

    const int n = envelope.GetKeyCount();
    EXPECT_EQ(n, 5);
    EXPECT_EQ(envelope.GetItem(0), &KeyRecord(envelope, 0));
    // With five keys these are -2, -1, 5 and 6, so both the nearest invalid index and one beyond
    // it are tried at each end.
    for (const int outside : {-2, -1, n, n + 1}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(envelope.GetItem(outside), nullptr);
        EXPECT_EQ(envelope.GetKeyFrame(outside), 0.0f);
        EXPECT_EQ(envelope.GetKeyValue(outside), 0.0f);
        // The type fallback 0 is also the constant type, so a caller cannot tell a missing key
        // from a constant one by its type alone; GetItem or the key count can.
        EXPECT_EQ(envelope.GetKeyType(outside), 0);
        EXPECT_EQ(envelope.GetKeyParameter(outside, 0), 0.0f);
        EXPECT_EQ(envelope.GetKeyPrecalc(outside, 0), 0.0f);
    }
    EXPECT_EQ(envelope.GetKeyFrame(3), 8.0f);
    EXPECT_EQ(envelope.GetKeyValue(1), -2.0f);
    EXPECT_EQ(envelope.GetKeyType(0), 2);
    EXPECT_EQ(envelope.GetKeyType(1), 1);
    EXPECT_EQ(envelope.GetKeyType(2), 0);
    EXPECT_EQ(envelope.GetKeyParameter(3, 2), 0.125f * 6.0f);
    // Components run from 0 to 2. Index 3 is the first one past the triple and 255 is the largest
    // a uint8_t can hold.
    EXPECT_EQ(envelope.GetKeyParameter(0, 3), 0.0f);
    EXPECT_EQ(envelope.GetKeyParameter(0, 255), 0.0f);
    for (const int key : {1, 2}) {  // linear and constant keys have no components or tangents
        for (uint8_t component = 0; component < 4; ++component)
            EXPECT_EQ(envelope.GetKeyParameter(key, component), 0.0f);
        EXPECT_EQ(envelope.GetKeyPrecalc(key, 0), 0.0f);
        EXPECT_EQ(envelope.GetKeyPrecalc(key, 1), 0.0f);
    }
    EXPECT_EQ(envelope.GetKeyPrecalc(0, 0), KeyRecord(envelope, 0).params.pPrecalc[0]);
    EXPECT_EQ(envelope.GetKeyPrecalc(0, 1), KeyRecord(envelope, 0).params.pPrecalc[1]);
    for (const int tangent : {-1, 2, 100}) EXPECT_EQ(envelope.GetKeyPrecalc(0, tangent), 0.0f) << tangent;

    // A key without an interpolator counts as constant.
    EnvelopeKey& constant = KeyRecord(envelope, 2);
    Interpolation* interpolation = constant.pInterpolation;
    constant.pInterpolation = nullptr;
    EXPECT_EQ(envelope.GetKeyType(2), 0);
    // Puts the borrowed pointer back, so the record is whole again before the envelope is used
    // further and destroyed.
    constant.pInterpolation = interpolation;

    // The clock now differs from both 10 and 77, so a stamp made by any call above or by
    // GetTimeStamp itself would not read as 77.
    clock.Set(20);
    EXPECT_EQ(envelope.GetTimeStamp(), 77u);  // no accessor stamps
}

TEST(KeySharing, ThreeHermiteKeysHoldThreePairsAndFourTriples) {
    Kel_EnvelopeChannel envelope;
    AddKeys(envelope, {{0.0f, 0.0f, kTypeHermite}, {10.0f, 1.0f, kTypeHermite}, {20.0f, 0.0f, kTypeHermite}});
    EXPECT_TRUE(KeyListHoldsRules(envelope));
    const ArrayCensus census = CountArrays(envelope);
    // In a run of n Hermite keys each key has its own tangent pair, but the triples number n + 1:
    // one at each outer end and one between each two neighbours. For three keys that is 3 pairs
    // and 4 triples, where unshared keys would hold 6.
    EXPECT_EQ(census.tangentPairs, 3);
    EXPECT_EQ(census.triples, 4);
    const InterpolationParams& first = KeyRecord(envelope, 0).params;
    const InterpolationParams& middle = KeyRecord(envelope, 1).params;
    const InterpolationParams& last = KeyRecord(envelope, 2).params;
    EXPECT_EQ(first.pKeyParamsRight, middle.pKeyParamsLeft);
    EXPECT_EQ(middle.pKeyParamsRight, last.pKeyParamsLeft);
    EXPECT_NE(first.pKeyParamsLeft, first.pKeyParamsRight);
    EXPECT_NE(last.pKeyParamsLeft, last.pKeyParamsRight);

    // The middle key's components are the first key's right triple.
    envelope.SetKeyParameter(1, 0, 0.5f);
    envelope.SetKeyParameter(1, 2, -0.25f);
    EXPECT_EQ(first.pKeyParamsRight->component[0], 0.5f);
    EXPECT_EQ(first.pKeyParamsRight->component[2], -0.25f);
    // The first key's left triple lies outside the shared one, so a write to the middle key must
    // leave it at zero.
    EXPECT_EQ(first.pKeyParamsLeft->component[0], 0.0f);
    EXPECT_TRUE(KeyListHoldsRules(envelope));
}

TEST(KeySharing, HermiteLinearHermiteShareNothing) {
    Kel_EnvelopeChannel envelope;
    AddKeys(envelope, {{0.0f, 0.0f, kTypeHermite}, {10.0f, 1.0f, kTypeLinear}, {20.0f, 0.0f, kTypeHermite}});
    EXPECT_TRUE(KeyListHoldsRules(envelope));
    const ArrayCensus census = CountArrays(envelope);
    // The linear key holds no arrays and splits the run in two. Each Hermite key is then a run of
    // one, with 1 pair and 2 triples, which gives 2 pairs and 4 triples in total.
    EXPECT_EQ(census.tangentPairs, 2);
    EXPECT_EQ(census.triples, 4);
}

// Every sequence of three types: Release frees what the keys own, each array once, and leaves
// the envelope empty but usable with its insert type.
TEST(KeyRelease, FreesEveryArrayOnceForEveryTypeSequence) {
    FakeClock clock(40);
    for (uint8_t a = 0; a < kTypeCount; ++a) {
        for (uint8_t b = 0; b < kTypeCount; ++b) {
            for (uint8_t c = 0; c < kTypeCount; ++c) {
                SCOPED_TRACE(testing::Message() << int{a} << int{b} << int{c});
                Kel_EnvelopeChannel envelope;
                AddKeys(envelope, {{0.0f, 1.0f, a}, {1.0f, 2.0f, b}, {2.0f, 3.0f, c}});
                ASSERT_TRUE(KeyListHoldsRules(envelope));
                // A new envelope inserts Hermite keys, so type 1 shows that Release keeps the
                // setting instead of restoring the default.
                envelope.SetInsertType(1);
                envelope.SetTimeStamp(5u);
                // Release must not stamp: if it did, the envelope would show 41 and not the 5 set
                // just before.
                clock.Set(41);
                envelope.Release();
                EXPECT_EQ(envelope.GetKeyCount(), 0);
                EXPECT_EQ(envelope.GetItem(0), nullptr);
                EXPECT_EQ(envelope.GetInsertType(), 1);
                EXPECT_EQ(envelope.GetTimeStamp(), 5u);
                // Index 0 shows that the list really starts over, and the key takes the insert
                // type that survived the release.
                EXPECT_EQ(envelope.AddKey(3.0f), 0);
                EXPECT_EQ(envelope.GetKeyType(0), 1);
                envelope.Release();
                envelope.Release();  // nothing left to free
                EXPECT_EQ(envelope.GetKeyCount(), 0);
            }
        }
    }
}

TEST(KeyRelease, KeepsTheTimerBinding) {
    StandaloneUniqueTimers timers;
    const int id = timers.CreateTimer("clock");
    // The timers and the engine are declared ahead of the envelope, so they are destroyed after
    // it.
    TestEngine engine(&timers);
    Kel_EnvelopeChannel envelope;
    envelope.SetTimerID(id);
    // Separates a binding that failed from one that was lost later on.
    ASSERT_EQ(envelope.GetTimerID(), id);
    AddKeys(envelope, {{0.0f, 1.0f, kTypeHermite}, {1.0f, 2.0f, kTypeHermite}});
    envelope.Release();
    EXPECT_EQ(envelope.GetKeyCount(), 0);
    EXPECT_EQ(envelope.GetTimerID(), id);
}

}  // namespace
