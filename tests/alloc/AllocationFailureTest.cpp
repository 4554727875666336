// Memory that runs out at any one allocation of an edit, a load or a copy: the operation
// fails as its header says, nothing leaks (the sanitizer build checks), and the envelope keeps
// the rules of its key list.
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "checks/KeyBuilders.h"
#include "envelope/Envelope.h"
#include "host/TovFileLoader.h"
#include "host/TovFileSaver.h"
#include "tests/alloc/CountingAllocator.h"
#include "tests/support/EnvelopeAssertions.h"
#include "tests/support/SavedBlocks.h"

namespace {

// Hermite keys next to Hermite, linear and constant keys, with tensions of their own.
const std::vector<KeySpec> kCurve = {{0, 0, 2, 0.5f},   {10, 4, 2, -0.25f}, {20, 2, 1, 0},
                                     {30, 6, 2, 0.75f}, {40, 1, 0, 0},      {50, 3, 2, 0.125f}};
const std::vector<KeySpec> kOther = {{1, 9, 2, 0.3f}, {2, 8, 2, 0.2f}};

// Frames, values, types and triples: the tangents of a curve built here are stale.
constexpr KeyComparison kKeys{KeyComparison::LastRight::Same, KeyComparison::Tangents::Any};
// The same after a load, which gives a Hermite last key a zero right triple.
constexpr KeyComparison kLoadedKeys{KeyComparison::LastRight::Zero, KeyComparison::Tangents::Any};

// Runs the attempt with its first, second, ... allocation failing, until a run in which the
// chosen allocation never came, that is, one that ran to its end.
template <typename Attempt>
void FailEachAllocationOf(Attempt attempt) {
    for (long nth = 1; nth < 100000; ++nth) {
        SCOPED_TRACE(::testing::Message() << "allocation " << nth << " fails");
        bool failureCame = false;
        attempt(nth, failureCame);
        if (::testing::Test::HasFatalFailure() || !failureCame) return;
    }
    FAIL() << "the operation never ran to its end";
}

}  // namespace

TEST(AllocationFailure, AddKeyBetweenHermiteKeysAddsAKeyOrNothing) {
    FailEachAllocationOf([](long nth, bool& came) {
        Kel_EnvelopeChannel envelope, before;
        BuildKeys(envelope, kCurve);
        BuildKeys(before, kCurve);
        int index;
        {
            const FailingAllocation failure(nth);
            index = envelope.AddKey(5.0f);
            came = failure.Failed();
        }
        ASSERT_TRUE(KeyListHoldsRules(envelope));
        if (index == -1) {
            EXPECT_TRUE(came);
            EXPECT_TRUE(SameKeys(envelope, before, kKeys));
        } else {
            EXPECT_EQ(index, 1);
            EXPECT_EQ(envelope.GetKeyCount(), before.GetKeyCount() + 1);
        }
    });
}

// AddKey after the last key goes its own way in an envelope that is exactly one and the general
// way in a derived channel. With the same allocation failing, both must fail alike: the same
// answer and keys, and the allocations in the same order. Curves of 1 to 40 keys reach the
// growth of the record and triple pools, the list and the frame cache.
TEST(AllocationFailure, AppendFailsAsTheGeneralWayAtEachAllocation) {
    class GeneralWay : public Kel_EnvelopeChannel {};
    for (int n = 1; n <= 40; ++n) {
        for (const uint8_t insertType : {kTypeHermite, kTypeLinear}) {
            SCOPED_TRACE(::testing::Message() << n << " keys, insert type " << int{insertType});
            FailEachAllocationOf([&](long nth, bool& came) {
                Kel_EnvelopeChannel append;
                GeneralWay general;
                int answers[2];
                bool failed[2];
                int which = 0;
                for (Kel_EnvelopeChannel* e : {&append, static_cast<Kel_EnvelopeChannel*>(&general)}) {
                    for (int i = 0; i < n; ++i)
                        e->SetKeyValue(e->AddKey(static_cast<float>(i)), static_cast<float>(i % 3));
                    e->SetInsertType(insertType);
                    const FailingAllocation failure(nth);
                    answers[which] = e->AddKey(static_cast<float>(n) + 0.5f);
                    failed[which++] = failure.Failed();
                }
                came = failed[0];
                ASSERT_EQ(failed[0], failed[1]);
                ASSERT_EQ(answers[0], answers[1]);
                // Without memory for the record, the list or the frame cache no key is added;
                // without memory for a Hermite key's triples it stays constant.
                if (!failed[0]) {
                    EXPECT_EQ(answers[0], n);
                    EXPECT_EQ(append.GetKeyType(n), insertType);
                } else if (answers[0] == n) {
                    EXPECT_EQ(append.GetKeyType(n), kTypeConstant);
                } else {
                    EXPECT_EQ(answers[0], -1);
                    EXPECT_EQ(append.GetKeyCount(), n);
                }
                ASSERT_TRUE(KeyListHoldsRules(append));
                EXPECT_TRUE(SameKeys(append, general));
            });
        }
    }
}

TEST(AllocationFailure, RetypingToHermiteTakesTheTypeOrLeavesTheKey) {
    FailEachAllocationOf([](long nth, bool& came) {
        Kel_EnvelopeChannel envelope;
        BuildKeys(envelope, kCurve);
        {
            const FailingAllocation failure(nth);
            envelope.SetKeyType(4, kTypeHermite);
            came = failure.Failed();
        }
        ASSERT_TRUE(KeyListHoldsRules(envelope));
        EXPECT_EQ(envelope.GetKeyType(4), came ? kTypeConstant : kTypeHermite);
    });
}

TEST(AllocationFailure, LoadAnswersFalseAndLeavesNoHalfBuiltCurve) {
    Kel_EnvelopeChannel source;
    BuildKeys(source, kCurve);
    const std::vector<TovFileBlock> blocks = SavedBlocks(source);
    FailEachAllocationOf([&](long nth, bool& came) {
        Kel_EnvelopeChannel target, before;
        BuildKeys(target, kOther);
        BuildKeys(before, kOther);
        TovFileLoader loader(blocks);
        bool loaded;
        {
            const FailingAllocation failure(nth);
            loaded = target.LoadChannel(loader, nullptr);
            came = failure.Failed();
        }
        ASSERT_TRUE(KeyListHoldsRules(target));
        if (loaded) {
            EXPECT_TRUE(SameKeys(target, source, kLoadedKeys));
        } else {
            EXPECT_TRUE(came);
            EXPECT_TRUE(target.GetKeyCount() == 0 || SameKeys(target, before, kKeys));
        }
    });
}

TEST(AllocationFailure, SaveAnswersFalseOrWritesEveryBlock) {
    Kel_EnvelopeChannel envelope;
    BuildKeys(envelope, kCurve);
    const std::vector<TovFileBlock> expected = SavedBlocks(envelope);
    FailEachAllocationOf([&](long nth, bool& came) {
        TovFileSaver saver;
        bool saved;
        {
            const FailingAllocation failure(nth);
            saved = envelope.SaveChannel(saver);
            came = failure.Failed();
        }
        if (!saved) return;
        ASSERT_EQ(saver.GetBlocks().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(saver.GetBlocks()[i].data, expected[i].data);
    });
}

TEST(AllocationFailure, DeepCopyCopiesAllOrLeavesNoKeys) {
    Kel_EnvelopeChannel source;
    BuildKeys(source, kCurve);
    FailEachAllocationOf([&](long nth, bool& came) {
        Kel_EnvelopeChannel target;
        BuildKeys(target, kOther);
        {
            const FailingAllocation failure(nth);
            target.DeepCopy(&source);
            came = failure.Failed();
        }
        ASSERT_TRUE(KeyListHoldsRules(target));
        if (came) {
            EXPECT_EQ(target.GetKeyCount(), 0);
        } else {
            EXPECT_TRUE(SameKeys(target, source, kKeys));
        }
    });
}

TEST(AllocationFailure, CopyConstructionAndAssignmentThrowWithoutLeaking) {
    Kel_EnvelopeChannel source;
    BuildKeys(source, kCurve);
    FailEachAllocationOf([&](long nth, bool& came) {
        bool threw = false;
        bool same = false;
        {
            const FailingAllocation failure(nth);
            try {
                Kel_EnvelopeChannel copy(source);
                same = KeyDifference(copy, source, kKeys).empty();
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            came = failure.Failed();
        }
        EXPECT_TRUE(threw || same);
        EXPECT_EQ(threw, came);
    });
    FailEachAllocationOf([&](long nth, bool& came) {
        Kel_EnvelopeChannel target;
        BuildKeys(target, kOther);
        bool threw = false;
        {
            const FailingAllocation failure(nth);
            try {
                target = source;
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            came = failure.Failed();
        }
        ASSERT_TRUE(KeyListHoldsRules(target));
        if (threw) {
            EXPECT_TRUE(target.GetKeyCount() == 0 || SameKeys(target, source, kKeys));
        } else {
            EXPECT_TRUE(SameKeys(target, source, kKeys));
        }
    });
}
