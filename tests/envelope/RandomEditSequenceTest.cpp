// Seeded random sequences of every key edit, with indices inside and outside the list. After
// each step the key list must obey its sharing rules and match a plain model of frames, values
// and types; every few steps a deep copy and a save/load round trip must give the same curve.
// In the sanitizer build this also shows every array freed exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "checks/FloatBits.h"
#include "checks/KeyListInvariants.h"
#include "envelope/Envelope.h"
#include "host/StandaloneUniqueTimers.h"
#include "host/TovFileLoader.h"
#include "host/TovFileSaver.h"
#include "tests/support/EnvelopeAssertions.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestEngine.h"

namespace {

// Drives one envelope through 1200 random edits per seed and applies each edit to a simple model
// at the same time. After each edit the test checks the sharing rules, the model, the time stamp
// and the number of reports, in that order. Each tenth step also deep-copies the envelope and
// saves and loads it, and each hundredth step assigns the loaded envelope back, so later edits
// work on arrays that came from a load. The fixture supplies the clock, the timers, the engine and
// the random source, all set up anew for each seed.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The one report these edits may cause. It is spelled out here and compared with the collected
// messages at the end of the run.
constexpr const char* kOutOfRange = "Error: Kel_EnvelopeChannel::SetKeyParameter()\nParameters out of range!";

// What the envelope's keys must hold, kept by the rules of the edits alone.
struct ModelKey {
    // Frames strictly ascend through the list, so no two keys share one. AddKey and SetKeyFrame
    // both keep this order.
    float frame;
    float value;
    uint8_t type;
};

// A sorted vector stands for the key list. An edit with an invalid index, type or frame changes
// nothing here, and the envelope must agree. Components, tangents and shared arrays are not
// modelled; the key list checks and the round trips cover those.
class Model {
public:
    bool Valid(int index) const { return index >= 0 && index < Count(); }
    int Count() const { return static_cast<int>(keys.size()); }

    // Returns the index of the key at that frame, adding one only if there is none. With frames 0,
    // 10 and 20, adding 10 returns 1 and changes nothing, while adding 15 inserts a key with value
    // 0 at index 2.
    int AddKey(float frame) {
        // Comparisons with NaN are false, so lower_bound would answer the first position and the
        // NaN would go in at the front, breaking the order.
        if (std::isnan(frame)) return -1;
        auto at = std::lower_bound(keys.begin(), keys.end(), frame,
                                   [](const ModelKey& key, float f) { return key.frame < f; });
        const int index = static_cast<int>(at - keys.begin());
        if (at != keys.end() && at->frame == frame) return index;
        keys.insert(at, ModelKey{frame, 0.0f, insertType});
        return index;
    }
    void DelKey(int index) {
        if (Valid(index)) keys.erase(keys.begin() + index);
    }
    void SetKeyType(int index, uint8_t type) {
        if (Valid(index) && type < kTypeCount) At(index).type = type;
    }
    void SetInsertType(uint8_t type) {
        if (type < kTypeCount) insertType = type;
    }
    void SetKeyValue(int index, float value) {
        if (Valid(index)) At(index).value = value;
    }
    // A key may move only strictly between its neighbours. With frames 0, 10 and 20, key 1 may go
    // to 5, but 0, 20 and 25 are refused. The first and last keys are bounded on one side only.
    void SetKeyFrame(int index, float frame) {
        // NaN has to be refused here, because both neighbour comparisons below are false for it
        // and would let it through.
        if (!Valid(index) || std::isnan(frame)) return;
        if (index > 0 && At(index - 1).frame >= frame) return;
        if (index < Count() - 1 && frame >= At(index + 1).frame) return;
        At(index).frame = frame;
    }
    // The destination keeps its own frame, so the list stays in order whatever the source is.
    void CopyKey(int destination, int source) {
        if (!Valid(destination) || !Valid(source)) return;
        const ModelKey from = At(source);
        At(destination).value = from.value;
        At(destination).type = from.type;
    }

    ::testing::AssertionResult Matches(Kel_EnvelopeChannel& envelope) const {
        // The counts are compared first, so the loop below reads existing keys and not accessor
        // fallbacks.
        if (envelope.GetKeyCount() != Count()) {
            return ::testing::AssertionFailure() << "key count " << envelope.GetKeyCount() << ", model " << Count();
        }
        if (envelope.GetInsertType() != insertType) return ::testing::AssertionFailure() << "insert type";
        for (int i = 0; i < Count(); ++i) {
            const ModelKey& key = keys[static_cast<size_t>(i)];
            // Compares bit patterns, which is stricter than ==: 0.0 and -0.0 would count as
            // different.
            if (BitsOf(envelope.GetKeyFrame(i)) != BitsOf(key.frame) ||
                BitsOf(envelope.GetKeyValue(i)) != BitsOf(key.value) || envelope.GetKeyType(i) != key.type) {
                return ::testing::AssertionFailure()
                       << "key " << i << ": frame " << envelope.GetKeyFrame(i) << " value " << envelope.GetKeyValue(i)
                       << " type " << int{envelope.GetKeyType(i)} << ", model " << key.frame << " " << key.value << " "
                       << int{key.type};
            }
        }
        return ::testing::AssertionSuccess();
    }

private:
    // Does not check the index; callers test it with Valid first.
    ModelKey& At(int index) { return keys[static_cast<size_t>(index)]; }

    std::vector<ModelKey> keys;
    // Must equal the insert type of a new envelope, because Matches compares the two from the
    // first step on.
    uint8_t insertType = kTypeHermite;
};

class RandomEditSequence : public ::testing::TestWithParam<uint32_t> {
protected:
    RandomEditSequence() : random(GetParam()) { timerID = timers.CreateTimer("Clock"); }

    // Both bounds are included. The standard does not fix how the distribution turns random bits
    // into numbers, so a seed repeats its sequence only with the same standard library.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    bool OneIn(int n) { return Pick(1, n) == 1; }
    // Frames on a grid of halves, so that edits often meet an existing frame.
    float GridFrame() { return static_cast<float>(Pick(-80, 80)) * 0.5f; }
    // Values are quarters from -20 to 20 and components sixteenths from -1 to 1. All are exact in
    // a float, so they can be compared for equality after being stored.
    float Value() { return static_cast<float>(Pick(-80, 80)) * 0.25f; }
    float Component() { return static_cast<float>(Pick(-16, 16)) * 0.0625f; }
    // Reaches two places past either end. For an empty list it picks from -2 to 1, all of them
    // invalid.
    int Index(Kel_EnvelopeChannel& envelope) { return Pick(-2, envelope.GetKeyCount() + 1); }
    // A frame for SetKeyFrame: a neighbour's, a step inside, any grid frame or not a number.
    float FrameFor(Kel_EnvelopeChannel& envelope, int index) {
        // A neighbour's frame must be refused, while a quarter step often falls between two grid
        // frames and is accepted. At the ends of the list a missing neighbour reads as frame 0.
        switch (Pick(0, 5)) {
            case 0: return envelope.GetKeyFrame(index - 1);
            case 1: return envelope.GetKeyFrame(index + 1);
            case 2: return envelope.GetKeyFrame(index) + 0.25f;
            case 3: return kNaN;
            default: return GridFrame();
        }
    }

    FakeClock clock{1000};
    StandaloneUniqueTimers timers;
    // Members are built in the order they are declared, so the timers must stay above the engine
    // that takes their address.
    TestEngine engine{&timers};
    int timerID = 0;
    std::mt19937 random;
};

TEST_P(RandomEditSequence, KeepsTheRulesTheModelAndTheRoundTrips) {
    auto envelope = std::make_unique<Kel_EnvelopeChannel>();
    envelope->SetTimerID(timerID);
    // Lives through the whole run, so each DeepCopy meets the keys of the one before and has to
    // replace them without a leak.
    Kel_EnvelopeChannel copy;
    Model model;
    size_t expectedReports = 0;
    constexpr int kSteps = 1200;

    for (int step = 0; step < kSteps; ++step) {
        Kel_EnvelopeChannel& e = *envelope;
        const uint32_t before = e.GetTimeStamp();
        // Differs at each step, so a stamp made now cannot be mistaken for an older one.
        const uint32_t now = 2000u + static_cast<uint32_t>(step);
        clock.Set(now);
        // Most edits stamp even when they change nothing, such as DelKey(-2) or AddKey with NaN.
        // The cases below clear this where the stamp must stay as it was.
        bool stamps = true;
        std::ostringstream op;

        switch (Pick(0, 15)) {
            case 0:
            case 1:
            case 2: {
                const float frame = OneIn(12) ? kNaN : GridFrame();
                op << "AddKey(" << frame << ")";
                const int expected = model.AddKey(frame);
                ASSERT_EQ(e.AddKey(frame), expected) << op.str();
                break;
            }
            case 3:
            case 4:
            case 5: {
                const int index = Index(e);
                op << "DelKey(" << index << ")";
                e.DelKey(index);
                model.DelKey(index);
                break;
            }
            case 6:
            case 7: {
                const int index = Index(e);
                // Type 5 is refused and leaves the key as it was, yet the call must still stamp.
                const auto type = static_cast<uint8_t>(OneIn(6) ? 5 : Pick(0, 3));
                op << "SetKeyType(" << index << ", " << int{type} << ")";
                e.SetKeyType(index, type);
                model.SetKeyType(index, type);
                break;
            }
            case 8: {
                const auto type = static_cast<uint8_t>(Pick(0, 3));
                op << "SetInsertType(" << int{type} << ")";
                e.SetInsertType(type);
                model.SetInsertType(type);
                stamps = false;
                break;
            }
            case 9: {
                const int index = Index(e);
                const float value = Value();
                op << "SetKeyValue(" << index << ", " << value << ")";
                e.SetKeyValue(index, value);
                model.SetKeyValue(index, value);
                break;
            }
            case 10:
            case 11: {
                const int index = Index(e);
                const float frame = FrameFor(e, index);
                op << "SetKeyFrame(" << index << ", " << frame << ")";
                // Only the index decides: a valid key is stamped even when its new frame is
                // refused.
                stamps = index >= 0 && index < e.GetKeyCount();
                e.SetKeyFrame(index, frame);
                model.SetKeyFrame(index, frame);
                break;
            }
            case 12:
            case 13: {
                const int index = Index(e);
                const auto component = static_cast<uint8_t>(Pick(0, 3));
                const float value = Component();
                op << "SetKeyParameter(" << index << ", " << int{component} << ", " << value << ")";
                // An index outside the list reads as type 0, so a report is due only for an
                // existing Hermite key given component 3.
                if (component > 2 && e.GetKeyType(index) == kTypeHermite) ++expectedReports;
                e.SetKeyParameter(index, component, value);
                if (component <= 2 && e.GetKeyType(index) == kTypeHermite) {
                    ASSERT_EQ(e.GetKeyParameter(index, component), value) << op.str();
                }
                break;
            }
            case 14: {
                const int destination = Index(e);
                const int source = Index(e);
                op << "CopyKey(" << destination << ", " << source << ")";
                stamps = model.Valid(destination) && model.Valid(source);
                e.CopyKey(destination, source);
                model.CopyKey(destination, source);
                break;
            }
            default: {
                const float time = OneIn(10) ? kNaN : GridFrame();
                const float value = Value();
                op << "SetFloat(" << value << ") at " << time;
                timers.SetTimerValue(timerID, time);
                e.SetFloat(value);
                // AddKey answers the index of the key found or added, which then takes the value.
                // For a NaN time it answers -1, and SetKeyValue ignores that.
                model.SetKeyValue(model.AddKey(time), value);
                break;
            }
        }

        const std::string where =
            "seed " + std::to_string(GetParam()) + " step " + std::to_string(step) + ": " + op.str();
        ASSERT_TRUE(KeyListHoldsRules(e)) << where;
        ASSERT_TRUE(model.Matches(e)) << where;
        ASSERT_EQ(e.GetTimeStamp(), stamps ? now : before) << where;
        // The messages are not cleared between steps, so the running total shows both a missing
        // report and an extra one at the step that caused it.
        ASSERT_EQ(engine.messages.size(), expectedReports) << where;
        ASSERT_TRUE(engine.messages2.empty()) << where;

        // Goes on only at steps 9, 19, 29 and so on, which makes 120 round trips per seed.
        if (step % 10 != 9) continue;
        copy.DeepCopy(&e);
        ASSERT_TRUE(KeyListHoldsRules(copy)) << where;
        // Tangents are left out because the copy computes its own, while the edited envelope keeps
        // those that its edits left behind.
        ASSERT_TRUE(SameKeys(copy, e, {KeyComparison::LastRight::Same, KeyComparison::Tangents::Any})) << where;
        // The copy must hold arrays of its own, or later edits to the envelope would change it too
        // and both would free the same memory.
        ASSERT_TRUE(SharesNothing(copy, e)) << where;

        TovFileSaver saver;
        ASSERT_TRUE(e.SaveChannel(saver)) << where;
        auto loaded = std::make_unique<Kel_EnvelopeChannel>();
        TovFileLoader loader(saver.GetBlocks());
        ASSERT_TRUE(loaded->LoadChannel(loader, nullptr)) << where;
        ASSERT_TRUE(KeyListHoldsRules(*loaded)) << where;
        ASSERT_TRUE(SameKeys(*loaded, e, {KeyComparison::LastRight::Zero, KeyComparison::Tangents::Any})) << where;
        // Both computed their tangents afresh from the same keys and stored triples.
        ASSERT_TRUE(SameKeys(*loaded, copy, {KeyComparison::LastRight::Any, KeyComparison::Tangents::Same})) << where;
        if (e.GetKeyCount() > 0) {
            ASSERT_EQ(BitsOf(loaded->floatValue), BitsOf(e.floatValue)) << where;
            ASSERT_EQ(loaded->GetTimerID(), timerID) << where;
        }
        // Now and then the edits go on in an envelope assigned from the loaded one.
        if (step % 100 == 99) {
            *envelope = *loaded;
            model.SetInsertType(kTypeHermite);  // the loaded envelope's, which no block stores
            ASSERT_TRUE(SameKeys(*envelope, *loaded, {KeyComparison::LastRight::Same, KeyComparison::Tangents::Any}))
                << where;
            ASSERT_TRUE(model.Matches(*envelope)) << where;
        }
    }
    // The count was checked at each step; this checks that the text was right each time.
    for (const std::string& message : engine.messages) EXPECT_EQ(message, kOutOfRange);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomEditSequence, ::testing::Values(1u, 7u, 42u, 2024u, 99991u));

}  // namespace
