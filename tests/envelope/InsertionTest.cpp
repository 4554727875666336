// Adding keys, the insert type, retyping keys (ChangeInterpolation with its reports) and the
// recomputation of tangents around a change. Every edit is followed by a check of the key
// list's sharing rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "checks/FloatBits.h"
#include "checks/KeyBuilders.h"
#include "checks/KeyListInvariants.h"
#include "envelope/Envelope.h"
#include "envelope/EnvelopeMessages.h"
#include "tests/support/EnvelopeAssertions.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestEngine.h"

namespace {

// Runs edits on small envelopes and compares the answers and key records with hand-worked
// expectations. The tests read the records directly through KeyRecord, because the rules concern
// which arrays two neighbouring Hermite keys share, and the public getters show only values.
// Snapshot stands for operations that must leave the keys alone, and CountArrays for the number of
// arrays in use. The Insertion fixture supplies the clock and the engine: a test sets a new tick
// before a call and reads the time stamp after it. Retyping adds five prepared keys and a marker
// value for tangents, and one test breaks the list by writing to the records.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// A whole number, so float holds it exactly and ExpectRecomputed can compare it with plain
// equality.
constexpr float kStale = 999.0f;  // a tangent no computation gives here

// Opens the protected ChangeInterpolation to the tests.
class OpenEnvelope : public Kel_EnvelopeChannel {
public:
    using Kel_EnvelopeChannel::ChangeInterpolation;
};

// Everything the keys hold, arrays by identity and contents, to show that an operation changed
// nothing.
std::vector<uintptr_t> Snapshot(Kel_EnvelopeChannel& envelope) {
    // Each key adds at least seven entries, more when it holds arrays, so two snapshots are
    // comparable only as a whole and not entry by entry.
    std::vector<uintptr_t> state;
    for (int i = 0; i < envelope.GetKeyCount(); ++i) {
        const EnvelopeKey& key = KeyRecord(envelope, i);
        const InterpolationParams& params = key.params;
        // Addresses go in as integers, so an array replaced by another with equal contents still
        // counts as a change. Floats go in as bits, which tells -0.0 from 0.0 and lets a NaN equal
        // itself.
        state.insert(
            state.end(),
            {reinterpret_cast<uintptr_t>(&key), BitsOf(key.frame), BitsOf(params.value),
             reinterpret_cast<uintptr_t>(key.pInterpolation), reinterpret_cast<uintptr_t>(params.pPrecalc),
             reinterpret_cast<uintptr_t>(params.pKeyParamsLeft), reinterpret_cast<uintptr_t>(params.pKeyParamsRight)});
        // Keys that are not Hermite have no tangent pair. The null address recorded above already
        // shows that, so only the contents are skipped.
        if (params.pPrecalc != nullptr)
            state.insert(state.end(), {BitsOf(params.pPrecalc[0]), BitsOf(params.pPrecalc[1])});
        // A triple shared by two keys is recorded twice, once from each side, so a sharing that
        // comes apart shows as a changed address.
        for (const KeyParams* triple : {params.pKeyParamsLeft, params.pKeyParamsRight}) {
            if (triple == nullptr) continue;
            for (const float c : triple->component) state.push_back(BitsOf(c));
        }
    }
    return state;
}

// Lays out two entries per key, so key i has its tangents at 2 * i and 2 * i + 1. ExpectRecomputed
// indexes `fresh` by this layout.
std::vector<uint32_t> TangentBits(Kel_EnvelopeChannel& envelope) {
    std::vector<uint32_t> bits;
    for (int i = 0; i < envelope.GetKeyCount(); ++i) {
        bits.push_back(BitsOf(envelope.GetKeyPrecalc(i, 0)));
        bits.push_back(BitsOf(envelope.GetKeyPrecalc(i, 1)));
    }
    return bits;
}

// The tangents as a full recomputation gives them; the envelope is left recomputed.
std::vector<uint32_t> FreshTangentBits(Kel_EnvelopeChannel& envelope) {
    // UpdateTangents(i) reaches from key i - 2 to key i + 1, so calling it for each index covers
    // the whole list, with most keys of a long list computed several times.
    for (int i = 0; i < envelope.GetKeyCount(); ++i) envelope.UpdateTangents(i);
    return TangentBits(envelope);
}

// Reads the pointer without a null check, so the caller must know that the key holds the triple,
// from a null assertion or from the rules having been checked.
std::vector<float> Components(const KeyParams* triple) {
    return {triple->component[0], triple->component[1], triple->component[2]};
}

// Gives the frames in list order, so one comparison shows both the place of a new key and that the
// others kept their order.
std::vector<float> Frames(Kel_EnvelopeChannel& envelope) {
    std::vector<float> frames;
    for (int i = 0; i < envelope.GetKeyCount(); ++i) frames.push_back(envelope.GetKeyFrame(i));
    return frames;
}

// Every test runs under an engine that captures the reports; while the rules hold there are none.
class Insertion : public ::testing::Test {
protected:
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list. A test that provokes reports has to clear them before it ends, or it fails
    // here.
    void TearDown() override { EXPECT_TRUE(engine.messages.empty()) << engine.messages.front(); }

    // Starts above zero because an envelope that was never stamped answers 0. A stray stamp
    // therefore shows even in a test that never sets the clock.
    FakeClock clock{1000};
    TestEngine engine;
};

TEST_F(Insertion, FirstKeyTakesTheInsertType) {
    for (uint8_t type = 0; type < kTypeCount; ++type) {
        // The cast makes the trace print a number, since a uint8_t would be streamed as a
        // character.
        SCOPED_TRACE(int{type});
        Kel_EnvelopeChannel envelope;
        envelope.SetInsertType(type);
        EXPECT_EQ(envelope.AddKey(4.0f), 0);
        EXPECT_TRUE(KeyListHoldsRules(envelope));
        EXPECT_EQ(envelope.GetKeyCount(), 1);
        EXPECT_EQ(envelope.GetKeyFrame(0), 4.0f);
        EXPECT_EQ(envelope.GetKeyValue(0), 0.0f);
        EXPECT_EQ(envelope.GetKeyType(0), type);
    }
    Kel_EnvelopeChannel envelope;  // the default insert type: Hermite with two own zero triples
    EXPECT_EQ(envelope.AddKey(4.0f), 0);
    const InterpolationParams& params = KeyRecord(envelope, 0).params;
    ASSERT_NE(params.pKeyParamsLeft, nullptr);
    ASSERT_NE(params.pKeyParamsRight, nullptr);
    // A lone key has no neighbour to share with, so its two sides must be separate arrays.
    EXPECT_NE(params.pKeyParamsLeft, params.pKeyParamsRight);
    // Parentheses matter here: std::vector<float>(3, 0.0f) is three zeros, while braces would make
    // a vector of the two elements 3 and 0.
    EXPECT_EQ(Components(params.pKeyParamsLeft), std::vector<float>(3, 0.0f));
    EXPECT_EQ(Components(params.pKeyParamsRight), std::vector<float>(3, 0.0f));
    EXPECT_TRUE(KeyListHoldsRules(envelope));
}

TEST_F(Insertion, ExistingFrameAnswersItsKeyAndChangesOnlyTheStamp) {
    Kel_EnvelopeChannel envelope;
    AddKeys(envelope, {{0.0f, 1.0f, kTypeHermite}, {10.0f, 2.0f, kTypeLinear}, {20.0f, 3.0f, kTypeHermite}});
    // Taken once and compared after each of the four calls, so a change that builds up over
    // several calls is caught too.
    const std::vector<uintptr_t> before = Snapshot(envelope);
    // -0.0 equals 0.0 and must find key 0. As the snapshot holds the frame's bits, it also shows
    // that the stored 0.0 was not overwritten by -0.0.
    const struct {
        float frame;
        int index;
    } cases[] = {{0.0f, 0}, {-0.0f, 0}, {10.0f, 1}, {20.0f, 2}};
    uint32_t now = 2000;
    for (const auto& c : cases) {
        // Each call gets its own tick, so the stamp left by the previous case cannot pass for this
        // one's.
        clock.Set(++now);
        EXPECT_EQ(envelope.AddKey(c.frame), c.index) << c.frame;
        EXPECT_EQ(envelope.GetTimeStamp(), now);
        EXPECT_EQ(Snapshot(envelope), before) << c.frame;
    }
}

// Places are traced by index: 5 goes in at 0 and moves 10 and 20 up by one, then 30 is appended at
// 3.
TEST_F(Insertion, BeforeTheFirstAfterTheLastAndBetween) {
    Kel_EnvelopeChannel envelope;
    AddKeys(envelope, {{10.0f, 1.0f, kTypeHermite}, {20.0f, 2.0f, kTypeHermite}});
    EXPECT_EQ(envelope.AddKey(5.0f), 0);
    EXPECT_TRUE(KeyListHoldsRules(envelope));
    EXPECT_EQ(Frames(envelope), (std::vector<float>{5.0f, 10.0f, 20.0f}));
    // The former keys 0 and 1 moved up by one and took their values with them.
    EXPECT_EQ(envelope.GetKeyValue(1), 1.0f);
    EXPECT_EQ(envelope.GetKeyValue(2), 2.0f);

    EXPECT_EQ(envelope.AddKey(30.0f), 3);
    EXPECT_TRUE(KeyListHoldsRules(envelope));
    // The nearest float below 5 is a frame of its own: frames match only when equal, with no
    // tolerance, so a new key goes in front instead of key 0 being answered.
    EXPECT_EQ(envelope.AddKey(std::nextafter(5.0f, 0.0f)), 0);
    EXPECT_TRUE(KeyListHoldsRules(envelope));
    // The list is now just below 5, then 5, 10, 20, 30. The nearest float below 30 belongs between
    // indices 3 and 4, so the new key takes index 4.
    EXPECT_EQ(envelope.AddKey(std::nextafter(30.0f, 0.0f)), 4);
    EXPECT_TRUE(KeyListHoldsRules(envelope));
    EXPECT_EQ(Frames(envelope),
              (std::vector<float>{std::nextafter(5.0f, 0.0f), 5.0f, 10.0f, 20.0f, std::nextafter(30.0f, 0.0f), 30.0f}));
    // These are the four added keys. A new key starts at value 0.0, not at its neighbours' value
    // or at the curve's.
    for (const int i : {0, 1, 4, 5}) EXPECT_EQ(envelope.GetKeyValue(i), 0.0f) << i;
    EXPECT_EQ(TangentBits(envelope), FreshTangentBits(envelope));
}

// Hermite keys at 0, 10 and 20 with distinct components; a key added at 5.
class InsertionBetweenHermiteKeys : public Insertion {
protected:
    void SetUp() override {
        // Three Hermite keys hold four triples: the first key's own left one, one shared across
        // each of the two gaps, and the last key's own right one.
        AddKeys(envelope, {{0.0f, 1.0f, kTypeHermite}, {10.0f, 4.0f, kTypeHermite}, {20.0f, -2.0f, kTypeHermite}});
        // No two components are equal, so a copied triple tells which key it came from.
        SetComponents(envelope, 0, 0.1f, 0.2f, 0.3f);
        SetComponents(envelope, 1, 0.4f, 0.5f, 0.6f);
        SetComponents(envelope, 2, 0.7f, 0.8f, 0.9f);
        // Index 1 reaches from key -1 to key 2, which covers all three keys in one call.
        envelope.UpdateTangents(1);
        ASSERT_TRUE(KeyListHoldsRules(envelope));
    }
    Kel_EnvelopeChannel envelope;
    // These three repeat the literals given to SetComponents in SetUp and must change together
    // with them, because the tests compare for equality.
    const std::vector<float> first{0.1f, 0.2f, 0.3f};
    const std::vector<float> second{0.4f, 0.5f, 0.6f};
    const std::vector<float> third{0.7f, 0.8f, 0.9f};
};

TEST_F(InsertionBetweenHermiteKeys, HermiteKeyTakesItsRightNeighboursComponents) {
    // Key 1's left triple is also key 0's right one. The pointer is taken before the insertion
    // because the key that owns it then moves to index 2.
    const KeyParams* formerShared = KeyRecord(envelope, 1).params.pKeyParamsLeft;
    EXPECT_EQ(envelope.AddKey(5.0f), 1);
    ASSERT_TRUE(KeyListHoldsRules(envelope));
    const InterpolationParams& left = KeyRecord(envelope, 0).params;
    const InterpolationParams& added = KeyRecord(envelope, 1).params;
    const InterpolationParams& right = KeyRecord(envelope, 2).params;
    EXPECT_EQ(envelope.GetKeyType(1), kTypeHermite);
    EXPECT_EQ(Components(added.pKeyParamsLeft), second);
    // The old shared triple stays with the right neighbour and becomes the added key's right one.
    // The gap between key 0 and the added key gets a new triple with a copy of the components.
    EXPECT_EQ(left.pKeyParamsRight, added.pKeyParamsLeft);
    EXPECT_EQ(added.pKeyParamsRight, right.pKeyParamsLeft);
    EXPECT_EQ(right.pKeyParamsLeft, formerShared);
    EXPECT_NE(added.pKeyParamsLeft, formerShared);
    EXPECT_EQ(Components(left.pKeyParamsLeft), first);
    EXPECT_EQ(Components(right.pKeyParamsLeft), second);
    EXPECT_EQ(Components(KeyRecord(envelope, 3).params.pKeyParamsLeft), third);
    // Four Hermite keys in a row have four tangent pairs and five triples: one per gap, which
    // makes three, plus one at each end.
    EXPECT_EQ(CountArrays(envelope).tangentPairs, 4);
    EXPECT_EQ(CountArrays(envelope).triples, 5);
    EXPECT_EQ(TangentBits(envelope), FreshTangentBits(envelope));
}

TEST_F(InsertionBetweenHermiteKeys, LinearKeyLeavesTheLeftKeyACopyOfItsOwn) {
    envelope.SetInsertType(kTypeLinear);
    // Before the insertion this triple serves both key 0 and key 1. A linear key between them ends
    // the sharing, so one of the two needs an array of its own.
    const KeyParams* formerShared = KeyRecord(envelope, 1).params.pKeyParamsLeft;
    EXPECT_EQ(envelope.AddKey(5.0f), 1);
    ASSERT_TRUE(KeyListHoldsRules(envelope));
    const InterpolationParams& left = KeyRecord(envelope, 0).params;
    const InterpolationParams& added = KeyRecord(envelope, 1).params;
    const InterpolationParams& right = KeyRecord(envelope, 2).params;
    EXPECT_EQ(envelope.GetKeyType(1), kTypeLinear);
    EXPECT_EQ(added.pKeyParamsLeft, nullptr);
    EXPECT_EQ(added.pKeyParamsRight, nullptr);
    EXPECT_EQ(added.pPrecalc, nullptr);
    // The left key takes the new array and the right key keeps the old one. Both must still read
    // 0.4, 0.5, 0.6, or the curve's parameters would change on one side.
    EXPECT_NE(left.pKeyParamsRight, formerShared);
    EXPECT_EQ(Components(left.pKeyParamsRight), second);
    EXPECT_EQ(right.pKeyParamsLeft, formerShared);
    EXPECT_EQ(Components(right.pKeyParamsLeft), second);
    EXPECT_EQ(Components(left.pKeyParamsLeft), first);
    EXPECT_EQ(CountArrays(envelope).tangentPairs, 3);
    // Key 0 now owns two triples. The last two keys hold three: a left one, a shared one and a
    // right one. The linear key adds none, which gives five triples and three pairs.
    EXPECT_EQ(CountArrays(envelope).triples, 5);
    EXPECT_EQ(TangentBits(envelope), FreshTangentBits(envelope));
}

// A key between neighbours of every pair of types, with every insert type.
TEST_F(Insertion, BetweenNeighboursOfEveryTypeKeepsTheRules) {
    for (uint8_t leftType = 0; leftType < kTypeCount; ++leftType) {
        for (uint8_t rightType = 0; rightType < kTypeCount; ++rightType) {
            for (uint8_t insertType = 0; insertType < kTypeCount; ++insertType) {
                SCOPED_TRACE(testing::Message() << int{leftType} << int{rightType} << " insert " << int{insertType});
                Kel_EnvelopeChannel envelope;
                // The outer Hermite keys keep the two varied neighbours from being first or last,
                // so the insertion is tried where each of them also has a key on its far side.
                AddKeys(envelope, {{-3.0f, 2.0f, kTypeHermite},
                                   {0.0f, 1.0f, leftType},
                                   {10.0f, 5.0f, rightType},
                                   {12.0f, -1.0f, kTypeHermite}});
                envelope.SetInsertType(insertType);
                EXPECT_EQ(envelope.AddKey(5.0f), 2);
                ASSERT_TRUE(KeyListHoldsRules(envelope));
                EXPECT_EQ(envelope.GetKeyType(1), leftType);
                EXPECT_EQ(envelope.GetKeyType(2), insertType);
                EXPECT_EQ(envelope.GetKeyType(3), rightType);
                EXPECT_EQ(TangentBits(envelope), FreshTangentBits(envelope));
            }
        }
    }
}

TEST_F(Insertion, FrameThatIsNotANumberAddsNothing) {
    // An empty, a short and a longer list, since the place of a frame is searched among a
    // different number of keys in each.
    for (const int count : {0, 3, 30}) {
        SCOPED_TRACE(count);
        Kel_EnvelopeChannel envelope;
        for (int i = 0; i < count; ++i) envelope.SetKeyValue(envelope.AddKey(static_cast<float>(i)), 1.0f);
        const std::vector<uintptr_t> before = Snapshot(envelope);
        clock.Set(5000u + static_cast<uint32_t>(count));
        EXPECT_EQ(envelope.AddKey(kNaN), -1);
        // The refused frame still stamps, even on the empty envelope. UpdateTangents differs:
        // without keys it leaves the stamp alone.
        EXPECT_EQ(envelope.GetTimeStamp(), 5000u + static_cast<uint32_t>(count));
        EXPECT_EQ(envelope.GetKeyCount(), count);
        EXPECT_EQ(Snapshot(envelope), before);
        // -1 lies below each frame used here, so the expected index is 0 for all three lists, the
        // empty one included.
        EXPECT_EQ(envelope.AddKey(-1.0f), 0);  // the envelope still takes keys
        EXPECT_TRUE(KeyListHoldsRules(envelope));
    }
}

TEST_F(Insertion, InsertTypeAcceptsOnlyTypeCodes) {
    Kel_EnvelopeChannel envelope;
    // 2 is the code of the Hermite type, the default. The valid codes are 0, 1 and 2.
    EXPECT_EQ(envelope.GetInsertType(), 2);
    envelope.SetInsertType(1);
    EXPECT_EQ(envelope.GetInsertType(), 1);
    // 3 is the first value past the codes and 255 the largest a uint8_t holds. A refused value
    // leaves the earlier choice of 1 in place and does not fall back to the default.
    for (const uint8_t ignored : {uint8_t{3}, uint8_t{4}, uint8_t{255}}) {
        envelope.SetInsertType(ignored);
        EXPECT_EQ(envelope.GetInsertType(), 1);
    }
    envelope.SetInsertType(0);
    EXPECT_EQ(envelope.GetInsertType(), 0);
    // The clock stands at 1000, so a stamp of 0 shows that none of these calls wrote one.
    EXPECT_EQ(envelope.GetTimeStamp(), 0u);
}

// Five Hermite keys with distinct components and tangents computed; StaleTangents overwrites
// every tangent so that a test sees which keys were recomputed.
class Retyping : public Insertion {
protected:
    void SetUp() override {
        // The spacing is uneven on purpose of the comparison: gaps of 2, 1, 4 and 1 keep the keys
        // from having interchangeable surroundings.
        AddKeys(envelope, {{0.0f, 1.0f, kTypeHermite},
                           {2.0f, 5.0f, kTypeHermite},
                           {3.0f, -1.0f, kTypeHermite},
                           {7.0f, 2.0f, kTypeHermite},
                           {8.0f, 4.0f, kTypeHermite}});
        for (int i = 0; i < envelope.GetKeyCount(); ++i) {
            // Key 0 gets 0.05, -0.1, 0.125 and key 4 five times as much, so the components
            // identify their key. Later tests repeat these products to get the same bits.
            const float f = static_cast<float>(i + 1);
            SetComponents(envelope, i, 0.05f * f, -0.1f * f, 0.125f * f);
        }
        // The reference for ExpectRecomputed. It holds only while frames, values, types and
        // components stay as they are here, so a test that changes them must not compare with it.
        fresh = FreshTangentBits(envelope);
        ASSERT_TRUE(KeyListHoldsRules(envelope));
    }
    // Writes through each key's tangent pair without a null check, so it may be called only while
    // all the keys are Hermite. Writing to the records does not stamp the envelope.
    void StaleTangents() {
        for (int i = 0; i < envelope.GetKeyCount(); ++i) {
            KeyRecord(envelope, i).params.pPrecalc[0] = kStale;
            KeyRecord(envelope, i).params.pPrecalc[1] = kStale;
        }
    }
    // Checks the exact set: a listed key must have the reference bits and any other key must still
    // hold kStale, so recomputing one key too many fails as well.
    void ExpectRecomputed(const std::set<int>& keys) {
        for (int i = 0; i < envelope.GetKeyCount(); ++i) {
            const auto at = static_cast<size_t>(2 * i);
            if (keys.count(i) != 0) {
                EXPECT_EQ(BitsOf(envelope.GetKeyPrecalc(i, 0)), fresh[at]) << "key " << i;
                EXPECT_EQ(BitsOf(envelope.GetKeyPrecalc(i, 1)), fresh[at + 1]) << "key " << i;
            } else {
                EXPECT_EQ(envelope.GetKeyPrecalc(i, 0), kStale) << "key " << i;
                EXPECT_EQ(envelope.GetKeyPrecalc(i, 1), kStale) << "key " << i;
            }
        }
    }

    OpenEnvelope envelope;
    std::vector<uint32_t> fresh;
};

TEST_F(Retyping, UpdateTangentsRecomputesTheKeysFromKPlusOneToKMinusTwo) {
    // The range k - 2 to k + 1 is cut to the keys 0 to 4. Index 2 gives 0 to 3, index 4 gives 2 to
    // 4, index -1 leaves only key 0 and index 6 only key 4. At the two limits of int, k + 1 or k -
    // 2 does not fit in an int, and the call must still touch no key.
    const struct {
        int index;
        std::set<int> recomputed;
    } cases[] = {{-3, {}},
                 {-2, {}},
                 {-1, {0}},
                 {0, {0, 1}},
                 {2, {0, 1, 2, 3}},
                 {3, {1, 2, 3, 4}},
                 {4, {2, 3, 4}},
                 {5, {3, 4}},
                 {6, {4}},
                 {7, {}},
                 {std::numeric_limits<int>::max(), {}},
                 {std::numeric_limits<int>::min(), {}}};
    uint32_t now = 3000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Marks the tangents again, since the previous case left some of them recomputed.
        StaleTangents();
        clock.Set(++now);
        envelope.UpdateTangents(c.index);
        ExpectRecomputed(c.recomputed);
        EXPECT_EQ(envelope.GetTimeStamp(), now);  // stamped whenever there are keys
    }
    EXPECT_TRUE(KeyListHoldsRules(envelope));
}

TEST_F(Insertion, UpdateTangentsOnAnEmptyEnvelopeDoesNotStamp) {
    Kel_EnvelopeChannel envelope;
    clock.Set(4000);
    envelope.UpdateTangents(0);
    // -1 would reach key 0 if there were one, so both calls aim at the start of the list and find
    // it empty.
    envelope.UpdateTangents(-1);
    EXPECT_EQ(envelope.GetTimeStamp(), 0u);
}

TEST_F(Retyping, UnknownTypeChangesNoKeyButStampsAndRecomputes) {
    StaleTangents();
    const std::vector<uintptr_t> before = Snapshot(envelope);
    clock.Set(6000);
    // The index is valid and only the type is not, so the retyping is refused while the tangents
    // of keys 0 to 3 around index 2 are computed all the same. Key 4 keeps its marker.
    envelope.SetKeyType(2, 5);
    EXPECT_EQ(envelope.GetTimeStamp(), 6000u);
    ExpectRecomputed({0, 1, 2, 3});
    // Only the recomputed tangents differ.
    StaleTangents();
    // With the markers written again, equality means that the records, their arrays' addresses and
    // the components are the same as before the call.
    EXPECT_EQ(Snapshot(envelope), before);
    EXPECT_TRUE(KeyListHoldsRules(envelope));
}

TEST_F(Retyping, IndexOutsideTheListOnlyStamps) {
    StaleTangents();
    const std::vector<uintptr_t> before = Snapshot(envelope);
    uint32_t now = 7000;
    // -1 and 5 lie just outside the five keys, yet UpdateTangents would reach key 0 from -1 and
    // keys 3 and 4 from 5. The snapshot holds the markers, so it fails if SetKeyType recomputes
    // for such an index.
    for (const int index : {-1, 5, 100}) {
        clock.Set(++now);
        envelope.SetKeyType(index, kTypeLinear);
        EXPECT_EQ(envelope.GetTimeStamp(), now);
        clock.Set(++now);
        envelope.ChangeInterpolation(index, kTypeLinear);
        EXPECT_EQ(envelope.GetTimeStamp(), now);
    }
    clock.Set(++now);
    // Here the index is valid and the type is not: the call stamps and changes nothing else.
    envelope.ChangeInterpolation(1, 3);
    EXPECT_EQ(envelope.GetTimeStamp(), now);
    EXPECT_EQ(Snapshot(envelope), before);
}

// ChangeInterpolation gives the key its arrays but computes no tangent.
TEST_F(Retyping, ChangeInterpolationRecomputesNoTangents) {
    StaleTangents();
    clock.Set(8000);
    envelope.ChangeInterpolation(2, kTypeHermite);
    EXPECT_EQ(envelope.GetTimeStamp(), 8000u);
    EXPECT_TRUE(KeyListHoldsRules(envelope));
    // Zero instead of the marker shows that the key's tangent pair was started afresh. The values
    // stay at zero until UpdateTangents runs, which SetKeyType does and this call does not.
    EXPECT_EQ(envelope.GetKeyPrecalc(2, 0), 0.0f);
    EXPECT_EQ(envelope.GetKeyPrecalc(2, 1), 0.0f);
    for (const int i : {0, 1, 3, 4}) EXPECT_EQ(envelope.GetKeyPrecalc(i, 0), kStale) << i;
}

TEST_F(Retyping, HermiteAgainRestartsOnlyWhatTheKeyOwned) {
    // The first key owns its left triple: its components restart at 0.0; the triple it shares
    // with key 1 stays with its values.
    envelope.SetKeyType(0, kTypeHermite);
    ASSERT_TRUE(KeyListHoldsRules(envelope));
    for (uint8_t c = 0; c < 3; ++c) EXPECT_EQ(envelope.GetKeyParameter(0, c), 0.0f);
    // Key 1 was given 0.05f * 2 and 0.125f * 2. Doubling is exact in float, so the plain literals
    // 0.1f and 0.25f compare equal.
    EXPECT_EQ(envelope.GetKeyParameter(1, 0), 0.1f);
    EXPECT_EQ(envelope.GetKeyParameter(1, 2), 0.25f);

    // A key whose left neighbour is Hermite shares its left triple: its components stay.
    const std::vector<float> before = Components(KeyRecord(envelope, 3).params.pKeyParamsLeft);
    envelope.SetKeyType(3, kTypeHermite);
    ASSERT_TRUE(KeyListHoldsRules(envelope));
    EXPECT_EQ(Components(KeyRecord(envelope, 3).params.pKeyParamsLeft), before);
    // Key 4's left triple is also key 3's right one, so this checks the other side of the retyped
    // key: what it shares there keeps its values too.
    EXPECT_EQ(Components(KeyRecord(envelope, 4).params.pKeyParamsLeft),
              (std::vector<float>{0.05f * 5.0f, -0.1f * 5.0f, 0.125f * 5.0f}));

    // The last key owns its right triple; retyped, it restarts at zero.
    KeyRecord(envelope, 4).params.pKeyParamsRight->component[1] = 0.5f;
    envelope.SetKeyType(4, kTypeHermite);
    ASSERT_TRUE(KeyListHoldsRules(envelope));
    EXPECT_EQ(Components(KeyRecord(envelope, 4).params.pKeyParamsRight), std::vector<float>(3, 0.0f));
    // Its left triple is shared with key 3, so these components survive the same call that cleared
    // the right one.
    EXPECT_EQ(envelope.GetKeyParameter(4, 0), 0.05f * 5.0f);
    EXPECT_EQ(TangentBits(envelope), FreshTangentBits(envelope));
}

TEST_F(Insertion, MiddleOfThreeHermiteKeysRetypedLinearLeavesFourTriples) {
    Kel_EnvelopeChannel envelope;
    AddKeys(envelope, {{0.0f, 1.0f, kTypeHermite}, {10.0f, 4.0f, kTypeHermite}, {20.0f, -2.0f, kTypeHermite}});
    SetComponents(envelope, 1, 0.4f, 0.5f, 0.6f);
    SetComponents(envelope, 2, 0.7f, 0.8f, 0.9f);
    // Key 1 shares both its triples, the left with key 0 and the right with key 2. The pointers
    // are kept to show that the neighbours go on with the same arrays and not with copies.
    KeyParams* const firstShared = KeyRecord(envelope, 1).params.pKeyParamsLeft;
    KeyParams* const secondShared = KeyRecord(envelope, 1).params.pKeyParamsRight;

    envelope.SetKeyType(1, kTypeLinear);
    ASSERT_TRUE(KeyListHoldsRules(envelope));
    EXPECT_EQ(CountArrays(envelope).tangentPairs, 2);
    // Two Hermite keys with a linear one between them share nothing, so each owns two triples.
    EXPECT_EQ(CountArrays(envelope).triples, 4);
    EXPECT_EQ(KeyRecord(envelope, 0).params.pKeyParamsRight, firstShared);
    EXPECT_EQ(KeyRecord(envelope, 2).params.pKeyParamsLeft, secondShared);
    EXPECT_EQ(Components(firstShared), (std::vector<float>{0.4f, 0.5f, 0.6f}));
    EXPECT_EQ(envelope.GetKeyParameter(2, 1), 0.8f);
    EXPECT_EQ(TangentBits(envelope), FreshTangentBits(envelope));

    // Back to Hermite: the key shares the triples its neighbours kept, its components with them.
    envelope.SetKeyType(1, kTypeHermite);
    ASSERT_TRUE(KeyListHoldsRules(envelope));
    EXPECT_EQ(KeyRecord(envelope, 1).params.pKeyParamsLeft, firstShared);
    EXPECT_EQ(KeyRecord(envelope, 1).params.pKeyParamsRight, secondShared);
    EXPECT_EQ(envelope.GetKeyParameter(1, 0), 0.4f);
    // Still four, now as two shared triples and one at each end: the key going back to Hermite
    // needs no new triple, because both neighbours have one to share.
    EXPECT_EQ(CountArrays(envelope).triples, 4);
    envelope.SetKeyType(1, kTypeConstant);
    ASSERT_TRUE(KeyListHoldsRules(envelope));
    envelope.Release();  // the sanitizer build sees any array freed twice or left behind
    EXPECT_EQ(envelope.GetKeyCount(), 0);
}

// Each report of ChangeInterpolation, from a key list broken on purpose through the records.
// `breakIt` breaks the list, `mend` frees the arrays the test made and restores the rules
// afterwards. An array taken out of a key stays with the envelope's pools, which free it with
// the envelope; strays are the test's own heap triples.
struct BrokenCase {
    const char* name;
    // The types of the three keys, which the test puts at frames 0, 1 and 2.
    uint8_t types[3];
    // Index and new type are passed to SetKeyType once the list is broken.
    int index;
    uint8_t newType;
    // A triple that breakIt allocates for the retyped key goes into the vector, and the test
    // deletes it after the retyping.
    std::function<void(Kel_EnvelopeChannel&, std::vector<KeyParams*>&)> breakIt;
    // The one message expected. A second report, or a different one, fails the case.
    const char* report;
    std::function<void(Kel_EnvelopeChannel&)> mend;
};

// Gives write access to the record in the list, so a change made through it bypasses the
// envelope's own upkeep.
InterpolationParams& Params(Kel_EnvelopeChannel& envelope, int index) { return KeyRecord(envelope, index).params; }

TEST_F(Insertion, EachReportOfABrokenKeyListComesOnce) {
    using namespace envelope_messages;
    const uint8_t H = kTypeHermite, L = kTypeLinear;
    auto nothing = [](Kel_EnvelopeChannel&) {};
    // In the cases with new type 0 a Hermite key gives up its arrays, and the damage is found
    // while they are released or handed over. Most of these need no mending, since the key ends up
    // holding no array. The last case goes the other way: a linear key becomes Hermite and looks
    // for a triple to share.
    const BrokenCase cases[] = {
        {"Hermite key without tangent pair",
         {H, H, H},
         1,
         0,
         [](Kel_EnvelopeChannel& e, std::vector<KeyParams*>&) { Params(e, 1).pPrecalc = nullptr; },
         kChangeInterpolation,
         nothing},
        {"right triple not the Hermite neighbour's left",
         {H, H, H},
         1,
         0,
         [](Kel_EnvelopeChannel& e, std::vector<KeyParams*>& strays) {
             // Only key 1's pointer is bent. Key 2 still holds the real triple as its left one, so
             // the neighbour is sound after key 1 lets go.
             strays.push_back(new KeyParams{{0.0f, 0.0f, 0.0f}});
             Params(e, 1).pKeyParamsRight = strays.back();
         },
         kChangeInterpolation,
         nothing},
        {"no own right triple before a linear key",
         {H, L, L},
         0,
         0,
         [](Kel_EnvelopeChannel& e, std::vector<KeyParams*>&) { Params(e, 0).pKeyParamsRight = nullptr; },
         kChangeInterpolation,
         nothing},
        {"first key without left triple",
         {H, L, L},
         0,
         0,
         [](Kel_EnvelopeChannel& e, std::vector<KeyParams*>&) { Params(e, 0).pKeyParamsLeft = nullptr; },
         kChangeInterpolation,
         nothing},
        {"left triple not the Hermite neighbour's right",
         {H, H, H},
         1,
         0,
         [](Kel_EnvelopeChannel& e, std::vector<KeyParams*>& strays) {
             // The mirror image: key 0 keeps the real triple as its right one.
             strays.push_back(new KeyParams{{0.0f, 0.0f, 0.0f}});
             Params(e, 1).pKeyParamsLeft = strays.back();
         },
         kChangeInterpolation,
         nothing},
        {"no left triple after a linear key",
         {L, H, L},
         1,
         0,
         [](Kel_EnvelopeChannel& e, std::vector<KeyParams*>&) { Params(e, 1).pKeyParamsLeft = nullptr; },
         kChangeInterpolation,
         nothing},
        {"last key without right triple",
         {L, L, H},
         2,
         0,
         [](Kel_EnvelopeChannel& e, std::vector<KeyParams*>&) { Params(e, 2).pKeyParamsRight = nullptr; },
         kChangeInterpolationLast,
         nothing},
        {"linear neighbour holding a triple",
         {L, H, L},
         1,
         0,
         [](Kel_EnvelopeChannel& e, std::vector<KeyParams*>&) {
             // The damage sits on key 0, which is not the key being retyped, so the retyping does
             // not remove it and the case needs its own mend.
             Params(e, 0).pKeyParamsLeft = new KeyParams{{0.0f, 0.0f, 0.0f}};
         },
         kParametersOnNonHermite,
         [](Kel_EnvelopeChannel& e) {
             // The test allocated this triple, so it frees it, then clears the pointer because a
             // linear key may hold no triple when the rules are checked.
             delete Params(e, 0).pKeyParamsLeft;
             Params(e, 0).pKeyParamsLeft = nullptr;
         }},
        {"Hermite right neighbour without left triple",
         {L, H, L},
         0,
         H,
         [](Kel_EnvelopeChannel& e, std::vector<KeyParams*>&) { Params(e, 1).pKeyParamsLeft = nullptr; },
         kHermiteNeighbourWithoutTriple,
         [](Kel_EnvelopeChannel& e) {
             // The key took a zero triple of its own; the neighbour now shares it.
             ASSERT_NE(Params(e, 0).pKeyParamsRight, nullptr);
             EXPECT_EQ(Components(Params(e, 0).pKeyParamsRight), std::vector<float>(3, 0.0f));
             // Two Hermite neighbours must share one triple, so pointing key 1 at the new one
             // restores the rule.
             Params(e, 1).pKeyParamsLeft = Params(e, 0).pKeyParamsRight;
         }},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        Kel_EnvelopeChannel envelope;
        AddKeys(envelope, {{0.0f, 1.0f, c.types[0]}, {1.0f, 2.0f, c.types[1]}, {2.0f, 0.0f, c.types[2]}});
        // The list is sound before it is broken, so the report that follows comes from breakIt
        // alone.
        ASSERT_TRUE(KeyListHoldsRules(envelope));
        std::vector<KeyParams*> strays;
        c.breakIt(envelope, strays);
        envelope.SetKeyType(c.index, c.newType);
        // Comparing the whole vector checks the text and the count at once, including anything the
        // recomputation of tangents inside SetKeyType might report.
        EXPECT_EQ(engine.messages, std::vector<std::string>{c.report});
        // A report does not stop the retyping: the key still gets its new type.
        EXPECT_EQ(envelope.GetKeyType(c.index), c.newType);
        // Empties the list for the next case and for TearDown, which fails on any message left.
        engine.messages.clear();
        c.mend(envelope);
        for (KeyParams* stray : strays) delete stray;
        KeyListCheckOptions options;
        options.checkSlots = false;  // the slots of the arrays taken out are in use, unreferenced
        EXPECT_TRUE(KeyListHoldsRules(envelope, options));
    }
}

// Which operations stamp: each call runs at a new tick count.
TEST_F(Insertion, StampsExactlyWhereTheOperationsChangeKeys) {
    OpenEnvelope envelope;
    // One envelope serves all the cases, so their order counts: the first adds a key at 5, which
    // becomes key 1 and is the one retyped later. Release empties the list for the last two cases,
    // which need it without keys.
    AddKeys(envelope, {{0.0f, 1.0f, kTypeHermite}, {10.0f, 2.0f, kTypeHermite}, {20.0f, 3.0f, kTypeLinear}});
    const struct {
        const char* name;
        // Holds the call back until the loop has set the tick. The lambdas refer to the envelope
        // above and do not copy it.
        std::function<void()> call;
        bool stamps;
    } cases[] = {
        {"AddKey new frame", [&] { envelope.AddKey(5.0f); }, true},
        {"AddKey existing frame", [&] { envelope.AddKey(10.0f); }, true},
        {"AddKey NaN", [&] { envelope.AddKey(kNaN); }, true},
        {"SetKeyType", [&] { envelope.SetKeyType(1, kTypeConstant); }, true},
        {"SetKeyType outside", [&] { envelope.SetKeyType(-1, kTypeConstant); }, true},
        {"SetKeyType unknown type", [&] { envelope.SetKeyType(0, 9); }, true},
        {"ChangeInterpolation", [&] { envelope.ChangeInterpolation(1, kTypeHermite); }, true},
        {"ChangeInterpolation outside", [&] { envelope.ChangeInterpolation(9, kTypeHermite); }, true},
        {"UpdateTangents", [&] { envelope.UpdateTangents(1); }, true},
        {"UpdateTangents outside", [&] { envelope.UpdateTangents(-7); }, true},
        {"SetInsertType", [&] { envelope.SetInsertType(kTypeLinear); }, false},
        {"GetInsertType", [&] { envelope.GetInsertType(); }, false},
        {"GetKeyType", [&] { envelope.GetKeyType(0); }, false},
        {"GetKeyPrecalc", [&] { envelope.GetKeyPrecalc(0, 0); }, false},
        {"GetLeftKey", [&] { envelope.GetLeftKey(3.0f); }, false},
        {"CalculateFloat", [&] { envelope.CalculateFloat(3.0f); }, false},
        {"GetFloat", [&] { envelope.GetFloat(); }, false},
        {"Release", [&] { envelope.Release(); }, false},
        {"UpdateTangents without keys", [&] { envelope.UpdateTangents(0); }, false},
        {"AddKey without keys", [&] { envelope.AddKey(1.0f); }, true},
    };
    uint32_t now = 10000;
    for (const auto& c : cases) {
        // Read before the call, as the expected answer for operations that must not stamp.
        const uint32_t before = envelope.GetTimeStamp();
        clock.Set(++now);
        c.call();
        // The tick is new in each round, so `now` and `before` always differ and the two outcomes
        // cannot be confused.
        EXPECT_EQ(envelope.GetTimeStamp(), c.stamps ? now : before) << c.name;
        EXPECT_TRUE(KeyListHoldsRules(envelope)) << c.name;
    }
}

}  // namespace
