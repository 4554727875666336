// Memory that runs out at any one allocation of an edit, a load or a copy: the operation
// fails as its header says, nothing leaks (the sanitizer build checks), and the envelope keeps
// the rules of its key list.
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "envelope/Envelope.h"
#include "host/TovFileLoader.h"
#include "host/TovFileSaver.h"
#include "tests/alloc/CountingAllocator.h"
#include "tests/support/KeyListInvariants.h"

namespace {

struct Key {
    float frame;
    float value;
    uint8_t type;
    float tension;
};

// Hermite keys next to Hermite, linear and constant keys, with parameters of their own.
void Build(Kel_EnvelopeChannel& envelope, const std::vector<Key>& keys) {
    for (const Key& key : keys) {
        const int index = envelope.AddKey(key.frame);
        envelope.SetKeyValue(index, key.value);
        envelope.SetKeyType(index, key.type);
        envelope.SetKeyParameter(index, 0, key.tension);
    }
}

const std::vector<Key> kCurve = {{0, 0, 2, 0.5f},   {10, 4, 2, -0.25f}, {20, 2, 1, 0},
                                 {30, 6, 2, 0.75f}, {40, 1, 0, 0},      {50, 3, 2, 0.125f}};
const std::vector<Key> kOther = {{1, 9, 2, 0.3f}, {2, 8, 2, 0.2f}};

bool SameKeys(Kel_EnvelopeChannel& a, Kel_EnvelopeChannel& b) {
    if (a.GetKeyCount() != b.GetKeyCount()) return false;
    for (int i = 0; i < a.GetKeyCount(); ++i) {
        if (a.GetKeyFrame(i) != b.GetKeyFrame(i) || a.GetKeyValue(i) != b.GetKeyValue(i) ||
            a.GetKeyType(i) != b.GetKeyType(i) || a.GetKeyParameter(i, 0) != b.GetKeyParameter(i, 0)) {
            return false;
        }
    }
    return true;
}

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

std::vector<TovFileBlock> SavedBlocks(Kel_EnvelopeChannel& envelope) {
    TovFileSaver saver;
    envelope.SaveChannel(saver);
    return saver.GetBlocks();
}

}  // namespace

TEST(AllocationFailure, AddKeyBetweenHermiteKeysAddsAKeyOrNothing) {
    FailEachAllocationOf([](long nth, bool& came) {
        Kel_EnvelopeChannel envelope, before;
        Build(envelope, kCurve);
        Build(before, kCurve);
        int index;
        {
            const FailingAllocation failure(nth);
            index = envelope.AddKey(5.0f);
            came = failure.Failed();
        }
        ASSERT_TRUE(KeyListHoldsRules(envelope));
        if (index == -1) {
            EXPECT_TRUE(came);
            EXPECT_TRUE(SameKeys(envelope, before));
        } else {
            EXPECT_EQ(index, 1);
            EXPECT_EQ(envelope.GetKeyCount(), before.GetKeyCount() + 1);
        }
    });
}

TEST(AllocationFailure, RetypingToHermiteTakesTheTypeOrLeavesTheKey) {
    FailEachAllocationOf([](long nth, bool& came) {
        Kel_EnvelopeChannel envelope;
        Build(envelope, kCurve);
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
    Build(source, kCurve);
    const std::vector<TovFileBlock> blocks = SavedBlocks(source);
    FailEachAllocationOf([&](long nth, bool& came) {
        Kel_EnvelopeChannel target, before;
        Build(target, kOther);
        Build(before, kOther);
        TovFileLoader loader(blocks);
        bool loaded;
        {
            const FailingAllocation failure(nth);
            loaded = target.LoadChannel(loader, nullptr);
            came = failure.Failed();
        }
        ASSERT_TRUE(KeyListHoldsRules(target));
        if (loaded) {
            EXPECT_TRUE(SameKeys(target, source));
        } else {
            EXPECT_TRUE(came);
            EXPECT_TRUE(target.GetKeyCount() == 0 || SameKeys(target, before));
        }
    });
}

TEST(AllocationFailure, SaveAnswersFalseOrWritesEveryBlock) {
    Kel_EnvelopeChannel envelope;
    Build(envelope, kCurve);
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
    Build(source, kCurve);
    FailEachAllocationOf([&](long nth, bool& came) {
        Kel_EnvelopeChannel target;
        Build(target, kOther);
        {
            const FailingAllocation failure(nth);
            target.DeepCopy(&source);
            came = failure.Failed();
        }
        ASSERT_TRUE(KeyListHoldsRules(target));
        EXPECT_TRUE(came ? target.GetKeyCount() == 0 : SameKeys(target, source));
    });
}

TEST(AllocationFailure, CopyConstructionAndAssignmentThrowWithoutLeaking) {
    Kel_EnvelopeChannel source;
    Build(source, kCurve);
    FailEachAllocationOf([&](long nth, bool& came) {
        bool threw = false;
        bool same = false;
        {
            const FailingAllocation failure(nth);
            try {
                Kel_EnvelopeChannel copy(source);
                same = SameKeys(copy, source);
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
        Build(target, kOther);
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
        EXPECT_TRUE(threw ? target.GetKeyCount() == 0 || SameKeys(target, source) : SameKeys(target, source));
    });
}
