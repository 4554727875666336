// The envelope's use of its frame cache: its own operations and its loader keep the cache in
// step, so that the lookups and evaluations answer bit for bit as the search over the keys as
// written; a list the envelope cannot vouch for (a record handed out, keys loaded out of order,
// a frame changed behind its back) is searched as written.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "checks/FloatBits.h"
#include "checks/KeyBuilders.h"
#include "envelope/Envelope.h"
#include "envelope/internal/EnvelopeInspector.h"
#include "host/Kel_FloatChannel.h"
#include "host/TovFileLoader.h"
#include "host/TovFileSaver.h"
#include "tests/support/EnvelopeAssertions.h"
#include "tests/support/SavedBlocks.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TimesAround.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

bool Vouched(const Kel_EnvelopeChannel& envelope) { return EnvelopeInspector(envelope).Frames().Vouched(); }

// Hands a record out, so that the envelope searches its keys as written from now on.
void GiveUpCache(Kel_EnvelopeChannel& envelope) {
    if (envelope.GetKeyCount() > 0) envelope.GetItem(0);
}

// Every lookup and evaluation of `cached` has the bits of `written`'s at every time around the
// keys of either.
::testing::AssertionResult SameAnswers(Kel_EnvelopeChannel& cached, Kel_EnvelopeChannel& written) {
    Kel_FloatChannel time;
    cached.SetChild(0, &time);
    written.SetChild(0, &time);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (const float t : TimesAround(cached)) {
        time.floatValue = t;
        const int lookups[] = {cached.GetLeftKey(t),   written.GetLeftKey(t),   cached.GetRightKey(t),
                               written.GetRightKey(t), cached.GetClosestKey(t), written.GetClosestKey(t)};
        const uint32_t values[] = {BitsOf(cached.CalculateFloat(t)), BitsOf(written.CalculateFloat(t)),
                                   BitsOf(cached.GetFloat()), BitsOf(written.GetFloat())};
        const bool atKey[] = {cached.AtKey(), written.AtKey()};
        if (lookups[0] != lookups[1] || lookups[2] != lookups[3] || lookups[4] != lookups[5] ||
            values[0] != values[1] || values[2] != values[3] || atKey[0] != atKey[1]) {
            result = ::testing::AssertionFailure() << "time " << t << " answers differently";
            break;
        }
    }
    cached.SetChild(0, nullptr);
    written.SetChild(0, nullptr);
    return result;
}

// Seeded random edits of two envelopes by the same operations, one of which never hands out a
// record: after each step the one vouches for its cache, the other does not, and they answer
// alike. Loads and copies, which build new records, are among the steps.
TEST(FrameCacheUse, EditsLoadsAndCopiesKeepTheCacheInStep) {
    TestEngine engine;
    for (const unsigned seed : {11u, 12u, 13u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        Kel_EnvelopeChannel cached;
        Kel_EnvelopeChannel written;
        int largest = 0;
        for (int step = 0; step < 600; ++step) {
            const int n = cached.GetKeyCount();
            const int index = pick(-1, n);
            const float frame = static_cast<float>(pick(-400, 400)) * 0.25f;
            const int operation = pick(0, 19);
            auto both = [&](auto&& edit) {
                edit(cached);
                edit(written);
            };
            if (operation < 9) {
                const uint8_t type = static_cast<uint8_t>(pick(0, 2));
                both([&](Kel_EnvelopeChannel& e) {
                    e.SetInsertType(type);
                    e.SetKeyValue(e.AddKey(frame), frame * 0.5f);
                });
            } else if (operation < 13) {
                both([&](Kel_EnvelopeChannel& e) { e.DelKey(index); });
            } else if (operation < 16) {
                both([&](Kel_EnvelopeChannel& e) { e.SetKeyFrame(index, frame); });
            } else if (operation < 18) {
                const uint8_t type = static_cast<uint8_t>(pick(0, 2));
                both([&](Kel_EnvelopeChannel& e) { e.SetKeyType(index, type); });
            } else if (operation == 18) {
                const std::vector<TovFileBlock> blocks = SavedBlocks(cached);
                both([&](Kel_EnvelopeChannel& e) {
                    TovFileLoader loader(blocks);
                    e.LoadChannel(loader, nullptr);
                });
            } else {
                Kel_EnvelopeChannel source;
                source.DeepCopy(&cached);  // read without a record handed out
                ASSERT_TRUE(Vouched(cached));
                both([&](Kel_EnvelopeChannel& e) { e.DeepCopy(&source); });
            }
            GiveUpCache(written);
            ASSERT_TRUE(Vouched(cached)) << "step " << step;
            ASSERT_EQ(Vouched(written), written.GetKeyCount() == 0) << "step " << step;
            ASSERT_TRUE(KeyListHoldsRules(cached)) << "step " << step;
            ASSERT_TRUE(SameAnswers(cached, written)) << "step " << step << ", " << n << " keys";
            largest = std::max(largest, cached.GetKeyCount());
        }
        EXPECT_GT(largest, 40);  // past the scan's and the bisection's boundary
    }
}

// Keys loaded out of order, repeated or not numbers: only ascending frames are vouched for,
// and every list answers as the search over its keys as written.
TEST(FrameCacheUse, LoadedFramesAreVouchedForOnlyInOrder) {
    TestEngine engine;
    const struct {
        const char* name;
        std::vector<float> frames;
        bool vouched;
    } cases[] = {
        {"ascending", {0, 1, 2, 3, 4, 5}, true},     {"repeated", {0, 1, 1, 1, 2, 2}, true},
        {"out of order", {0, 3, 1, 2, 5, 4}, false}, {"not a number", {0, 1, kNaN, 3, 4, 5}, false},
        {"thirty out of order", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> frames = c.frames;
        if (frames.empty()) {
            for (int i = 0; i < 30; ++i) frames.push_back(static_cast<float>((i * 7) % 30));
        }
        // An ascending curve saved, its frames then replaced in the blocks.
        Kel_EnvelopeChannel source;
        for (size_t i = 0; i < frames.size(); ++i) {
            source.SetKeyValue(source.AddKey(static_cast<float>(i)), static_cast<float>(i % 3));
        }
        std::vector<TovFileBlock> blocks = SavedBlocks(source);
        for (TovFileBlock& block : blocks) {
            if (block.tag != "ENV1") continue;
            for (size_t i = 0; i < frames.size(); ++i) {
                const uint32_t bits = BitsOf(frames[i]);
                for (int b = 0; b < 4; ++b) block.data[4 * i + b] = static_cast<uint8_t>(bits >> (8 * b));
            }
        }
        Kel_EnvelopeChannel cached;
        Kel_EnvelopeChannel written;
        TovFileLoader loader(blocks);
        ASSERT_TRUE(cached.LoadChannel(loader, nullptr));
        ASSERT_TRUE(written.LoadChannel(loader, nullptr));
        GiveUpCache(written);
        EXPECT_EQ(Vouched(cached), c.vouched);
        EXPECT_TRUE(SameAnswers(cached, written));
    }
}

// A frame written through a record the list still lists, without GetItem (as the inspector
// lets a checker do): the search's answer is checked against the keys it names, so the
// envelope notices, gives the cache up and answers as written. This holds while the evaluation
// layout is out of step, as after a key inserted and deleted between others; a ready layout is
// trusted without reading the records (EvaluationLayoutTest.cpp).
TEST(FrameCacheUse, AFrameChangedBehindTheEnvelopesBackIsNoticed) {
    TestEngine engine;
    Kel_EnvelopeChannel cached;
    Kel_EnvelopeChannel written;
    for (Kel_EnvelopeChannel* e : {&cached, &written}) {
        for (int i = 0; i < 40; ++i) e->SetKeyValue(e->AddKey(static_cast<float>(i)), static_cast<float>(i % 4));
        e->DelKey(e->AddKey(30.5f));
    }
    ASSERT_FALSE(EnvelopeInspector(cached).LayoutInStep());
    for (Kel_EnvelopeChannel* e : {&cached, &written}) {
        static_cast<EnvelopeKey*>(EnvelopeInspector(*e).Keys().GetItem(20))->frame = 20.75f;
    }
    GiveUpCache(written);
    ASSERT_TRUE(Vouched(cached));
    EXPECT_EQ(BitsOf(cached.CalculateFloat(20.5f)), BitsOf(written.CalculateFloat(20.5f)));
    EXPECT_FALSE(Vouched(cached));
    EXPECT_TRUE(SameAnswers(cached, written));
}

// A time that is not a number lies in no segment: it is searched as written, and the cache
// stays.
TEST(FrameCacheUse, ATimeThatIsNotANumberKeepsTheCache) {
    TestEngine engine;
    Kel_EnvelopeChannel envelope;
    for (int i = 0; i < 30; ++i) envelope.AddKey(static_cast<float>(i));
    EXPECT_EQ(envelope.GetLeftKey(kNaN), 28);
    EXPECT_TRUE(Vouched(envelope));
}

}  // namespace
