// The checks that the other tests and the fuzz targets lean on find what they are meant to
// find: a comparison that passed everything would pass every test that uses it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "checks/KeyBuilders.h"
#include "checks/KeyListInvariants.h"
#include "checks/SameKeys.h"
#include "envelope/Envelope.h"
#include "envelope/internal/EnvelopeInspector.h"

namespace {

using LastRight = KeyComparison::LastRight;
using Tangents = KeyComparison::Tangents;

// Three Hermite keys, each triple with components of its own, the tangents current.
void BuildReference(Kel_EnvelopeChannel& envelope) {
    InsertKeys(envelope, {{0, 0, kTypeHermite}, {10, 4, kTypeHermite}, {30, -2, kTypeHermite}});
    SetTriple(KeyRecord(envelope, 0).params.pKeyParamsLeft, 0.125f, 0.25f, -0.5f);
    SetTriple(KeyRecord(envelope, 0).params.pKeyParamsRight, 0.5f, -0.25f, 0.75f);
    SetTriple(KeyRecord(envelope, 1).params.pKeyParamsRight, -0.375f, 0.5f, 0.25f);
    SetTriple(KeyRecord(envelope, 2).params.pKeyParamsRight, 1.0f, 1.0f, 1.0f);
    UpdateAllTangents(envelope);
}

TEST(KeyDifference, NamesTheFirstDifferenceBitForBit) {
    const struct {
        const char* name;
        std::function<void(Kel_EnvelopeChannel&)> change;
        KeyComparison how;
        const char* difference;
    } cases[] = {
        {"nothing", [](Kel_EnvelopeChannel&) {}, {}, ""},
        {"a key more", [](Kel_EnvelopeChannel& e) { e.AddKey(40.0f); }, {}, "key count 4, expected 3"},
        {"frame one ulp on",
         [](Kel_EnvelopeChannel& e) { KeyRecord(e, 1).frame = std::nextafter(10.0f, 11.0f); },
         {},
         "key 1: frame differs"},
        {"value -0.0 for 0.0",
         [](Kel_EnvelopeChannel& e) { KeyRecord(e, 0).params.value = -0.0f; },
         {},
         "key 0: value differs"},
        {"type",
         [](Kel_EnvelopeChannel& e) { e.SetKeyType(2, kTypeLinear); },
         {LastRight::Same, Tangents::Any},
         "key 2: type differs"},
        {"left triple",
         [](Kel_EnvelopeChannel& e) { KeyRecord(e, 0).params.pKeyParamsLeft->component[2] = 0.0f; },
         {},
         "key 0: left triple differs"},
        {"shared triple",
         [](Kel_EnvelopeChannel& e) { KeyRecord(e, 0).params.pKeyParamsRight->component[0] = 0.0f; },
         {LastRight::Any, Tangents::Any},
         "key 0: right triple differs"},
        {"last right triple",
         [](Kel_EnvelopeChannel& e) { SetTriple(KeyRecord(e, 2).params.pKeyParamsRight, 0, 0, 0); },
         {},
         "key 2: right triple differs"},
        {"last right triple, any",
         [](Kel_EnvelopeChannel& e) { KeyRecord(e, 2).params.pKeyParamsRight->component[1] = 9; },
         {LastRight::Any, Tangents::Same},
         ""},
        {"last right triple not zero",
         [](Kel_EnvelopeChannel&) {},
         {LastRight::Zero, Tangents::Same},
         "key 2: right triple differs"},
        {"last right triple zero",
         [](Kel_EnvelopeChannel& e) { SetTriple(KeyRecord(e, 2).params.pKeyParamsRight, 0, 0, 0); },
         {LastRight::Zero, Tangents::Same},
         ""},
        {"leaving tangent",
         [](Kel_EnvelopeChannel& e) { KeyRecord(e, 1).params.pPrecalc[0] = 1234.5f; },
         {},
         "key 1: leaving tangent differs"},
        {"leaving tangent, any",
         [](Kel_EnvelopeChannel& e) { KeyRecord(e, 1).params.pPrecalc[0] = 1234.5f; },
         {LastRight::Same, Tangents::Any},
         ""},
        {"arriving tangent",
         [](Kel_EnvelopeChannel& e) { KeyRecord(e, 1).params.pPrecalc[1] = 1234.5f; },
         {LastRight::Same, Tangents::SameButLastArriving},
         "key 1: arriving tangent differs"},
        {"last arriving tangent",
         [](Kel_EnvelopeChannel& e) { KeyRecord(e, 2).params.pPrecalc[1] = 1234.5f; },
         {},
         "key 2: arriving tangent differs"},
        {"last arriving tangent, unread",
         [](Kel_EnvelopeChannel& e) { KeyRecord(e, 2).params.pPrecalc[1] = 1234.5f; },
         {LastRight::Same, Tangents::SameButLastArriving},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Kel_EnvelopeChannel expected;
        Kel_EnvelopeChannel actual;
        BuildReference(expected);
        BuildReference(actual);
        c.change(actual);
        EXPECT_EQ(KeyDifference(actual, expected, c.how), c.difference);
    }
}

using Rules = std::vector<std::string>;

// The broken rules that the envelope shows while `field` holds `value`; the field is restored
// afterwards, so that the envelope frees what it owns.
template <typename T>
Rules ViolationsWith(const Kel_EnvelopeChannel& envelope, T& field, T value, KeyListCheckOptions options = {}) {
    const T kept = field;
    field = value;
    Rules broken = KeyListViolations(envelope, options);
    field = kept;
    return broken;
}

TEST(KeyListViolations, NameEveryBrokenRuleAtItsKey) {
    Kel_EnvelopeChannel envelope;
    AddKeys(envelope, {{0, 0, kTypeHermite},
                       {10, 1, kTypeHermite},
                       {20, 2, kTypeHermite},
                       {30, 3, kTypeLinear},
                       {40, 4, kTypeHermite}});
    ASSERT_EQ(KeyListViolations(envelope), Rules{});
    Kel_EnvelopeChannel other;
    AddKeys(other, {{0, 0, kTypeHermite}});
    InterpolationParams& first = KeyRecord(envelope, 0).params;
    InterpolationParams& second = KeyRecord(envelope, 1).params;
    KeyParams stray{};

    EXPECT_EQ(ViolationsWith(envelope, KeyRecord(envelope, 1).frame, 0.0f), Rules{"key 1: frame out of order"});
    EXPECT_EQ(ViolationsWith(envelope, KeyRecord(envelope, 1).frame, 0.0f, {false}), Rules{});
    EXPECT_EQ(ViolationsWith(envelope, KeyRecord(envelope, 1).frame, -5.0f, {false}),
              Rules{"key 1: frame out of order"});
    EXPECT_EQ(ViolationsWith(envelope, KeyRecord(envelope, 1).frame, -5.0f, {false, false}), Rules{});
    EXPECT_EQ(ViolationsWith(envelope, KeyRecord(envelope, 1).pInterpolation, KeyRecord(other, 0).pInterpolation),
              Rules{"key 1: interpolator is not the channel's own of its type"});
    // A stray array counts as referenced though no pool handed it out; an array dropped from a
    // key, or referenced twice, leaves a slot in use that no key references.
    EXPECT_EQ(ViolationsWith(envelope, KeyRecord(envelope, 3).params.pKeyParamsLeft, &stray),
              (Rules{"key 3: non-Hermite key holds arrays", "slots: 6 triples in use, 7 referenced"}));
    EXPECT_EQ(ViolationsWith(envelope, KeyRecord(envelope, 4).params.pKeyParamsRight, static_cast<KeyParams*>(nullptr)),
              (Rules{"key 4: Hermite key lacks an array", "slots: 6 triples in use, 5 referenced"}));
    EXPECT_EQ(ViolationsWith(envelope, second.pPrecalc, first.pPrecalc),
              (Rules{"key 1: tangent pair shared", "key 1: tangent pair not in the key's slot"}));
    KeyListCheckOptions withoutSlots;
    withoutSlots.checkSlots = false;
    EXPECT_EQ(ViolationsWith(envelope, first.pKeyParamsRight, &stray, withoutSlots),
              Rules{"key 0: does not share its right triple with the Hermite key after it"});
    // Key 2 takes key 0's own left triple: the link to key 1 breaks, and a triple has two owners.
    EXPECT_EQ(ViolationsWith(envelope, KeyRecord(envelope, 2).params.pKeyParamsLeft, first.pKeyParamsLeft),
              (Rules{"key 1: does not share its right triple with the Hermite key after it",
                     "key 0: triple shared other than by two neighbouring Hermite keys"}));
    EXPECT_EQ(KeyListViolations(envelope), Rules{});

    // A frame written behind the back of an envelope that vouches for its frame cache (the
    // inspector hands out no record, so the cache stays vouched for).
    Kel_EnvelopeChannel cached;
    AddKeys(cached, {{0, 0, kTypeHermite}, {10, 1, kTypeHermite}, {20, 2, kTypeHermite}});
    auto* record = static_cast<EnvelopeKey*>(EnvelopeInspector(cached).Keys().GetItem(1));
    ASSERT_TRUE(EnvelopeInspector(cached).Frames().Vouched());
    EXPECT_EQ(ViolationsWith(cached, record->frame, 15.0f), Rules{"key 1: frame cache differs from the record"});
}

}  // namespace
