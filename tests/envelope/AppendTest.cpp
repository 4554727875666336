// AddKey after the last key takes a way of its own in an envelope that is exactly an envelope
// (the key made typed, KeyStore::AppendTyped); a channel derived from the envelope takes the
// general way (insertion, retyping and UpdateTangents through the virtual table). Both run the
// same seeded sequences of appends, insertions anywhere, retyping, deletions, values, tensions
// and frames written behind the envelope's back, and after every step they must give the same
// answers, reports and stamps and hold the same keys bit for bit: frames, values, types,
// triples and tangents, which triples neighbours share, the pools' slots in use and the frame
// cache; every few steps they must save the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "checks/FloatBits.h"
#include "envelope/Envelope.h"
#include "envelope/internal/EnvelopeInspector.h"
#include "host/TovFileSaver.h"
#include "tests/support/EnvelopeAssertions.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestEngine.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Derived without overrides: every AddKey goes the general way.
class GeneralWayEnvelope : public Kel_EnvelopeChannel {};

// Per key, what its arrays are and which it shares with its neighbours, as letters: the tangent
// pair in its record's room or missing, each triple shared with the neighbour, own or missing.
std::string SharingOf(const Kel_EnvelopeChannel& envelope) {
    const EnvelopeInspector inspector(envelope);
    const Tov_List& keys = inspector.Keys();
    std::string sharing;
    for (int i = 0; i < keys.GetItemCount(); ++i) {
        const auto* key = static_cast<const EnvelopeKey*>(keys.GetItem(i));
        const auto* before = static_cast<const EnvelopeKey*>(keys.GetItem(i - 1));
        const auto* after = static_cast<const EnvelopeKey*>(keys.GetItem(i + 1));
        const InterpolationParams& p = key->params;
        sharing += p.pPrecalc == nullptr ? '-' : (p.pPrecalc == EnvelopeInspector::PairRoomOf(*key) ? 'P' : '?');
        sharing += p.pKeyParamsLeft == nullptr                                               ? '-'
                   : before != nullptr && before->params.pKeyParamsRight == p.pKeyParamsLeft ? 's'
                                                                                             : 'o';
        sharing += p.pKeyParamsRight == nullptr                                            ? '-'
                   : after != nullptr && after->params.pKeyParamsLeft == p.pKeyParamsRight ? 's'
                                                                                           : 'o';
        sharing += ' ';
    }
    return sharing;
}

bool SameTripleOrNone(const KeyParams* a, const KeyParams* b) {
    if (a == nullptr || b == nullptr) return a == b;
    for (int c = 0; c < 3; ++c) {
        if (BitsOf(a->component[c]) != BitsOf(b->component[c])) return false;
    }
    return true;
}

// Every key's frame, value and type, and its triples and tangent pair, bit for bit. The records
// are read through the inspector: a record handed out by GetItem would give up the frame cache
// and the evaluation layout, which the appends are to keep in step.
std::string KeysDifference(Kel_EnvelopeChannel& a, Kel_EnvelopeChannel& b) {
    const Tov_List& aKeys = EnvelopeInspector(a).Keys();
    const Tov_List& bKeys = EnvelopeInspector(b).Keys();
    if (aKeys.GetItemCount() != bKeys.GetItemCount()) return "key counts differ";
    for (int i = 0; i < aKeys.GetItemCount(); ++i) {
        const auto* x = static_cast<const EnvelopeKey*>(aKeys.GetItem(i));
        const auto* y = static_cast<const EnvelopeKey*>(bKeys.GetItem(i));
        const InterpolationParams& p = x->params;
        const InterpolationParams& q = y->params;
        bool same = BitsOf(x->frame) == BitsOf(y->frame) && BitsOf(p.value) == BitsOf(q.value) &&
                    a.GetKeyType(i) == b.GetKeyType(i) && SameTripleOrNone(p.pKeyParamsLeft, q.pKeyParamsLeft) &&
                    SameTripleOrNone(p.pKeyParamsRight, q.pKeyParamsRight) &&
                    (p.pPrecalc == nullptr) == (q.pPrecalc == nullptr);
        for (int t = 0; t < 2 && same && p.pPrecalc != nullptr; ++t)
            same = BitsOf(p.pPrecalc[t]) == BitsOf(q.pPrecalc[t]);
        if (!same) return "key " + std::to_string(i) + " differs";
    }
    return std::string();
}

// The same keys, sharing, slots in use, frame cache and stamp.
::testing::AssertionResult SameState(Kel_EnvelopeChannel& append, Kel_EnvelopeChannel& general) {
    const std::string difference = KeysDifference(append, general);
    if (!difference.empty()) return ::testing::AssertionFailure() << difference;
    const EnvelopeInspector a(append);
    const EnvelopeInspector g(general);
    if (SharingOf(append) != SharingOf(general)) {
        return ::testing::AssertionFailure() << "sharing " << SharingOf(append) << "against " << SharingOf(general);
    }
    if (a.RecordsInUse() != g.RecordsInUse() || a.TriplesInUse() != g.TriplesInUse()) {
        return ::testing::AssertionFailure() << "slots in use " << a.RecordsInUse() << "/" << a.TriplesInUse()
                                             << " against " << g.RecordsInUse() << "/" << g.TriplesInUse();
    }
    if (a.Frames().Vouched() != g.Frames().Vouched() || a.Frames().Count() != g.Frames().Count()) {
        return ::testing::AssertionFailure() << "frame cache differs";
    }
    if (append.GetTimeStamp() != general.GetTimeStamp()) return ::testing::AssertionFailure() << "stamp differs";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameSavedBytes(Kel_EnvelopeChannel& append, Kel_EnvelopeChannel& general) {
    TovFileSaver a;
    TovFileSaver g;
    if (append.SaveChannel(a) != general.SaveChannel(g)) return ::testing::AssertionFailure() << "saves differ";
    if (a.GetBlocks().size() != g.GetBlocks().size()) return ::testing::AssertionFailure() << "block counts differ";
    for (size_t b = 0; b < a.GetBlocks().size(); ++b) {
        const TovFileBlock& x = a.GetBlocks()[b];
        const TovFileBlock& y = g.GetBlocks()[b];
        if (x.tag != y.tag || x.data != y.data) return ::testing::AssertionFailure() << "block " << x.tag << " differs";
    }
    return ::testing::AssertionSuccess();
}

class AppendAgainstGeneralWay : public ::testing::TestWithParam<uint32_t> {
protected:
    AppendAgainstGeneralWay() : random(GetParam()) {}

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    // The cases of the sequence's switch, weighted so that appends often meet an evaluation
    // layout in step and Hermite keys with values; a frame written behind the envelope's back,
    // which gives up the frame cache and the layout until the keys are released, is rare.
    int Operation() {
        static constexpr double kWeights[] = {8, 1, 1, 2, 1, 3, 3, 2, 0.1};
        return std::discrete_distribution<int>(std::begin(kWeights), std::end(kWeights))(random);
    }
    float Value() { return static_cast<float>(Pick(-80, 80)) * 0.25f; }
    // A frame after the last key's: the next float up, a fraction, a whole step, a long jump,
    // or the last frame itself (no key added).
    float AppendFrame(Kel_EnvelopeChannel& envelope) {
        const int n = envelope.GetKeyCount();
        if (n == 0) return static_cast<float>(Pick(-10, 10));
        const float last = envelope.GetKeyFrame(n - 1);
        switch (Pick(0, 5)) {
            case 0: return std::nextafter(last, std::numeric_limits<float>::infinity());
            case 1: return last + 0.25f;
            case 2: return last;
            case 3: return last + 37.0f;
            default: return last + 1.0f;
        }
    }
    // Where the general way runs for both: before the first key, among the keys, not a number.
    float OtherFrame(Kel_EnvelopeChannel& envelope) {
        if (Pick(0, 9) == 0) return kNaN;
        const int n = envelope.GetKeyCount();
        const float first = n > 0 ? envelope.GetKeyFrame(0) : 0.0f;
        const float last = n > 0 ? envelope.GetKeyFrame(n - 1) : 0.0f;
        return std::uniform_real_distribution<float>(first - 2.0f, last)(random);
    }

    // Runs the edit on both channels: the same answer and the same reports.
    template <typename Edit>
    ::testing::AssertionResult OnBoth(Edit edit) {
        const size_t shown = engine.messages.size();
        const size_t shown2 = engine.messages2.size();
        const auto answer = edit(append);
        const std::vector<std::string> reports(engine.messages.begin() + static_cast<long>(shown),
                                               engine.messages.end());
        const std::vector<std::string> reports2(engine.messages2.begin() + static_cast<long>(shown2),
                                                engine.messages2.end());
        const auto generalAnswer = edit(static_cast<Kel_EnvelopeChannel&>(general));
        if (answer != generalAnswer) return ::testing::AssertionFailure() << "answers differ";
        const std::vector<std::string> generalReports(
            engine.messages.begin() + static_cast<long>(shown) + static_cast<long>(reports.size()),
            engine.messages.end());
        const std::vector<std::string> generalReports2(
            engine.messages2.begin() + static_cast<long>(shown2) + static_cast<long>(reports2.size()),
            engine.messages2.end());
        if (reports != generalReports || reports2 != generalReports2) {
            return ::testing::AssertionFailure() << "reports differ";
        }
        return ::testing::AssertionSuccess();
    }

    FakeClock clock{1000};
    TestEngine engine;
    Kel_EnvelopeChannel append;
    GeneralWayEnvelope general;
    std::mt19937 random;
};

TEST_P(AppendAgainstGeneralWay, GivesTheSameAnswersReportsKeysAndBytes) {
    constexpr int kSteps = 900;
    int appendsWithLayout = 0;  // appends that kept a built evaluation layout in step
    for (int step = 0; step < kSteps; ++step) {
        clock.Set(5000u + static_cast<uint32_t>(step));
        const int n = append.GetKeyCount();
        const int index = Pick(-1, n);
        std::ostringstream op;
        ::testing::AssertionResult same = ::testing::AssertionSuccess();
        switch (Operation()) {
            case 0: {
                const float frame = AppendFrame(append);
                op << "AddKey(" << frame << ") after the last";
                same = OnBoth([&](Kel_EnvelopeChannel& e) { return e.AddKey(frame); });
                break;
            }
            case 1: {
                const float frame = OtherFrame(append);
                op << "AddKey(" << frame << ")";
                same = OnBoth([&](Kel_EnvelopeChannel& e) { return e.AddKey(frame); });
                break;
            }
            case 2: {
                const auto type = static_cast<uint8_t>(Pick(0, 2) == 0 ? Pick(0, 4) : kTypeHermite);
                op << "SetInsertType(" << int{type} << ")";
                same = OnBoth([&](Kel_EnvelopeChannel& e) { return (e.SetInsertType(type), e.GetInsertType()); });
                break;
            }
            case 3: {
                const auto type = static_cast<uint8_t>(Pick(0, 3));
                op << "SetKeyType(" << index << ", " << int{type} << ")";
                same = OnBoth([&](Kel_EnvelopeChannel& e) { return (e.SetKeyType(index, type), 0); });
                break;
            }
            case 4: {
                op << "DelKey(" << index << ")";
                same = OnBoth([&](Kel_EnvelopeChannel& e) { return (e.DelKey(index), 0); });
                break;
            }
            case 5: {
                // Often the last key's, so that the next append changes the tangents before it.
                const int at = Pick(0, 1) == 0 ? n - 1 : index;
                const float value = Value();
                op << "SetKeyValue(" << at << ", " << value << ")";
                same = OnBoth([&](Kel_EnvelopeChannel& e) { return (e.SetKeyValue(at, value), 0); });
                break;
            }
            case 6: {
                // Evaluations build the layout that the appends then keep in step.
                const float time = std::uniform_real_distribution<float>(-3.0f, 3.0f)(random) +
                                   (n > 0 ? append.GetKeyFrame(Pick(0, n - 1)) : 0.0f);
                op << "CalculateFloat(" << time << ") three times";
                same = OnBoth([&](Kel_EnvelopeChannel& e) {
                    uint32_t bits = 0;
                    for (int k = 0; k < 3; ++k) bits ^= BitsOf(e.CalculateFloat(time + static_cast<float>(k)));
                    return bits;
                });
                break;
            }
            case 7: {
                const auto component = static_cast<uint8_t>(Pick(0, 2));
                const float value = static_cast<float>(Pick(-8, 8)) * 0.125f;
                op << "SetKeyParameter(" << index << ", " << int{component} << ", " << value << ")";
                same = OnBoth([&](Kel_EnvelopeChannel& e) { return (e.SetKeyParameter(index, component, value), 0); });
                break;
            }
            default: {
                // A frame written into a handed-out record: the first key's after the last one's
                // leaves the general way to decide where a key goes.
                const float frame = n > 0 ? append.GetKeyFrame(n - 1) + static_cast<float>(Pick(-3, 40)) : 0.0f;
                const int at = Pick(0, 1) == 0 ? 0 : index;
                op << "frame " << frame << " written into record " << at;
                same = OnBoth([&](Kel_EnvelopeChannel& e) {
                    auto* key = static_cast<EnvelopeKey*>(e.GetItem(at));
                    if (key != nullptr) key->frame = frame;
                    return key != nullptr;
                });
                break;
            }
        }
        const std::string where =
            "seed " + std::to_string(GetParam()) + " step " + std::to_string(step) + ": " + op.str();
        ASSERT_TRUE(same) << where;
        ASSERT_TRUE(SameState(append, general)) << where;
        // Frames written into records may stand in any order; the layout in step must match
        // the records.
        ASSERT_TRUE(KeyListHoldsRules(append, {false, false, true})) << where;
        if (op.str().find("after the last") != std::string::npos && EnvelopeInspector(append).LayoutReady()) {
            ++appendsWithLayout;
        }
        if (step % 30 == 29) {
            ASSERT_TRUE(SameSavedBytes(append, general)) << where;
        }
        // Now and then both start again without keys, the pools keeping their memory.
        if (step % 100 == 99) {
            append.Release();
            general.Release();
        }
    }
    EXPECT_GT(appendsWithLayout, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, AppendAgainstGeneralWay, ::testing::Values(3u, 17u, 256u, 4099u, 65537u));

// Appends after the keys the curve ends with, each insert type after each type of last key,
// with a tension on the last key; and after a Hermite last key that lacks its right triple,
// which only a record written behind the envelope's back can show: the new key then takes a
// left triple of its own, as a retyped key does.
TEST(AppendAfterTheLastKey, EachInsertTypeAfterEachTypeOfLastKey) {
    FakeClock clock{1000};
    TestEngine engine;
    for (uint8_t lastType = 0; lastType < kTypeCount; ++lastType) {
        for (uint8_t insertType = 0; insertType < kTypeCount; ++insertType) {
            for (const bool withoutRightTriple : {false, true}) {
                if (withoutRightTriple && lastType != kTypeHermite) continue;
                SCOPED_TRACE(::testing::Message()
                             << "last key type " << int{lastType} << ", insert type " << int{insertType}
                             << (withoutRightTriple ? ", no right triple" : ""));
                Kel_EnvelopeChannel append;
                GeneralWayEnvelope general;
                for (Kel_EnvelopeChannel* e : {&append, static_cast<Kel_EnvelopeChannel*>(&general)}) {
                    for (int i = 0; i < 3; ++i)
                        e->SetKeyValue(e->AddKey(static_cast<float>(i)), static_cast<float>(i * i));
                    e->SetKeyType(2, lastType);
                    e->SetKeyParameter(2, 0, 0.5f);
                    e->SetInsertType(insertType);
                    // The triple stays in the pool, which frees it with the envelope.
                    if (withoutRightTriple) static_cast<EnvelopeKey*>(e->GetItem(2))->params.pKeyParamsRight = nullptr;
                    ASSERT_EQ(e->AddKey(3.5f), 3);
                    e->SetKeyValue(3, 7.0f);
                    ASSERT_EQ(e->AddKey(4.0f), 4);
                }
                EXPECT_TRUE(SameState(append, general));
                EXPECT_EQ(append.GetKeyType(4), insertType);
                if (withoutRightTriple && insertType == kTypeHermite) {
                    EXPECT_EQ(SharingOf(append), "Pos Pss Ps- Pos Pso ");
                }
                if (!withoutRightTriple) {
                    EXPECT_TRUE(KeyListHoldsRules(append));
                    EXPECT_TRUE(SameSavedBytes(append, general));
                }
                EXPECT_TRUE(engine.messages.empty());
            }
        }
    }
}

// An interpolator of another kind on one of the keys whose tangents an append computes is asked
// for them, in the order of the general way, and may write any key meanwhile: this one adds 1 to
// the last key's value, which the Hermite keys' tangents computed after it read.
class ValueWritingInterpolation : public Interpolation {
public:
    uint8_t GetType() override { return kTypeHermite; }
    void RecalcTangents(int index, Tov_List* keys) override {
        asked.push_back(index);
        static_cast<EnvelopeKey*>(keys->GetItem(keys->GetItemCount() - 1))->params.value += 1.0f;
    }
    std::vector<int> asked;
};

TEST(AppendAfterTheLastKey, AnInterpolatorOfAnotherKindOnALastKeyIsAskedAsTheGeneralWayAsks) {
    FakeClock clock{1000};
    TestEngine engine;
    for (const int at : {1, 2, 3}) {  // of the keys 0 to 3, before the append of key 4
        SCOPED_TRACE(at);
        Kel_EnvelopeChannel append;
        GeneralWayEnvelope general;
        ValueWritingInterpolation appendOwn;
        ValueWritingInterpolation generalOwn;
        Interpolation* hermite[2] = {};  // each envelope's own
        for (Kel_EnvelopeChannel* e : {&append, static_cast<Kel_EnvelopeChannel*>(&general)}) {
            for (int i = 0; i < 4; ++i) e->SetKeyValue(e->AddKey(static_cast<float>(i)), static_cast<float>(i * i));
            auto* key = static_cast<EnvelopeKey*>(e->GetItem(at));
            hermite[e == &append ? 0 : 1] = key->pInterpolation;
            key->pInterpolation = e == &append ? &appendOwn : &generalOwn;
            ASSERT_EQ(e->AddKey(4.0f), 4);
        }
        // Key 1 is read by the append, not computed; keys 2 and 3 are asked, the last first.
        EXPECT_EQ(appendOwn.asked, at == 1 ? std::vector<int>{} : std::vector<int>{at});
        EXPECT_EQ(appendOwn.asked, generalOwn.asked);
        EXPECT_TRUE(SameState(append, general));
        EXPECT_EQ(BitsOf(append.GetKeyValue(4)), BitsOf(general.GetKeyValue(4)));
        // The keys get their own interpolator back before the envelopes, which ask it, go.
        for (Kel_EnvelopeChannel* e : {&append, static_cast<Kel_EnvelopeChannel*>(&general)}) {
            static_cast<EnvelopeKey*>(e->GetItem(at))->pInterpolation = hermite[e == &append ? 0 : 1];
        }
        EXPECT_TRUE(engine.messages.empty());
    }
}

}  // namespace
