// The evaluation layout: every change of the keys keeps it in step with the records or drops
// it, so that the evaluations, which read it alone while it is ready, answer bit for bit as an
// envelope that reads its records; a record handed out and a derived channel are never
// answered from it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "checks/FloatBits.h"
#include "checks/KeyBuilders.h"
#include "envelope/Envelope.h"
#include "envelope/internal/EnvelopeInspector.h"
#include "host/Kel_FloatChannel.h"
#include "host/StandaloneUniqueTimers.h"
#include "host/TovFileLoader.h"
#include "host/TovFileSaver.h"
#include "tests/support/EnvelopeAssertions.h"
#include "tests/support/SavedBlocks.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TimesAround.h"

namespace {

bool Ready(const Kel_EnvelopeChannel& envelope) { return EnvelopeInspector(envelope).LayoutReady(); }
bool InStep(const Kel_EnvelopeChannel& envelope) { return EnvelopeInspector(envelope).LayoutInStep(); }

// 42 keys (past the scan's and the count's limits) of every type in turn, Hermite keys next to
// each other among them and at the end, with tensions, at irregular frames.
std::vector<KeySpec> Curve() {
    std::vector<KeySpec> keys;
    float frame = -3.0f;
    for (int i = 0; i < 42; ++i) {
        const auto type = static_cast<uint8_t>(i % 5 < 3 ? kTypeHermite : i % 5 - 3);
        keys.push_back({frame, std::sin(static_cast<float>(i)) * 7.0f, type,
                        type == kTypeHermite ? 0.125f * static_cast<float>(i % 4) : 0.0f});
        frame += 0.5f + static_cast<float>(i % 3);
    }
    return keys;
}

// CalculateFloat, GetFloat and CalculateFloats of `layout` have the bits of `records`' at every
// time around the keys.
::testing::AssertionResult SameValues(Kel_EnvelopeChannel& layout, Kel_EnvelopeChannel& records) {
    const std::vector<float> times = TimesAround(layout);
    std::vector<float> batch(times.size());
    layout.CalculateFloats(times.data(), batch.data(), static_cast<int>(times.size()));
    Kel_FloatChannel time;
    layout.SetChild(0, &time);
    records.SetChild(0, &time);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (size_t i = 0; i < times.size(); ++i) {
        time.floatValue = times[i];
        const uint32_t expected = BitsOf(records.CalculateFloat(times[i]));
        const uint32_t got[] = {BitsOf(layout.CalculateFloat(times[i])), BitsOf(layout.GetFloat()), BitsOf(batch[i])};
        if (got[0] != expected || got[1] != BitsOf(records.GetFloat()) || got[2] != expected) {
            result = ::testing::AssertionFailure() << "time " << times[i] << " answers differently, bits: " << expected
                                                   << " " << got[0] << " " << got[1] << " " << got[2];
            break;
        }
    }
    layout.SetChild(0, nullptr);
    records.SetChild(0, nullptr);
    return result;
}

}  // namespace

// Each change made to an envelope whose layout is ready and to a twin that handed out a record
// (and so reads its records): the layout is kept in step where the table says so, else it is
// dropped; both answer alike after the change, and again once the layout is built anew.
TEST(EvaluationLayout, EveryChangeKeepsItInStepOrDropsIt) {
    StandaloneUniqueTimers timers;  // SetFloat keys nothing without a timer service
    TestEngine engine(&timers);
    using Change = std::function<void(Kel_EnvelopeChannel&)>;
    const std::vector<TovFileBlock> other = [] {
        Kel_EnvelopeChannel source;
        BuildKeys(source,
                  {{-1, 2, kTypeHermite, 0.5f}, {4, -1, kTypeLinear}, {6, 3, kTypeHermite}, {9, 1, kTypeHermite}});
        return SavedBlocks(source);
    }();
    const struct {
        const char* name;
        Change change;
        bool keptInStep;
    } cases[] = {
        {"AddKey after the last key", [](auto& e) { e.AddKey(500.0f); }, true},
        {"AddKey after the last key, its value set", [](auto& e) { e.SetKeyValue(e.AddKey(500.0f), 4.0f); }, true},
        {"AddKey after the last key, linear",
         [](auto& e) {
             e.SetInsertType(kTypeLinear);
             e.AddKey(500.0f);
         },
         true},
        {"AddKey after the last key, 100 times",
         [](auto& e) {
             for (int i = 0; i < 100; ++i) e.AddKey(500.0f + static_cast<float>(i));
         },
         true},
        {"AddKey between keys", [](auto& e) { e.SetKeyValue(e.AddKey(10.25f), -2.0f); }, false},
        {"AddKey before the first key", [](auto& e) { e.AddKey(-50.0f); }, false},
        {"AddKey on a key's frame", [](auto& e) { e.SetKeyValue(e.AddKey(e.GetKeyFrame(7)), 9.0f); }, true},
        {"DelKey of the last key", [](auto& e) { e.DelKey(e.GetKeyCount() - 1); }, true},
        {"DelKey of a middle key", [](auto& e) { e.DelKey(17); }, false},
        {"DelKey of the first key", [](auto& e) { e.DelKey(0); }, false},
        {"DelKey down to one key",
         [](auto& e) {
             while (e.GetKeyCount() > 1) e.DelKey(e.GetKeyCount() - 1);
         },
         true},
        {"SetKeyValue", [](auto& e) { e.SetKeyValue(12, 33.0f); }, true},
        {"SetKeyValue of the last key", [](auto& e) { e.SetKeyValue(e.GetKeyCount() - 1, -8.0f); }, true},
        {"SetKeyFrame", [](auto& e) { e.SetKeyFrame(12, e.GetKeyFrame(12) + 0.25f); }, true},
        {"SetKeyType to constant", [](auto& e) { e.SetKeyType(11, kTypeConstant); }, true},
        {"SetKeyType to linear", [](auto& e) { e.SetKeyType(10, kTypeLinear); }, true},
        {"SetKeyType to Hermite", [](auto& e) { e.SetKeyType(13, kTypeHermite); }, true},
        {"SetKeyType of the first and last keys",
         [](auto& e) {
             e.SetKeyType(0, kTypeLinear);
             e.SetKeyType(e.GetKeyCount() - 1, kTypeConstant);
         },
         true},
        {"SetKeyParameter, then UpdateTangents",
         [](auto& e) {
             e.SetKeyParameter(5, 1, -0.75f);
             e.UpdateTangents(5);
         },
         true},
        {"CopyKey", [](auto& e) { e.CopyKey(20, 6); }, true},
        {"SetFloat at the current time",
         [](auto& e) {
             Kel_FloatChannel t;
             t.floatValue = 7.75f;
             e.SetChild(0, &t);
             e.SetFloat(1.5f);
             e.SetChild(0, nullptr);
         },
         false},
        {"LoadChannel",
         [&](auto& e) {
             TovFileLoader loader(other);
             e.LoadChannel(loader, nullptr);
         },
         false},
        {"DeepCopy",
         [&](auto& e) {
             Kel_EnvelopeChannel source;
             TovFileLoader loader(other);
             source.LoadChannel(loader, nullptr);
             e.DeepCopy(&source);
         },
         false},
        {"Release, then AddKey",
         [](auto& e) {
             e.Release();
             e.AddKey(1.0f);
             e.SetKeyValue(e.AddKey(2.0f), 5.0f);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Kel_EnvelopeChannel layout;
        Kel_EnvelopeChannel records;
        for (Kel_EnvelopeChannel* e : {&layout, &records}) {
            BuildKeys(*e, Curve());
            UpdateAllTangents(*e);
        }
        records.GetItem(0);
        ASSERT_TRUE(SameValues(layout, records));
        ASSERT_TRUE(Ready(layout));
        ASSERT_FALSE(Ready(records));

        c.change(layout);
        c.change(records);
        records.GetItem(0);
        ASSERT_EQ(layout.GetKeyCount(), records.GetKeyCount());
        EXPECT_EQ(InStep(layout), c.keptInStep);
        EXPECT_TRUE(KeyListHoldsRules(layout));
        // The evaluations build it again on the way wherever the keys allow it.
        EXPECT_TRUE(SameValues(layout, records));
        EXPECT_EQ(Ready(layout), layout.GetKeyCount() >= 2);
        EXPECT_TRUE(KeyListHoldsRules(layout));
        EXPECT_TRUE(SameValues(layout, records));
    }
}

// A record handed out may be written at any time after: the envelope answers from its records
// from then on, and never builds its layout again while they are listed.
TEST(EvaluationLayout, ARecordHandedOutIsReadFromThenOn) {
    TestEngine engine;
    Kel_EnvelopeChannel envelope;
    BuildKeys(envelope, Curve());
    UpdateAllTangents(envelope);
    const float before = envelope.CalculateFloat(10.0f);
    ASSERT_TRUE(Ready(envelope));
    const int left = envelope.GetLeftKey(10.0f);
    auto* key = static_cast<EnvelopeKey*>(envelope.GetItem(left));
    EXPECT_FALSE(Ready(envelope));
    key->params.value += 100.0f;
    const float after = envelope.CalculateFloat(10.0f);
    EXPECT_NE(BitsOf(after), BitsOf(before));
    std::vector<float> times(1000, 10.0f);
    std::vector<float> values(times.size());
    envelope.CalculateFloats(times.data(), values.data(), static_cast<int>(times.size()));
    EXPECT_FALSE(Ready(envelope));
    EXPECT_EQ(BitsOf(values.back()), BitsOf(after));
    // Keys built anew replace the record handed out.
    envelope.Release();
    BuildKeys(envelope, Curve());
    UpdateAllTangents(envelope);
    EXPECT_EQ(BitsOf(envelope.CalculateFloat(10.0f)), BitsOf(before));
    EXPECT_TRUE(Ready(envelope));
}

// A derived channel's lookups are its own: its evaluations call its GetLeftKey every time and
// never build a layout.
TEST(EvaluationLayout, ADerivedChannelIsNeverAnsweredFromIt) {
    TestEngine engine;
    struct Derived : Kel_EnvelopeChannel {
        int searches = 0;
        int GetLeftKey(float time) noexcept override {
            ++searches;
            return Kel_EnvelopeChannel::GetLeftKey(time);
        }
    } derived;
    Kel_EnvelopeChannel plain;
    for (Kel_EnvelopeChannel* e : {static_cast<Kel_EnvelopeChannel*>(&derived), &plain}) {
        BuildKeys(*e, Curve());
        UpdateAllTangents(*e);
    }
    derived.searches = 0;  // AddKey searched too
    for (int i = 0; i < 200; ++i) {
        const float time = static_cast<float>(i) * 0.25f;  // inside the curve: every time is searched
        ASSERT_EQ(BitsOf(derived.CalculateFloat(time)), BitsOf(plain.CalculateFloat(time)));
    }
    EXPECT_EQ(derived.searches, 200);
    EXPECT_FALSE(Ready(derived));
    EXPECT_TRUE(Ready(plain));
}

// The layout tells a constant or linear segment from a Hermite one by two NaNs in the leaving
// tangent's room. Keys whose values are those very NaNs, other NaNs and infinities give Hermite
// tangents that are NaNs or infinite: the layout still holds every key's type, and every path
// answers the same bits, a segment's NaN always with the same bits whichever operand's NaN the
// arithmetic passed on.
TEST(EvaluationLayout, TangentsThatAreNotNumbersKeepTheirSegmentsKind) {
    TestEngine engine;
    const auto nan = [](uint32_t bits) {
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    };
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<KeySpec> keys;
    // Keys 3 and 11 start linear segments between two NaNs.
    const float values[] = {nan(0x7F800001u),
                            2.0f,
                            nan(0x7F800002u),
                            nan(0x7FC00001u),
                            nan(0x7FC00002u),
                            inf,
                            -1.0f,
                            -inf,
                            3.0f,
                            4.0f,
                            1e38f,
                            nan(0xFFC00000u)};
    for (int i = 0; i < 36; ++i) {
        const auto type = static_cast<uint8_t>(i % 4 == 3 ? i / 4 % 2 : kTypeHermite);
        keys.push_back({static_cast<float>(i), values[i % 12], type, 0.25f});
    }
    Kel_EnvelopeChannel layout;
    Kel_EnvelopeChannel records;
    for (Kel_EnvelopeChannel* e : {&layout, &records}) {
        BuildKeys(*e, keys);
        UpdateAllTangents(*e);
    }
    records.GetItem(0);
    EXPECT_TRUE(SameValues(layout, records));
    ASSERT_TRUE(Ready(layout));
    EXPECT_TRUE(KeyListHoldsRules(layout));
    // The tangents of these keys are NaNs and infinities indeed, so the test reaches them.
    int notFinite = 0;
    for (int i = 0; i + 1 < layout.GetKeyCount(); ++i) {
        notFinite += std::isfinite(layout.GetKeyPrecalc(i, 0)) ? 0 : 1;
    }
    EXPECT_GT(notFinite, 10);
}
