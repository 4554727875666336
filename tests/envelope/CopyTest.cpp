// Copying envelopes: DeepCopy, the copy constructor and the assignment. Each copy owns fresh
// keys, arrays and interpolators, shares triples where its source shares them, and holds the
// timer service's acquisitions it makes itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "checks/FloatBits.h"
#include "checks/KeyBuilders.h"
#include "checks/KeyListInvariants.h"
#include "envelope/Envelope.h"
#include "envelope/internal/EnvelopeInspector.h"
#include "host/StandaloneUniqueTimers.h"
#include "tests/support/EnvelopeAssertions.h"
#include "tests/support/FakeClock.h"
#include "tests/support/MockUniqueTimers.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TimerByLoading.h"

namespace {

using ::testing::_;
using ::testing::InSequence;
using ::testing::Return;
using ::testing::StrEq;

// Gives every distinct triple its own components and recomputes the tangents.
void NumberTriples(Kel_EnvelopeChannel& envelope) {
    // Steps of 0.0625 are exact in binary, so each triple gets numbers of its own and comparisons
    // may demand equal bits. Three Hermite keys receive 0.0625 (left of key 0), 0.125, 0.1875 and
    // 0.25 (right of key 2).
    float next = 0.0625f;
    for (int i = 0; i < envelope.GetKeyCount(); ++i) {
        if (envelope.GetKeyType(i) != kTypeHermite) continue;
        InterpolationParams& params = KeyRecord(envelope, i).params;
        // Behind a Hermite key the left triple is that key's right triple, numbered one round
        // earlier; writing it again would overwrite those numbers. Only a key without a Hermite
        // key before it has a left triple of its own.
        if (i == 0 || envelope.GetKeyType(i - 1) != kTypeHermite) {
            SetTriple(params.pKeyParamsLeft, next, -next, next * 0.5f);
            next += 0.0625f;
        }
        SetTriple(params.pKeyParamsRight, next, -next, next * 0.5f);
        next += 0.0625f;
    }
    // Writing the triples through the records leaves the tangents as they were. Copies compute
    // theirs from the triples, so the source has to catch up before SameKeys can hold.
    UpdateAllTangents(envelope);
}

// The envelopes stand last, so they are destroyed before the engine and the clock. Both start
// empty; a test that needs a timer service sets up a second engine of its own.
class ChannelCopy : public ::testing::Test {
protected:
    FakeClock clock{1000};
    TestEngine engine;
    Kel_EnvelopeChannel source;
    Kel_EnvelopeChannel target;
};

TEST_F(ChannelCopy, ThreeHermiteKeysAreCopiedWithTheirSharing) {
    InsertKeys(source, {{0, 0, 2}, {10, 10, 2}, {30, -5, 2}});
    NumberTriples(source);
    InsertKeys(target, {{-5, 1, 1}, {5, 2, 2}});  // replaced

    // The clock moves only after both lists are filled, so a stamp of 2000 can come from DeepCopy
    // alone.
    clock.Set(2000);
    target.DeepCopy(&source);

    EXPECT_EQ(target.GetTimeStamp(), 2000u);
    EXPECT_TRUE(KeyListHoldsRules(target));
    EXPECT_EQ(CountArrays(target).tangentPairs, 3);
    // Two outer triples plus one for each of the two neighbouring pairs. With a left and a right
    // triple for each key it would be six.
    EXPECT_EQ(CountArrays(target).triples, 4);
    EXPECT_EQ(KeyRecord(target, 0).params.pKeyParamsRight, KeyRecord(target, 1).params.pKeyParamsLeft);
    EXPECT_EQ(KeyRecord(target, 1).params.pKeyParamsRight, KeyRecord(target, 2).params.pKeyParamsLeft);
    EXPECT_TRUE(SharesNothing(target, source));
    EXPECT_TRUE(SameKeys(target, source));
    EXPECT_TRUE(engine.messages.empty());
    EXPECT_TRUE(engine.messages2.empty());
}

TEST_F(ChannelCopy, HermiteLinearHermiteGivesFourOwnTriples) {
    InsertKeys(source, {{0, 0, 2}, {10, 10, 1}, {30, -5, 2}});
    NumberTriples(source);
    target.DeepCopy(&source);
    EXPECT_TRUE(KeyListHoldsRules(target));
    // The linear key in the middle holds no triple to share, so both Hermite keys own a left and a
    // right one: 2 + 2. Tangent pairs belong to Hermite keys only, hence 2 below.
    EXPECT_EQ(CountArrays(target).triples, 4);
    EXPECT_EQ(CountArrays(target).tangentPairs, 2);
    EXPECT_TRUE(SharesNothing(target, source));
    EXPECT_TRUE(SameKeys(target, source));
}

TEST_F(ChannelCopy, AComponentSetThroughTheCopysMiddleKeyReachesItsFirstKeyOnly) {
    InsertKeys(source, {{0, 0, 2}, {10, 10, 2}, {30, -5, 2}});
    NumberTriples(source);
    // Taken by value, since a pointer would follow a write that leaked into the source and hide
    // it. Its first component is 0.125, the second number NumberTriples gives out.
    const KeyParams sharedBefore = *KeyRecord(source, 0).params.pKeyParamsRight;
    target.DeepCopy(&source);

    // This writes the left triple of key 1, which in the copy is also key 0's right triple: 0.875
    // has to appear there while the source keeps 0.125.
    target.SetKeyParameter(1, 0, 0.875f);

    EXPECT_EQ(KeyRecord(target, 0).params.pKeyParamsRight->component[0], 0.875f);
    EXPECT_EQ(source.GetKeyParameter(1, 0), sharedBefore.component[0]);
    EXPECT_EQ(std::memcmp(KeyRecord(source, 0).params.pKeyParamsRight, &sharedBefore, sizeof sharedBefore), 0);
}

TEST_F(ChannelCopy, TheCopysTangentsAreComputedAfreshFromTheCopiedKeys) {
    InsertKeys(source, {{0, 0, 2}, {10, 10, 2}, {20, 0, 2}});
    source.SetKeyParameter(1, 1, 0.5f);  // tangents at frame 10 stay 0 until recomputed
    ASSERT_EQ(source.GetKeyPrecalc(1, 0), 0.0f);

    // The source's tangent at frame 10 is stale here: a bias of 0.5 calls for 1.5 * 0.5 * 10 + 0.5
    // * 0.5 * -10 = 5, but it still holds 0. A copy that took the tangents over would hold 0 as
    // well.
    target.DeepCopy(&source);
    Kel_EnvelopeChannel constructed(source);
    Kel_EnvelopeChannel assigned;
    assigned = source;

    // Brought up to date only after the copies were made, the source now serves as the expected
    // result for all three.
    for (int i = 0; i < 3; ++i) source.UpdateTangents(i);
    ASSERT_EQ(source.GetKeyPrecalc(1, 0), 5.0f);
    EXPECT_TRUE(SameKeys(target, source));
    EXPECT_TRUE(SameKeys(constructed, source));
    EXPECT_TRUE(SameKeys(assigned, source));
}

// A source that answers null for one of its keys.
class SourceWithMissingKey : public Kel_EnvelopeChannel {
public:
    explicit SourceWithMissingKey(int missingIndex) : missing(missingIndex) {}
    // The key stays in the list and still counts as a key; a caller that goes through GetItem, as
    // DeepCopy does, gets null for it.
    void* GetItem(int index) noexcept override {
        return index == missing ? nullptr : Kel_EnvelopeChannel::GetItem(index);
    }

private:
    int missing;
};

TEST_F(ChannelCopy, AMissingSourceKeyBecomesADefaultKeyAndTheNextHermiteKeyOwnsItsLeftTriple) {
    SourceWithMissingKey holey(1);
    InsertKeys(holey, {{0, 1, 2}, {10, 10, 2}, {30, -5, 2}});
    NumberTriples(holey);
    // In the source this triple is shared with key 1, the one that goes missing. The copy cannot
    // take it from the key before, so key 2 needs one of its own with the same contents.
    const KeyParams thirdLeft = *KeyRecord(holey, 2).params.pKeyParamsLeft;

    target.DeepCopy(&holey);

    ASSERT_EQ(engine.messages2, std::vector<std::string>{"SourceKey was NULL during copy"});
    EXPECT_TRUE(engine.messages.empty());
    ASSERT_EQ(target.GetKeyCount(), 3);
    EXPECT_EQ(target.GetKeyFrame(1), 0.0f);
    EXPECT_EQ(target.GetKeyValue(1), 0.0f);
    EXPECT_EQ(target.GetKeyType(1), kTypeConstant);
    EXPECT_EQ(target.GetKeyFrame(2), 30.0f);
    EXPECT_EQ(target.GetKeyType(2), kTypeHermite);
    ASSERT_NE(KeyRecord(target, 2).params.pKeyParamsLeft, nullptr);
    EXPECT_EQ(std::memcmp(KeyRecord(target, 2).params.pKeyParamsLeft, &thirdLeft, sizeof thirdLeft), 0);
    // Two for key 0 and two for key 2: the constant key between them breaks the sharing, as a
    // linear one does.
    EXPECT_EQ(CountArrays(target).triples, 4);
    EXPECT_TRUE(KeyListHoldsRules(target, KeyListCheckOptions{false}));  // frames 0, 0, 30
    EXPECT_TRUE(SharesNothing(target, holey));
}

// DeepCopy carries keys only: insert type, timer and floatValue stay the target's, while the time
// stamp is renewed even for an empty source. The copy constructor and the assignment take the
// source's state over as well.
TEST_F(ChannelCopy, CopyingAnEmptyEnvelopeEmptiesTheTargetAndKeepsItsOwnState) {
    StandaloneUniqueTimers timers;
    TestEngine timed(&timers);
    Kel_EnvelopeChannel empty;
    Kel_EnvelopeChannel filled;
    InsertKeys(filled, {{0, 1, 2}, {10, 2, 1}});
    filled.SetInsertType(1);
    const int id = timers.CreateTimer("Clock");
    filled.SetTimerID(id);
    filled.floatValue = 3.0f;
    clock.Set(3000);

    filled.DeepCopy(&empty);

    EXPECT_EQ(filled.GetKeyCount(), 0);
    EXPECT_EQ(filled.GetTimeStamp(), 3000u);
    EXPECT_EQ(filled.GetInsertType(), 1);
    EXPECT_EQ(filled.GetTimerID(), id);
    EXPECT_EQ(filled.floatValue, 3.0f);
}

TEST_F(ChannelCopy, CopyingAnEnvelopeOntoItselfChangesNothing) {
    InsertKeys(target, {{0, 1, 2}, {10, 2, 2}, {20, 0, 1}});
    NumberTriples(target);
    // Stamp 77 against a clock at 4000 tells the outcomes apart: a DeepCopy that went ahead would
    // stamp 4000. The two pointers taken next show whether a key or a triple was replaced.
    target.SetTimeStamp(77);
    const void* firstKey = target.GetItem(0);
    const KeyParams* shared = KeyRecord(target, 0).params.pKeyParamsRight;
    // A separate envelope keeps the expected keys. If a self-copy cleared its list first, nothing
    // would be left to copy from.
    Kel_EnvelopeChannel before(target);
    clock.Set(4000);

    target.DeepCopy(&target);
    EXPECT_EQ(target.GetTimeStamp(), 77u);
    // Assigning through a reference avoids the warning some compilers give for a variable assigned
    // to itself.
    Kel_EnvelopeChannel& alias = target;
    target = alias;
    EXPECT_EQ(target.GetTimeStamp(), 77u);

    EXPECT_EQ(target.GetItem(0), firstKey);
    EXPECT_EQ(KeyRecord(target, 0).params.pKeyParamsRight, shared);
    EXPECT_TRUE(SameKeys(target, before));
    EXPECT_TRUE(KeyListHoldsRules(target));
}

TEST_F(ChannelCopy, CopiesOutliveTheirSource) {
    auto original = std::make_unique<Kel_EnvelopeChannel>();
    // The six keys make segments of all three types and put Hermite keys next to each other as
    // well as beside linear and constant ones, so both shared and own triples occur.
    InsertKeys(*original, {{0, 0, 2}, {10, 10, 1}, {20, 4, 2}, {30, -3, 2}, {45, 8, 0}, {50, 1, 2}});
    NumberTriples(*original);
    std::vector<float> expected;
    // 0.75 is exact in binary, so this gives 81 times from -5 to 55, and the loop below meets the
    // same ones with its index on the matching value. Times below 0 and above 50 cover both ends.
    for (float time = -5.0f; time <= 55.0f; time += 0.75f) expected.push_back(original->CalculateFloat(time));

    Kel_EnvelopeChannel constructed(*original);
    Kel_EnvelopeChannel assigned;
    InsertKeys(assigned, {{1, 1, 2}, {2, 2, 2}});  // freed by the assignment
    assigned = *original;
    target.DeepCopy(original.get());
    EXPECT_TRUE(SharesNothing(constructed, *original));
    EXPECT_TRUE(SharesNothing(assigned, *original));
    EXPECT_TRUE(SharesNothing(constructed, assigned));
    // From here on, a copy that still pointed at a key, triple or interpolator of the source would
    // read freed memory.
    original.reset();

    for (Kel_EnvelopeChannel* copy : {&constructed, &assigned, &target}) {
        EXPECT_TRUE(KeyListHoldsRules(*copy));
        size_t at = 0;
        for (float time = -5.0f; time <= 55.0f; time += 0.75f, ++at) {
            // Comparing bits also tells 0.0 from -0.0, which a comparison of values would treat as
            // equal.
            EXPECT_EQ(BitsOf(copy->CalculateFloat(time)), BitsOf(expected[at])) << "time " << time;
        }
    }
}

TEST_F(ChannelCopy, CopyConstructionAndAssignmentCarryInsertTypeTimerAndStamp) {
    StandaloneUniqueTimers timers;
    TestEngine timed(&timers);
    Kel_EnvelopeChannel original;
    InsertKeys(original, {{0, 0, 2}, {10, 10, 2}});
    NumberTriples(original);
    original.SetInsertType(0);
    const int id = timers.CreateTimer("Clock");
    original.SetTimerID(id);
    // Set by hand and unlike the clock's 5000: the constructor and the assignment carry 4242 over,
    // where DeepCopy would stamp the current time.
    original.SetTimeStamp(4242);
    original.floatValue = 6.0f;
    clock.Set(5000);

    Kel_EnvelopeChannel constructed(original);
    Kel_EnvelopeChannel assigned;
    assigned.SetInsertType(1);
    assigned = original;

    for (Kel_EnvelopeChannel* copy : {&constructed, &assigned}) {
        EXPECT_EQ(copy->GetInsertType(), 0);
        EXPECT_EQ(copy->GetTimerID(), id);
        EXPECT_FALSE(EnvelopeInspector(*copy).TimerAcquired());
        EXPECT_EQ(copy->GetTimeStamp(), 4242u);
        EXPECT_EQ(copy->floatValue, 6.0f);
        EXPECT_TRUE(SharesNothing(*copy, original));
        EXPECT_TRUE(KeyListHoldsRules(*copy));
        EXPECT_TRUE(SameKeys(*copy, original));
    }
    // SetTimerID selects without acquiring, and copying such an envelope does not acquire either,
    // so the count is 0 with three envelopes on the same timer.
    EXPECT_EQ(timers.GetAcquireCount(id), 0);
}

// The timer service is asked through a mock; an envelope enters the acquired state by loading
// a "NAME" block.
class CopyTimerBinding : public ::testing::Test {
protected:
    FakeClock clock{1000};
    // The mock stands before the engine that takes its address. The envelopes are locals of the
    // tests and are gone before the mock checks its counts, so calls made during their destruction
    // count too.
    MockUniqueTimers timers;
    TestEngine engine{&timers};
};

TEST_F(CopyTimerBinding, ACopyOfAnAcquiredTimerAcquiresItAnewByName) {
    Kel_EnvelopeChannel original;
    // One acquisition is the load's, the other the copy's. The copy finds the name for ID 3
    // through GetTimerName.
    EXPECT_CALL(timers, AcquireTimer(StrEq("Clock"))).Times(2).WillRepeatedly(Return(3));
    EXPECT_CALL(timers, GetTimerName(3)).WillRepeatedly(Return("Clock"));
    // Both envelopes are destroyed at the end of the test while they hold the timer, so this also
    // states that destruction gives no acquisition back.
    EXPECT_CALL(timers, ReleaseTimer(_)).Times(0);
    ASSERT_TRUE(AcquireTimerByLoading(original, "Clock"));

    Kel_EnvelopeChannel copy(original);

    EXPECT_EQ(copy.GetTimerID(), 3);
    EXPECT_TRUE(EnvelopeInspector(copy).TimerAcquired());
    EXPECT_TRUE(EnvelopeInspector(original).TimerAcquired());
}

TEST_F(CopyTimerBinding, ACopyOfASelectedTimerOnlySelectsIt) {
    Kel_EnvelopeChannel original;
    EXPECT_CALL(timers, GetTimerName(4)).WillRepeatedly(Return("Other"));
    EXPECT_CALL(timers, AcquireTimer(_)).Times(0);
    EXPECT_CALL(timers, ReleaseTimer(_)).Times(0);
    original.SetTimerID(4);

    Kel_EnvelopeChannel copy(original);
    Kel_EnvelopeChannel assigned;
    assigned = original;

    for (Kel_EnvelopeChannel* result : {&copy, &assigned}) {
        EXPECT_EQ(result->GetTimerID(), 4);
        EXPECT_FALSE(EnvelopeInspector(*result).TimerAcquired());
    }
}

TEST_F(CopyTimerBinding, AssignmentGivesBackTheTargetsOwnTimerAfterTakingTheNewOne) {
    Kel_EnvelopeChannel original;
    Kel_EnvelopeChannel holder;
    EXPECT_CALL(timers, GetTimerName(3)).WillRepeatedly(Return("Clock"));
    EXPECT_CALL(timers, AcquireTimer(StrEq("Mine"))).WillOnce(Return(7));
    {
        // Expectations in this block must be met in the order written. ReleaseTimer(7) is allowed
        // only after the second acquisition of Clock, so an assignment that released first would
        // fail. The load of "Mine" stands outside the block and is not ordered.
        InSequence order;
        EXPECT_CALL(timers, AcquireTimer(StrEq("Clock"))).WillOnce(Return(3));  // the source's load
        EXPECT_CALL(timers, AcquireTimer(StrEq("Clock"))).WillOnce(Return(3));  // the assignment
        EXPECT_CALL(timers, ReleaseTimer(7)).Times(1);
    }
    ASSERT_TRUE(AcquireTimerByLoading(holder, "Mine"));
    ASSERT_TRUE(AcquireTimerByLoading(original, "Clock"));

    holder = original;

    EXPECT_EQ(holder.GetTimerID(), 3);
    EXPECT_TRUE(EnvelopeInspector(holder).TimerAcquired());
    EXPECT_EQ(holder.GetKeyCount(), 1);
}

TEST_F(CopyTimerBinding, AssignmentOfASelectedTimerGivesBackTheTargetsOwnOnce) {
    Kel_EnvelopeChannel original;
    Kel_EnvelopeChannel holder;
    EXPECT_CALL(timers, GetTimerName(4)).WillRepeatedly(Return("Other"));
    EXPECT_CALL(timers, AcquireTimer(StrEq("Mine"))).WillOnce(Return(7));
    // Times(1) catches a second release, such as one on letting go of the old timer and another on
    // selecting 4. The source merely selected its timer, so no acquisition but that of "Mine" is
    // expected.
    EXPECT_CALL(timers, ReleaseTimer(7)).Times(1);
    ASSERT_TRUE(AcquireTimerByLoading(holder, "Mine"));
    original.SetTimerID(4);

    holder = original;

    EXPECT_EQ(holder.GetTimerID(), 4);
    EXPECT_FALSE(EnvelopeInspector(holder).TimerAcquired());
}

// With the real service: after any mix of copies, the acquisitions outstanding equal the
// envelopes that hold the timer acquired, so no release can outnumber the acquisitions.
TEST(CopyTimerCount, AcquisitionsFollowTheEnvelopesThatHoldThem) {
    FakeClock clock;
    StandaloneUniqueTimers timers;
    TestEngine engine(&timers);
    const int other = timers.CreateTimer("Other");

    Kel_EnvelopeChannel a;
    ASSERT_TRUE(AcquireTimerByLoading(a, "Clock"));
    const int clockID = a.GetTimerID();
    EXPECT_EQ(timers.GetAcquireCount(clockID), 1);
    {
        // The count follows the holders: 1 for a, 2 with b, 3 with c.
        Kel_EnvelopeChannel b(a);
        EXPECT_EQ(timers.GetAcquireCount(clockID), 2);
        Kel_EnvelopeChannel c;
        c = a;
        EXPECT_EQ(timers.GetAcquireCount(clockID), 3);
        c = b;  // acquires once more, gives its former acquisition back
        EXPECT_EQ(timers.GetAcquireCount(clockID), 3);
        Kel_EnvelopeChannel& self = c;
        c = self;
        EXPECT_EQ(timers.GetAcquireCount(clockID), 3);
        // Selecting another timer gives back what b had acquired, 3 to 2; the assignment from c
        // then acquires again, 2 to 3.
        b.SetTimerID(other);
        EXPECT_EQ(timers.GetAcquireCount(clockID), 2);
        b = c;
        EXPECT_EQ(timers.GetAcquireCount(clockID), 3);
        // Both let go of the timer before they leave the scope, which takes the count from 3 to 1,
        // the acquisition of a.
        c.SetTimerID(other);
        b.SetTimerID(other);
    }
    EXPECT_EQ(timers.GetAcquireCount(clockID), 1);
    EXPECT_EQ(timers.GetAcquireCount(other), 0);
}

}  // namespace
