// The three interpolators on hand-built key lists: the segment values, the edge rule and the
// Kochanek-Bartels tangents of Hermite keys, pinned bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "checks/FloatBits.h"
#include "checks/KeyBuilders.h"
#include "envelope/EnvelopeKey.h"
#include "envelope/interpolation/Interpolation.h"
#include "envelope/interpolation/SegmentArithmetic.h"
#include "host/Tov_List.h"

namespace {

// A key list built by hand, with interpolators of its own. Hermite keys get a tangent pair and
// two triples, and neighbouring Hermite keys share one triple as an envelope links them.
class KeyRow {
public:
    // All three vectors get their full size here and must not grow later: the keys hold pointers
    // into pairs and triples, and the list is given the addresses of the keys. Two triples per key
    // is the upper bound, needed when no two Hermite keys are neighbours.
    KeyRow(std::initializer_list<KeySpec> row) : keys(row.size()), pairs(row.size()), triples(2 * row.size()) {
        // Indexed by the type code of the key, so the order must stay constant 0, linear 1,
        // hermite 2.
        Interpolation* byType[kTypeCount] = {&constant, &linear, &hermite};
        size_t i = 0;
        for (const KeySpec& wanted : row) {
            EnvelopeKey& key = keys[i];
            key.frame = wanted.frame;
            key.params.value = wanted.value;
            key.pInterpolation = byType[wanted.type];
            if (wanted.type == kTypeHermite) {
                pairs[i] = {0.0f, 0.0f};
                key.params.pPrecalc = pairs[i].data();
                // With three Hermite keys, key 0 uses triples 0 and 1, key 1 uses 1 and 3, key 2
                // uses 3 and 5; triples 2 and 4 stay unused. Keys are linked from left to right
                // because the left neighbour's right triple must already be set.
                const bool leftHermite = i > 0 && keys[i - 1].pInterpolation == &hermite;
                key.params.pKeyParamsLeft = leftHermite ? keys[i - 1].params.pKeyParamsRight : &triples[2 * i];
                key.params.pKeyParamsRight = &triples[2 * i + 1];
            }
            list.AddItem(&key);
            ++i;
        }
    }

    Tov_List* List() { return &list; }
    EnvelopeKey& Key(int index) { return keys[static_cast<size_t>(index)]; }
    // For Hermite keys only, like Left and Right below: the constructor sets these pointers for no
    // other type. Entry 0 is the tangent leaving the key, entry 1 the one arriving at the next
    // key.
    float* Tangents(int index) { return Key(index).params.pPrecalc; }
    // Between neighbouring Hermite keys, Left(i + 1) and Right(i) are the same object, so a write
    // through one changes both.
    KeyParams& Left(int index) { return *Key(index).params.pKeyParamsLeft; }
    KeyParams& Right(int index) { return *Key(index).params.pKeyParamsRight; }
    int Count() const { return static_cast<int>(keys.size()); }

    // Tangents are stored, not derived on reading, so a test that changes a value or a triple has
    // to call this before it looks at tangents or curve values.
    void RecalcAll() {
        for (int i = 0; i < Count(); ++i) Key(i).pInterpolation->RecalcTangents(i, &list);
    }
    // The position is the fraction of the way from key index to the next key, not a frame: frame
    // 15 between keys at 10 and 30 is position 0.25.
    float ValueAt(int index, float position) {
        return Key(index).pInterpolation->CalculateValue(index, &list, position);
    }

    // Public, so that tests can run any of the three on a key of another type, which RecalcAll and
    // ValueAt never do.
    Interpolation constant;
    LinInterpolation linear;
    HerInterpolation hermite;

private:
    std::vector<EnvelopeKey> keys;
    std::vector<std::array<float, 2>> pairs;
    std::vector<KeyParams> triples;
    // Declared last, so it is destroyed before the keys it was given.
    Tov_List list;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A NaN equals nothing, itself included, so an expected NaN accepts any NaN. Everything else is
// compared by bits, which tells -0.0f from 0.0f where EXPECT_EQ on floats would not.
void ExpectSameBits(float actual, float expected, const char* what, int key) {
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << what << " of key " << key << " is " << actual;
    } else {
        EXPECT_EQ(BitsOf(actual), BitsOf(expected))
            << what << " of key " << key << ": " << actual << " vs " << expected;
    }
}

// The cubic Hermite segment from p0 to p1 with tangents m0 and m1: powers of the position in
// float, the rest in double, rounded once.
float HermiteOracle(double p0, double p1, double m0, double m1, float position) {
    // The two powers are rounded to float before they are widened. Computing them in double, or
    // regrouping the sums below, can change the last bit, and callers compare results bit for bit.
    const float squared = position * position;
    const float cubed = squared * position;
    const double x = position, x2 = squared, x3 = cubed;
    // Halfway along, the value weights are 0.5 and 0.5 and the slope weights 0.125 and -0.125. At
    // position 0 only the start value counts, at position 1 only the end value.
    const double startWeight = (2.0 * x3 - 3.0 * x2) + 1.0;
    const double endWeight = 3.0 * x2 - 2.0 * x3;
    const double startSlopeWeight = (x3 - 2.0 * x2) + x;
    const double endSlopeWeight = x3 - x2;
    return static_cast<float>(((startWeight * p0 + endWeight * p1) + startSlopeWeight * m0) + endSlopeWeight * m1);
}

// Fields stand in the order of a triple's components 0, 1 and 2, which the test below relies on
// when it fills them.
struct Tcb {
    double tension;
    double bias;
    double continuity;
};

// Kochanek-Bartels tangents of key i among frames t and values v (already clamped at the ends),
// with the correction for unequal spans: 2 span(i) / (span(i - 1) + span(i)) leaving the key and
// 2 span(i) / (span(i) + span(i + 1)) arriving at the next key.
std::array<float, 2> TangentOracle(const double (&t)[4], const double (&v)[4], Tcb own, Tcb arriving) {
    // Entries 0 to 3 belong to keys i - 1, i, i + 1 and i + 2. An end clamped to its neighbour
    // gives a zero span and a zero difference.
    const double spanBefore = t[1] - t[0], span = t[2] - t[1], spanAfter = t[3] - t[2];
    const double incoming = v[1] - v[0], outgoing = v[2] - v[1], further = v[3] - v[2];
    // For key 1 of frames and values 0, 10, 30 with a zero triple, half of 10 plus half of 20 is
    // 15, times 40 / 30 gives 20.
    const double leaving = ((1.0 + own.bias) * (1.0 - own.tension) * (1.0 + own.continuity) * 0.5 * incoming +
                            (1.0 - own.bias) * (1.0 - own.tension) * (1.0 - own.continuity) * 0.5 * outgoing) *
                           ((span * 2.0) / (spanBefore + span));
    // Continuity has the opposite sign from the leaving formula; at zero continuity the two weigh
    // their differences alike. For the same key 1 the next key is the last, so the result is half
    // of 20 times 40 / 20, again 20.
    const double arrivingTangent =
        ((1.0 + arriving.bias) * (1.0 - arriving.tension) * (1.0 - arriving.continuity) * 0.5 * outgoing +
         (1.0 - arriving.bias) * (1.0 - arriving.tension) * (1.0 + arriving.continuity) * 0.5 * further) *
        ((span * 2.0) / (span + spanAfter));
    return {static_cast<float>(leaving), static_cast<float>(arrivingTangent)};
}

TEST(HermiteTangents, WorkedExamplesWithZeroTriples) {
    struct Case {
        std::array<float, 3> values;
        std::array<float, 3> frames;
        std::array<std::array<float, 2>, 3> tangents;
    };
    // With frames in order, the last key's leaving tangent is its difference times 0 / span: a
    // zero whose sign is that of the difference; its arriving tangent is 0 / 0.
    const Case cases[] = {
        {{0.0f, 10.0f, 30.0f}, {0.0f, 10.0f, 30.0f}, {{{10.0f, 10.0f}, {20.0f, 20.0f}, {0.0f, kNaN}}}},
        {{0.0f, 10.0f, 0.0f}, {0.0f, 10.0f, 20.0f}, {{{10.0f, 0.0f}, {0.0f, -10.0f}, {-0.0f, kNaN}}}},
    };
    // In the second case key 0 arrives with (5 - 5) * 1 = 0 and key 1 with -5 * 2 = -10. The last
    // key leaves with -5 * 0, which is the -0.0f that only a comparison by bits can confirm.
    for (const Case& c : cases) {
        KeyRow row({{c.frames[0], c.values[0], kTypeHermite},
                    {c.frames[1], c.values[1], kTypeHermite},
                    {c.frames[2], c.values[2], kTypeHermite}});
        row.RecalcAll();
        for (int i = 0; i < 3; ++i) {
            ExpectSameBits(row.Tangents(i)[0], c.tangents[static_cast<size_t>(i)][0], "tangent 0", i);
            ExpectSameBits(row.Tangents(i)[1], c.tangents[static_cast<size_t>(i)][1], "tangent 1", i);
        }
    }
}

// On the line, key 1 has both tangents equal to its rise of 20, which makes the cubic a straight
// line. On the peak, segment 0 has tangents 10 and 0, so its middle is 5 + 0.125 * 10 = 6.25 and
// not the linear 5.
TEST(HermiteSegment, WorkedExampleValues) {
    KeyRow line({{0.0f, 0.0f, kTypeHermite}, {10.0f, 10.0f, kTypeHermite}, {30.0f, 30.0f, kTypeHermite}});
    line.RecalcAll();
    EXPECT_EQ(line.ValueAt(1, 0.25f), 15.0f);  // frame 15
    EXPECT_EQ(line.ValueAt(1, 0.5f), 20.0f);   // frame 20
    EXPECT_EQ(line.ValueAt(0, 0.5f), 5.0f);

    KeyRow peak({{0.0f, 0.0f, kTypeHermite}, {10.0f, 10.0f, kTypeHermite}, {20.0f, 0.0f, kTypeHermite}});
    peak.RecalcAll();
    EXPECT_EQ(peak.ValueAt(0, 0.5f), 6.25f);
}

TEST(HermiteTangents, ZeroTriplesAndEqualSpansGiveCentralDifferences) {
    KeyRow row({{0.0f, 0.0f, kTypeHermite},
                {1.0f, 3.0f, kTypeHermite},
                {2.0f, 1.0f, kTypeHermite},
                {3.0f, 7.0f, kTypeHermite},
                {4.0f, 2.0f, kTypeHermite}});
    row.RecalcAll();
    // Both end keys and the last segment are left out: there a clamped neighbour makes one span
    // zero, the correction factor becomes 2 instead of 1 and the plain central difference no
    // longer holds. Key 1 gives (1 - 0) / 2 = 0.5 and (7 - 3) / 2 = 2.
    for (int i = 1; i + 2 < row.Count(); ++i) {
        EXPECT_EQ(row.Tangents(i)[0], (row.Key(i + 1).params.value - row.Key(i - 1).params.value) / 2.0f) << i;
        EXPECT_EQ(row.Tangents(i)[1], (row.Key(i + 2).params.value - row.Key(i).params.value) / 2.0f) << i;
    }
}

// Distinct tension, bias and continuity on every triple and unequal spans: every tangent and a
// few curve values against the formula, evaluated here independently.
TEST(HermiteTangents, FollowTensionBiasContinuityOverUnequalSpans) {
    KeyRow row({{0.0f, 1.0f, kTypeHermite},
                {3.0f, 4.5f, kTypeHermite},
                {4.0f, -2.0f, kTypeHermite},
                {9.5f, 0.75f, kTypeHermite},
                {12.0f, 6.0f, kTypeHermite}});
    const float components[5][3] = {
        {0.1f, -0.3f, 0.45f}, {-0.25f, 0.6f, -0.2f}, {0.4f, 0.15f, 0.7f}, {-0.6f, -0.5f, 0.3f}, {0.2f, 0.35f, -0.4f}};
    // Setting the left triples also sets the right triples of keys 0 to 3, since neighbours share
    // them. Only the last key's right triple is its own and has to be filled separately.
    for (int i = 0; i < row.Count(); ++i) {
        std::memcpy(row.Left(i).component, components[i], sizeof components[i]);
    }
    const float lastRight[3] = {0.3f, -0.1f, 0.25f};
    std::memcpy(row.Right(4).component, lastRight, sizeof lastRight);
    row.RecalcAll();

    auto tcb = [](const KeyParams& triple) {
        return Tcb{triple.component[0], triple.component[1], triple.component[2]};
    };
    const int n = row.Count();
    for (int i = 0; i < n; ++i) {
        double t[4];
        double v[4];
        for (int k = 0; k < 4; ++k) {
            // Clamping repeats the end keys: key 0 reads keys 0, 0, 1, 2 and key 4 reads keys 3,
            // 4, 4, 4.
            const int at = std::min(std::max(i - 1 + k, 0), n - 1);
            t[k] = row.Key(at).frame;
            v[k] = row.Key(at).params.value;
        }
        // The left triple shapes the tangent leaving the key; the right one, shared with the next
        // key, shapes the arrival there. For the last key the arriving tangent is 0 / 0, which
        // passes as any NaN.
        const std::array<float, 2> expected = TangentOracle(t, v, tcb(row.Left(i)), tcb(row.Right(i)));
        ExpectSameBits(row.Tangents(i)[0], expected[0], "tangent 0", i);
        ExpectSameBits(row.Tangents(i)[1], expected[1], "tangent 1", i);
    }
    for (int i = 0; i + 1 < n; ++i) {
        for (const float position : {0.0f, 0.1f, 0.37f, 0.5f, 0.8125f, 0.99f, 1.0f}) {
            // The oracle is fed the stored tangents, so a failure here points at the segment
            // formula and not at the tangents, which were checked above.
            const float expected = HermiteOracle(row.Key(i).params.value, row.Key(i + 1).params.value,
                                                 row.Tangents(i)[0], row.Tangents(i)[1], position);
            EXPECT_EQ(BitsOf(row.ValueAt(i, position)), BitsOf(expected)) << "segment " << i << " at " << position;
        }
        // Exact equality is right even for these uneven values: at the two ends the other three
        // weights are exactly zero.
        EXPECT_EQ(row.ValueAt(i, 0.0f), row.Key(i).params.value) << i;
        EXPECT_EQ(row.ValueAt(i, 1.0f), row.Key(i + 1).params.value) << i;
    }
}

// Each block sets tension 1 in one triple of key 1, which makes the factor 1 - tension zero. The
// left triple must clear only the leaving tangent and the right one only the arriving tangent.
TEST(HermiteTangents, TensionOneZeroesItsTangent) {
    const KeySpec keys[] = {{0.0f, 2.0f, kTypeHermite},
                            {4.0f, 9.0f, kTypeHermite},
                            {6.0f, 5.0f, kTypeHermite},
                            {10.0f, 1.0f, kTypeHermite}};
    {
        KeyRow row({keys[0], keys[1], keys[2], keys[3]});
        row.Left(1).component[0] = 1.0f;
        row.RecalcAll();
        EXPECT_EQ(row.Tangents(1)[0], 0.0f);
        EXPECT_NE(row.Tangents(1)[1], 0.0f);
    }
    {
        KeyRow row({keys[0], keys[1], keys[2], keys[3]});
        row.Right(1).component[0] = 1.0f;
        row.RecalcAll();
        EXPECT_NE(row.Tangents(1)[0], 0.0f);
        // The result here is 0 times negative differences, a negative zero, which EXPECT_EQ
        // accepts as equal to 0.0f and a comparison by bits would reject.
        EXPECT_EQ(row.Tangents(1)[1], 0.0f);
    }
}

// The arriving tangent counts only when the segment ends at a Hermite key.
TEST(HermiteSegment, EndsWithTangentZeroBeforeConstantOrLinearKey) {
    for (const uint8_t rightType : {kTypeConstant, kTypeLinear, kTypeHermite}) {
        KeyRow row({{0.0f, 1.0f, kTypeHermite}, {10.0f, 3.0f, rightType}});
        // The tangents are set by hand and RecalcAll is not called, as it would overwrite them.
        // What is tested is whether the segment reads the arriving one.
        row.Tangents(0)[0] = 1.5f;
        for (const float arriving : {0.0f, 8.0f, -40.0f}) {
            row.Tangents(0)[1] = arriving;
            // At position 0.3 the arriving weight is about 0.027 - 0.09 = -0.063, so a tangent of
            // 8 wrongly counted before a linear key would move the value by about -0.5.
            const float counted = rightType == kTypeHermite ? arriving : 0.0f;
            EXPECT_EQ(BitsOf(row.ValueAt(0, 0.3f)), BitsOf(HermiteOracle(1.0, 3.0, 1.5, counted, 0.3f)))
                << "right type " << int{rightType} << ", tangent " << arriving;
        }
    }
}

TEST(LinearSegment, RunsStraightBetweenTheValues) {
    KeyRow row({{0.0f, 2.0f, kTypeLinear}, {1.0f, 4.0f, kTypeLinear}});
    EXPECT_EQ(row.ValueAt(0, 0.5f), 3.0f);
    EXPECT_EQ(row.ValueAt(0, 0.0f), 2.0f);
    EXPECT_EQ(row.ValueAt(0, 0.25f), 2.5f);
    EXPECT_EQ(row.ValueAt(0, 1.0f), 4.0f);
}

// Even position 1 answers 2 and not the right key's 4, unlike the linear and Hermite segments,
// which reach the right value there.
TEST(ConstantSegment, HoldsTheKeyValue) {
    KeyRow row({{0.0f, 2.0f, kTypeConstant}, {1.0f, 4.0f, kTypeHermite}});
    for (const float position : {0.0f, 0.5f, 0.999f, 1.0f}) EXPECT_EQ(row.ValueAt(0, position), 2.0f) << position;
}

// Every class answers the last key's value for the last index and 0.0 outside the list, also
// where the key has no arrays that a segment could read.
TEST(SegmentEdge, LastIndexGivesItsValueOutsideGivesZero) {
    KeyRow row({{0.0f, 2.0f, kTypeHermite}, {1.0f, 4.0f, kTypeLinear}, {3.0f, 7.0f, kTypeConstant}});
    Tov_List empty;
    // Each interpolator is run on the same indices whatever the type of the key, so the linear and
    // Hermite ones also meet the constant last key, which has no arrays.
    Interpolation* interpolators[] = {&row.constant, &row.linear, &row.hermite};
    for (Interpolation* interpolation : interpolators) {
        SCOPED_TRACE(int{interpolation->GetType()});
        EXPECT_EQ(interpolation->CalculateValue(2, row.List(), 0.5f), 7.0f);
        EXPECT_EQ(interpolation->CalculateValue(3, row.List(), 0.5f), 0.0f);
        EXPECT_EQ(interpolation->CalculateValue(-1, row.List(), 0.5f), 0.0f);
        // Index 0 lies outside an empty list, so the result is 0.0 and no key may be read.
        EXPECT_EQ(interpolation->CalculateValue(0, &empty, 0.5f), 0.0f);
    }
}

// All four neighbours clamp to the one key, so both tangents are 0 times 0 / 0. The curve stays
// free of NaN because the only index is also the last, which answers its value before any tangent
// counts.
TEST(HermiteTangents, LoneKeyHoldsTwoNaNTangentsAndAnswersItsValue) {
    KeyRow row({{5.0f, 3.0f, kTypeHermite}});
    row.RecalcAll();
    EXPECT_TRUE(std::isnan(row.Tangents(0)[0]));
    EXPECT_TRUE(std::isnan(row.Tangents(0)[1]));
    EXPECT_EQ(row.ValueAt(0, 0.5f), 3.0f);
}

// Which NaN an operation passes on depends on operand order, which differs between inlined
// copies of the arithmetic: every NaN tangent is stored with one set of bits, whether it comes
// from a zero span or from a key's value of either sign, so that copies and reloads keep
// identical records.
TEST(HermiteTangents, EveryNaNTangentHasTheSameBits) {
    const float negativeNaN = -std::numeric_limits<float>::quiet_NaN();
    const KeyParams zero{{0.0f, 0.0f, 0.0f}};
    // The first case has only zero spans. The others put a NaN at entries 1 and 3: entry 1 takes
    // part in both tangents, and entry 3 gives the arriving one a second NaN operand.
    const segment_arithmetic::Neighbourhood cases[] = {
        {{5.0f, 5.0f, 5.0f, 5.0f}, {3.0f, 3.0f, 3.0f, 3.0f}},
        {{0.0f, 1.0f, 2.0f, 3.0f}, {0.0f, kNaN, 1.0f, kNaN}},
        {{0.0f, 1.0f, 2.0f, 3.0f}, {0.0f, negativeNaN, 1.0f, negativeNaN}},
    };
    for (const segment_arithmetic::Neighbourhood& around : cases) {
        float pair[2] = {0.0f, 0.0f};
        segment_arithmetic::Tangents(around, zero, zero, pair);
        // Compared with the exact pattern, a quiet NaN with its sign bit set, since ExpectSameBits
        // would let any NaN pass.
        EXPECT_EQ(BitsOf(pair[0]), 0xFFC00000u) << around.value[1];
        EXPECT_EQ(BitsOf(pair[1]), 0xFFC00000u) << around.value[1];
    }
}

TEST(HermiteTangents, IndexOutsideTheListAndOtherTypesComputeNothing) {
    KeyRow row({{0.0f, 1.0f, kTypeHermite}, {2.0f, 5.0f, kTypeHermite}});
    // Marker values that a computation could not leave behind: both tangents of key 0 would come
    // out as 4.
    row.Tangents(0)[0] = 11.0f;
    row.Tangents(0)[1] = 12.0f;
    row.Tangents(1)[0] = 13.0f;
    row.Tangents(1)[1] = 14.0f;
    // These are the index before the list, the first one past its two keys and one far outside.
    for (const int index : {-1, 2, 100}) row.hermite.RecalcTangents(index, row.List());
    for (const int index : {0, 1}) {
        row.constant.RecalcTangents(index, row.List());
        row.linear.RecalcTangents(index, row.List());
    }
    EXPECT_EQ(row.Tangents(0)[0], 11.0f);
    EXPECT_EQ(row.Tangents(0)[1], 12.0f);
    EXPECT_EQ(row.Tangents(1)[0], 13.0f);
    EXPECT_EQ(row.Tangents(1)[1], 14.0f);
}

// A key that lacks any of a Hermite key's arrays (which no envelope builds) is no Hermite key to
// either operation: its tangents are not computed and its segment holds its value.
TEST(HermiteSegment, AKeyWithoutItsArraysHoldsItsValueAndGetsNoTangents) {
    for (int missing = 0; missing < 3; ++missing) {
        SCOPED_TRACE("missing array " + std::to_string(missing));
        KeyRow row({{0.0f, 1.0f, kTypeHermite}, {10.0f, 5.0f, kTypeHermite}, {20.0f, 2.0f, kTypeHermite}});
        InterpolationParams& params = row.Key(0).params;
        // The pair's address is kept before the pointer may be cleared; Tangents(0) could no
        // longer reach the values afterwards.
        float* pair = params.pPrecalc;
        pair[0] = 11.0f;
        pair[1] = 12.0f;
        if (missing == 0) params.pPrecalc = nullptr;
        if (missing == 1) params.pKeyParamsLeft = nullptr;
        if (missing == 2) params.pKeyParamsRight = nullptr;
        row.hermite.RecalcTangents(0, row.List());
        EXPECT_EQ(pair[0], 11.0f);
        EXPECT_EQ(pair[1], 12.0f);
        // A segment computed from the marker tangents would give 3 + 0.125 * 11 - 0.125 * 12 =
        // 2.875, so 1 shows that the key's value was held.
        EXPECT_EQ(row.ValueAt(0, 0.5f), 1.0f);
    }
}

TEST(Interpolators, TypeCodesAndParameterCounts) {
    Interpolation constant;
    LinInterpolation linear;
    HerInterpolation hermite;
    EXPECT_EQ(constant.GetType(), 0);
    EXPECT_EQ(linear.GetType(), 1);
    EXPECT_EQ(hermite.GetType(), 2);
    EXPECT_EQ(constant.GetNParams(), 0);
    EXPECT_EQ(linear.GetNParams(), 0);
    EXPECT_EQ(hermite.GetNParams(), 2);

    // Copying carries the count over.
    HerInterpolation copied(hermite);
    EXPECT_EQ(copied.GetNParams(), 2);
    Interpolation assigned;
    // Assigns only the base part, and the plain Interpolation then reports 2. The count is
    // therefore a value carried by each object, not something its class fixes.
    static_cast<Interpolation&>(assigned) = hermite;
    EXPECT_EQ(assigned.GetNParams(), 2);
}

TEST(Interpolators, SetParamChangesNothing) {
    KeyRow row({{0.0f, 1.0f, kTypeHermite}, {2.0f, 5.0f, kTypeLinear}, {4.0f, 3.0f, kTypeConstant}});
    row.RecalcAll();
    // Records each key as bits, so that a change of sign on a zero shows too. One null check
    // covers the triples as well, because KeyRow sets all three pointers together or none.
    auto snapshot = [&row] {
        std::vector<uint32_t> bits;
        for (int i = 0; i < row.Count(); ++i) {
            const EnvelopeKey& key = row.Key(i);
            bits.push_back(BitsOf(key.frame));
            bits.push_back(BitsOf(key.params.value));
            if (key.params.pPrecalc != nullptr) {
                bits.push_back(BitsOf(key.params.pPrecalc[0]));
                bits.push_back(BitsOf(key.params.pPrecalc[1]));
                for (const float c : key.params.pKeyParamsLeft->component) bits.push_back(BitsOf(c));
                for (const float c : key.params.pKeyParamsRight->component) bits.push_back(BitsOf(c));
            }
        }
        return bits;
    };
    const std::vector<uint32_t> before = snapshot();
    Interpolation* interpolators[] = {&row.constant, &row.linear, &row.hermite};
    for (Interpolation* interpolation : interpolators) {
        // Both ranges reach beyond what is valid on each side: the largest parameter count is 2
        // and the list has indices 0 to 2.
        for (int param = -1; param <= 3; ++param) {
            for (int index = -1; index <= 3; ++index) interpolation->SetParam(param, index, row.List(), 0.75f);
        }
    }
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
