// The envelope's data blocks: their bytes, their order, loading them back, and every damaged
// or missing block a file can bring.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "checks/FloatBits.h"
#include "checks/KeyBuilders.h"
#include "checks/KeyListInvariants.h"
#include "envelope/Envelope.h"
#include "envelope/internal/EnvelopeInspector.h"
#include "host/StandaloneUniqueTimers.h"
#include "host/TovFileLoader.h"
#include "host/TovFileSaver.h"
#include "tests/support/EnvelopeAssertions.h"
#include "tests/support/FakeClock.h"
#include "tests/support/MockUniqueTimers.h"
#include "tests/support/TestEngine.h"

namespace {

using Bytes = std::vector<uint8_t>;
using ::testing::_;
using ::testing::InSequence;
using ::testing::Return;
using ::testing::StrEq;

// For loads of hand-made key blocks: the loader keeps frames as stored, repeated or falling, so
// KeyListHoldsRules must not demand ascending frames there.
constexpr KeyListCheckOptions kAnyFrameOrder{false};

// ASSERT_NE leaves only this helper, so after a null triple the calling test records a fatal
// failure but runs on. Components are compared exactly, without tolerance, because they are copied
// and never recomputed.
void ExpectTriple(const KeyParams* triple, float c0, float c1, float c2) {
    ASSERT_NE(triple, nullptr);
    EXPECT_EQ(triple->component[0], c0);
    EXPECT_EQ(triple->component[1], c1);
    EXPECT_EQ(triple->component[2], c2);
}

// Appends each float low byte first whatever the byte order of the host: 1.0f has the bits
// 0x3F800000 and becomes 00 00 80 3F. Expected bytes built here therefore agree with those the
// tests spell out by hand.
void PutFloats(Bytes& out, std::initializer_list<float> values) {
    for (const float value : values) {
        const uint32_t bits = BitsOf(value);
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(bits >> shift));
    }
}

Bytes Floats(std::initializer_list<float> values) {
    Bytes out;
    PutFloats(out, values);
    return out;
}

TovFileBlock Block(const std::string& tag, Bytes data) {
    // Read before the move below, since a moved-from vector no longer has a size to rely on.
    const uint64_t size = data.size();
    return TovFileBlock{tag, size, std::move(data)};
}

// With withZero the text gets the closing zero byte that a saved name carries; without it the
// block ends at the last letter, a form the loader must accept too.
Bytes TextBytes(const std::string& text, bool withZero) {
    Bytes bytes(text.begin(), text.end());
    if (withZero) bytes.push_back(0);
    return bytes;
}

// Saving is not a read-only step: for a channel with keys it also sets floatValue to the curve's
// value at the current time. Tests that compare floatValue after a round trip count on this.
std::vector<TovFileBlock> Save(Kel_EnvelopeChannel& envelope) {
    TovFileSaver saver;
    EXPECT_TRUE(envelope.SaveChannel(saver));
    EXPECT_TRUE(saver.IsComplete());
    return saver.GetBlocks();
}

std::vector<std::string> Tags(const std::vector<TovFileBlock>& blocks) {
    std::vector<std::string> tags;
    for (const TovFileBlock& block : blocks) tags.push_back(block.tag);
    return tags;
}

// Returns the data of the first block with this tag, as a reference into blocks, which must
// outlive its use. A missing tag is reported as a failure and answered with an empty static
// vector, so the reference stays valid and the test can go on.
const Bytes& Data(const std::vector<TovFileBlock>& blocks, const std::string& tag) {
    for (const TovFileBlock& block : blocks) {
        if (block.tag == tag) return block.data;
    }
    static const Bytes none;
    ADD_FAILURE() << "no block " << tag;
    return none;
}

// The blocks are taken by value and moved into the loader, so a test can load the same list
// several times or into several envelopes.
bool Load(Kel_EnvelopeChannel& envelope, std::vector<TovFileBlock> blocks) {
    TovFileLoader loader(std::move(blocks));
    return envelope.LoadChannel(loader, nullptr);
}

// Members are destroyed in reverse order, so the envelope goes before the engine and the clock it
// may use. The clock stands at 1000 until a test sets it, which makes time stamps predictable.
class EnvelopeBlocks : public ::testing::Test {
protected:
    FakeClock clock{1000};
    TestEngine engine;  // no timer service: no "NAME" block is written
    Kel_EnvelopeChannel envelope;
};

// A lone Hermite key is also the last key, so of its two triples only the left one is written.
// That gives 4 + 4 + 1 = 9 key bytes and 3 * 4 = 12 triple bytes.
TEST_F(EnvelopeBlocks, OneHermiteKeyGivesNineAndTwelveBytes) {
    InsertKeys(envelope, {{1.0f, 2.0f, 2}});
    SetTriple(KeyRecord(envelope, 0).params.pKeyParamsLeft, 0.5f, 0.0f, 0.0f);
    SetTriple(KeyRecord(envelope, 0).params.pKeyParamsRight, 9.0f, 9.0f, 9.0f);  // not stored

    const std::vector<TovFileBlock> blocks = Save(envelope);

    EXPECT_EQ(Tags(blocks), (std::vector<std::string>{"CHNM", "ENV1", "TCBS", "TCCF"}));
    // Frame 1.0f, value 2.0f, then the type code 2 in one byte.
    EXPECT_EQ(Data(blocks, "ENV1"), (Bytes{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x02}));
    EXPECT_EQ(Data(blocks, "TCBS"), (Bytes{0x00, 0x00, 0x00, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Data(blocks, "TCCF"), Floats({2.0f}));  // the lone key's value at time 0
    for (const TovFileBlock& block : blocks) EXPECT_EQ(block.size, block.data.size());
}

// The key block is not a row of 9-byte records: both frames come first (0 and 10), then both
// values (1 and -1), then both type codes. With two keys this shows, where a single key would look
// the same either way.
TEST_F(EnvelopeBlocks, ALinearAndAHermiteKeyGiveEighteenBytes) {
    InsertKeys(envelope, {{0.0f, 1.0f, 1}, {10.0f, -1.0f, 2}});
    SetTriple(KeyRecord(envelope, 1).params.pKeyParamsLeft, 0.25f, 0.5f, 0.75f);

    const std::vector<TovFileBlock> blocks = Save(envelope);

    EXPECT_EQ(Data(blocks, "ENV1"), (Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0x80, 0x3F, 0x00,
                                           0x00, 0x80, 0xBF, 0x01, 0x02}));
    EXPECT_EQ(Data(blocks, "TCBS"), Floats({0.25f, 0.5f, 0.75f}));
}

// Components of m triples are stored as m components 0, then m components 1, then m components 2.
TEST_F(EnvelopeBlocks, TriplesAreStoredOncePerOwnerInKeyOrder) {
    struct Case {
        const char* name;
        std::vector<KeySpec> keys;
        Bytes tcbs;
    };
    // A Hermite key's right triple is stored only if another key follows. In the first two cases
    // the last key's right triple is numbered 10, 11, 12, and none of these may appear in the
    // expected bytes.
    const Case cases[] = {
        // key 0 left (1,2,3), key 0 right (4,5,6), key 2 left (7,8,9)
        {"Hermite, linear, Hermite", {{0, 0, 2}, {10, 1, 1}, {20, 2, 2}}, Floats({1, 4, 7, 2, 5, 8, 3, 6, 9})},
        // each key's left triple; the shared ones once
        {"three Hermite", {{0, 0, 2}, {10, 1, 2}, {20, 2, 2}}, Floats({1, 4, 7, 2, 5, 8, 3, 6, 9})},
        {"Hermite before linear", {{0, 0, 2}, {10, 1, 1}}, Floats({1, 4, 2, 5, 3, 6})},
        {"constant and linear only", {{0, 0, 0}, {10, 1, 1}}, Bytes{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kel_EnvelopeChannel saved;
        InsertKeys(saved, c.keys);
        // Numbers the distinct triples in key order, left before right: 1,2,3 then 4,5,6 ...
        float next = 1.0f;
        std::vector<const KeyParams*> seen;
        for (int i = 0; i < saved.GetKeyCount(); ++i) {
            if (saved.GetKeyType(i) != kTypeHermite) continue;
            for (KeyParams* triple :
                 {KeyRecord(saved, i).params.pKeyParamsLeft, KeyRecord(saved, i).params.pKeyParamsRight}) {
                // Neighbouring Hermite keys point to one triple, the right of the first and the
                // left of the second. Comparing addresses finds it; a second visit would otherwise
                // renumber 4, 5, 6 as 7, 8, 9.
                if (std::find(seen.begin(), seen.end(), triple) != seen.end()) continue;
                seen.push_back(triple);
                SetTriple(triple, next, next + 1.0f, next + 2.0f);
                next += 3.0f;
            }
        }
        const std::vector<TovFileBlock> blocks = Save(saved);
        // The triple block is written even when it is empty, as in the last case. Loading depends
        // on it: with keys but no "TCBS" block, LoadChannel returns false.
        EXPECT_EQ(Tags(blocks), (std::vector<std::string>{"CHNM", "ENV1", "TCBS", "TCCF"}));
        EXPECT_EQ(Data(blocks, "TCBS"), c.tcbs);
        for (const TovFileBlock& block : blocks) EXPECT_EQ(block.size, block.data.size());
    }
}

TEST_F(EnvelopeBlocks, AHermiteKeyBeforeALinearKeyGetsBothTriplesBack) {
    InsertKeys(envelope, {{0, 3, 2}, {10, 1, 1}});
    SetTriple(KeyRecord(envelope, 0).params.pKeyParamsLeft, 1, 2, 3);
    SetTriple(KeyRecord(envelope, 0).params.pKeyParamsRight, 4, 5, 6);
    // The load computes tangents from the stored triples, so those of the original are brought up
    // to date before SameKeys compares the two.
    for (int i = 0; i < 2; ++i) envelope.UpdateTangents(i);
    const std::vector<TovFileBlock> blocks = Save(envelope);
    // Two triples, (1,2,3) and (4,5,6), stored by component: 1 4, then 2 5, then 3 6. A loader
    // that read them triple by triple would give key 0 the left triple (1,4,2).
    ASSERT_EQ(Data(blocks, "TCBS"), Floats({1, 4, 2, 5, 3, 6}));

    Kel_EnvelopeChannel loaded;
    EXPECT_TRUE(Load(loaded, blocks));
    EXPECT_TRUE(KeyListHoldsRules(loaded));
    ExpectTriple(KeyRecord(loaded, 0).params.pKeyParamsLeft, 1, 2, 3);
    ExpectTriple(KeyRecord(loaded, 0).params.pKeyParamsRight, 4, 5, 6);
    EXPECT_TRUE(SameKeys(loaded, envelope));
}

TEST_F(EnvelopeBlocks, AnEnvelopeWithoutKeysWritesOnlyTheBaseChannelsBlock) {
    StandaloneUniqueTimers timers;
    TestEngine timed(&timers);
    Kel_EnvelopeChannel empty;
    // The named timer and the non-zero float would both be worth saving, so the lone "CHNM" block
    // shows that the missing keys alone suppress the float and name blocks.
    empty.SetTimerID(timers.CreateTimer("Clock"));
    empty.floatValue = 3.0f;
    EXPECT_EQ(Tags(Save(empty)), std::vector<std::string>{"CHNM"});
}

TEST_F(EnvelopeBlocks, NameFollowsTheFloatWhenTheTimerHasAName) {
    StandaloneUniqueTimers timers;
    TestEngine timed(&timers);
    const int id = timers.CreateTimer("Clock");
    timers.SetTimerValue(id, 5.0f);

    Kel_EnvelopeChannel named;
    InsertKeys(named, {{0, 0, 0}, {10, 4, 1}});
    named.SetTimerID(id);
    const std::vector<TovFileBlock> blocks = Save(named);
    EXPECT_EQ(Tags(blocks), (std::vector<std::string>{"CHNM", "ENV1", "TCBS", "TCCF", "NAME"}));
    // Neither key is Hermite, so the block is there but holds nothing.
    EXPECT_TRUE(Data(blocks, "TCBS").empty());
    EXPECT_EQ(Data(blocks, "TCCF"), Floats({0.0f}));  // constant segment from frame 0 at time 5
    EXPECT_EQ(Data(blocks, "NAME"), TextBytes("Clock", true));

    // Timer 0 has no name: no "NAME".
    Kel_EnvelopeChannel unnamed;
    InsertKeys(unnamed, {{0, 0, 0}});
    EXPECT_EQ(Tags(Save(unnamed)), (std::vector<std::string>{"CHNM", "ENV1", "TCBS", "TCCF"}));
}

// At time 5 the line from 2 at frame 0 to 4 at frame 10 gives 2 + 2 * 5 / 10 = 3. The stale 99
// must appear neither in the block nor in the channel afterwards.
TEST_F(EnvelopeBlocks, TheSavedFloatIsTheCurveAtTheCurrentTime) {
    StandaloneUniqueTimers timers;
    TestEngine timed(&timers);
    const int id = timers.CreateTimer("Clock");
    timers.SetTimerValue(id, 5.0f);
    Kel_EnvelopeChannel linear;
    InsertKeys(linear, {{0, 2, 1}, {10, 4, 1}});
    linear.SetTimerID(id);
    linear.floatValue = 99.0f;
    EXPECT_EQ(Data(Save(linear), "TCCF"), Floats({3.0f}));
    EXPECT_EQ(linear.floatValue, 3.0f);
}

// Random curves of every type mix, with random components in every triple.
void FillRandomCurve(Kel_EnvelopeChannel& curve, int count, uint32_t seed) {
    // A fixed seed gives the same curve on each run, so a failure can be repeated.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-100.0f, 100.0f);
    std::uniform_real_distribution<float> component(-1.0f, 1.0f);
    std::uniform_int_distribution<int> type(0, 2);
    float frame = value(random);
    for (int i = 0; i < count; ++i) {
        // The type is set before AddKey because the new key takes the insert type in force at that
        // moment.
        curve.SetInsertType(static_cast<uint8_t>(type(random)));
        curve.SetKeyValue(curve.AddKey(frame), value(random));
        // The step lies between 0.25 and 0.25 + 99 * 0.5 = 49.75, so frames rise strictly: no two
        // keys fall on one frame, and each new key goes at the end.
        frame += 0.25f + static_cast<float>(random() % 100) * 0.5f;
    }
    // Triples are filled in a second pass, once every key has its neighbours and it is settled
    // which triples are shared. A shared triple is written twice and keeps the second set of
    // numbers.
    for (int i = 0; i < count; ++i) {
        if (curve.GetKeyType(i) != kTypeHermite) continue;
        for (KeyParams* triple :
             {KeyRecord(curve, i).params.pKeyParamsLeft, KeyRecord(curve, i).params.pKeyParamsRight}) {
            SetTriple(triple, component(random), component(random), component(random));
        }
    }
    // The components were written straight into the records, so the tangents have to be computed
    // from them before the curve is saved or compared.
    UpdateAllTangents(curve);
}

TEST_F(EnvelopeBlocks, CurvesLoadBackAsTheyWereSaved) {
    // 25 and 26 keys lie on either side of the change from scanning to bisection in the key
    // search, which the saved float depends on. One key covers a curve without segments.
    for (const int count : {1, 2, 25, 26, 10000}) {
        SCOPED_TRACE("keys " + std::to_string(count));
        Kel_EnvelopeChannel original;
        FillRandomCurve(original, count, static_cast<uint32_t>(count));
        const std::vector<TovFileBlock> blocks = Save(original);
        ASSERT_EQ(Data(blocks, "ENV1").size(), 9u * static_cast<size_t>(count));

        Kel_EnvelopeChannel loaded;
        // The old keys and the float of -1 make leftovers visible: a load that appended keys or
        // left the float alone would fail the comparisons below.
        FillRandomCurve(loaded, 5, 99);  // replaced by the load
        loaded.floatValue = -1.0f;
        EXPECT_TRUE(Load(loaded, blocks));
        EXPECT_TRUE(KeyListHoldsRules(loaded));
        // The last key's right triple is not stored, yet a loaded Hermite key still has one, so
        // the counts must agree.
        EXPECT_EQ(CountArrays(loaded).triples, CountArrays(original).triples);
        // The original's last right triple may hold random numbers while the loaded one holds
        // zeros, so the comparison is told to expect zeros there.
        EXPECT_TRUE(SameKeys(loaded, original, {KeyComparison::LastRight::Zero}));
        // Save has already set the original's float from its curve, so this compares the written
        // value with the one read back, bit for bit.
        EXPECT_EQ(BitsOf(loaded.floatValue), BitsOf(original.floatValue));
    }
}

// Three triples are in play after key 0's left: the one shared by both keys, set through key 1's
// left and read back as key 0's right, and key 1's own right, whose ones are lost because no key
// follows.
TEST_F(EnvelopeBlocks, TheRightTripleOfAHermiteLastKeyComesBackAsZeros) {
    InsertKeys(envelope, {{0, 0, 2}, {10, 5, 2}});
    SetTriple(KeyRecord(envelope, 0).params.pKeyParamsLeft, 0.5f, 0.25f, 0.125f);
    SetTriple(KeyRecord(envelope, 1).params.pKeyParamsLeft, 0.75f, 0.5f, 0.25f);
    SetTriple(KeyRecord(envelope, 1).params.pKeyParamsRight, 1.0f, 1.0f, 1.0f);
    Kel_EnvelopeChannel loaded;
    ASSERT_TRUE(Load(loaded, Save(envelope)));
    EXPECT_TRUE(KeyListHoldsRules(loaded));
    ExpectTriple(KeyRecord(loaded, 0).params.pKeyParamsLeft, 0.5f, 0.25f, 0.125f);
    ExpectTriple(KeyRecord(loaded, 0).params.pKeyParamsRight, 0.75f, 0.5f, 0.25f);
    ExpectTriple(KeyRecord(loaded, 1).params.pKeyParamsRight, 0.0f, 0.0f, 0.0f);
}

// Retyping the second of two Hermite keys leaves their shared triple with the first as its own
// right triple; it is stored, and a later retype to Hermite takes it back.
TEST_F(EnvelopeBlocks, AFormerSharedTripleSurvivesTheRoundTrip) {
    InsertKeys(envelope, {{0, 0, 2}, {10, 5, 2}});
    SetTriple(KeyRecord(envelope, 0).params.pKeyParamsLeft, 0.5f, 0.25f, 0.125f);
    SetTriple(KeyRecord(envelope, 1).params.pKeyParamsLeft, 0.75f, 0.5f, 0.25f);
    // Key 1 no longer uses the triple (0.75, 0.5, 0.25), but key 0 still holds it as its right
    // one. As a key follows key 0, that triple is written.
    envelope.SetKeyType(1, kTypeLinear);
    Kel_EnvelopeChannel loaded;
    ASSERT_TRUE(Load(loaded, Save(envelope)));
    EXPECT_TRUE(KeyListHoldsRules(loaded));
    ExpectTriple(KeyRecord(loaded, 0).params.pKeyParamsLeft, 0.5f, 0.25f, 0.125f);
    ExpectTriple(KeyRecord(loaded, 0).params.pKeyParamsRight, 0.75f, 0.5f, 0.25f);
    loaded.SetKeyType(1, kTypeHermite);
    // Parameters 0 and 2 read the first and third component of the left triple, here the one taken
    // back from key 0 and not a fresh one of zeros.
    EXPECT_EQ(loaded.GetKeyParameter(1, 0), 0.75f);
    EXPECT_EQ(loaded.GetKeyParameter(1, 2), 0.25f);
}

// Hand-made blocks: "ENV1" frames, values, then type codes.
Bytes KeyBlock(std::initializer_list<float> frames, std::initializer_list<float> values, Bytes types) {
    // The three lists must have the same length. The block carries no count: the loader takes size
    // / 9 as the number of keys and finds the values and types from it, so unequal lists would
    // shift them.
    Bytes block = Floats(frames);
    PutFloats(block, values);
    block.insert(block.end(), types.begin(), types.end());
    return block;
}

TEST_F(EnvelopeBlocks, MalformedKeyBlocksLoadWhatTheyHold) {
    InsertKeys(envelope, {{0, 0, 2}, {5, 1, 2}, {7, 2, 1}});  // replaced by every load

    // 20 bytes: two keys from the first 18, the last two bytes ignored.
    Bytes twenty = KeyBlock({1.0f, 3.0f}, {10.0f, 30.0f}, {1, 0});
    twenty.push_back(2);
    twenty.push_back(2);
    // 20 / 9 gives two whole keys. The empty triple block is needed for the load to succeed, even
    // though neither key is Hermite.
    EXPECT_TRUE(Load(envelope, {Block("ENV1", twenty), Block("TCBS", {})}));
    EXPECT_TRUE(KeyListHoldsRules(envelope, kAnyFrameOrder));
    ASSERT_EQ(envelope.GetKeyCount(), 2);
    EXPECT_EQ(envelope.GetKeyFrame(1), 3.0f);
    EXPECT_EQ(envelope.GetKeyValue(1), 30.0f);
    EXPECT_EQ(envelope.GetKeyType(0), 1);
    EXPECT_EQ(envelope.GetKeyType(1), 0);

    // Type code 7 names no interpolator: the key stays constant and takes no stored triple.
    EXPECT_TRUE(Load(envelope, {Block("ENV1", KeyBlock({1.0f, 2.0f}, {0.0f, 0.0f}, {7, 2})),
                                Block("TCBS", Floats({0.5f, 0.25f, 0.125f}))}));
    EXPECT_TRUE(KeyListHoldsRules(envelope, kAnyFrameOrder));
    EXPECT_EQ(envelope.GetKeyType(0), 0);
    EXPECT_EQ(envelope.GetKeyType(1), 2);
    EXPECT_EQ(envelope.GetKeyParameter(1, 0), 0.5f);
    // Key 1 has no Hermite neighbour and so shares nothing: its left and right triples make two.
    // The right one is not in the block.
    EXPECT_EQ(CountArrays(envelope).triples, 2);

    // Frames are taken as stored, repeated or out of order.
    EXPECT_TRUE(Load(envelope, {Block("ENV1", KeyBlock({4.0f, 4.0f, 1.0f}, {1.0f, 2.0f, 3.0f}, {2, 2, 2})),
                                Block("TCBS", Floats({1, 2, 3, 4, 5, 6, 7, 8, 9}))}));
    ASSERT_EQ(envelope.GetKeyCount(), 3);
    EXPECT_EQ(envelope.GetKeyFrame(1), 4.0f);
    EXPECT_EQ(envelope.GetKeyFrame(2), 1.0f);
    // Three Hermite keys in a row have three left triples, two of them shared with the key before,
    // plus the last key's right one: four.
    EXPECT_EQ(CountArrays(envelope).triples, 4);
    EXPECT_EQ(KeyRecord(envelope, 0).params.pKeyParamsRight, KeyRecord(envelope, 1).params.pKeyParamsLeft);
    EXPECT_EQ(KeyRecord(envelope, 1).params.pKeyParamsRight, KeyRecord(envelope, 2).params.pKeyParamsLeft);
    // The nine floats are three first components (1, 2, 3), three second (4, 5, 6) and three third
    // (7, 8, 9), so key 2 gets 3, 6, 9 and not 7, 8, 9.
    EXPECT_EQ(envelope.GetKeyParameter(2, 0), 3.0f);
    EXPECT_EQ(envelope.GetKeyParameter(2, 2), 9.0f);

    // 8 bytes: no key at all; the keys before are gone.
    EXPECT_TRUE(Load(envelope, {Block("ENV1", Bytes(8, 0x3F)), Block("TCBS", Floats({1, 2, 3}))}));
    // 8 / 9 gives no whole key. The load still succeeds and still replaces the old keys, so the
    // envelope ends up empty.
    EXPECT_EQ(envelope.GetKeyCount(), 0);
    EXPECT_TRUE(KeyListHoldsRules(envelope));
    // None of the damaged blocks above may make the engine report a message.
    EXPECT_TRUE(engine.messages.empty());
}

// An envelope builds its loaded keys directly; a channel derived from it types them through
// the virtual ChangeInterpolation. Both give the same keys, arrays, sharing, tangents, answer
// and stamp, whatever the blocks hold.
TEST_F(EnvelopeBlocks, ADerivedChannelLoadsTheSameKeys) {
    class Derived : public Kel_EnvelopeChannel {};
    const Bytes triples = Floats({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // In turn: mixed types needing six stored triples where the block brings four; type codes
    // without an interpolator; repeated and falling frames with one triple for three keys; no
    // triple block at all, where both loads must fail alike; and an empty triple block.
    const std::vector<std::vector<TovFileBlock>> cases = {
        {Block("ENV1", KeyBlock({0, 1, 2, 3, 4, 5}, {1, 0, 2, 5, 4, 3}, {2, 2, 1, 2, 0, 2})), Block("TCBS", triples)},
        {Block("ENV1", KeyBlock({0, 1, 2, 3}, {1, 2, 3, 4}, {7, 2, 255, 2})), Block("TCBS", triples)},
        {Block("ENV1", KeyBlock({4, 4, 1}, {1, 2, 3}, {2, 2, 2})), Block("TCBS", Floats({1, 2, 3}))},
        {Block("ENV1", KeyBlock({0, 10}, {1, 2}, {2, 2}))},
        {Block("ENV1", KeyBlock({0, 10, 20}, {1, 2, 3}, {2, 1, 2})), Block("TCBS", {})},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        Kel_EnvelopeChannel plain;
        Derived derived;
        for (Kel_EnvelopeChannel* e :
             {static_cast<Kel_EnvelopeChannel*>(&plain), static_cast<Kel_EnvelopeChannel*>(&derived)}) {
            InsertKeys(*e, {{0, 0, 2}, {5, 1, 2}, {7, 2, 1}});  // replaced by the load
        }
        // The clock stands still during both loads, so their stamps can be compared for equality.
        clock.Set(static_cast<uint32_t>(4000 + c));
        const bool loadedPlain = Load(plain, cases[c]);
        EXPECT_EQ(Load(derived, cases[c]), loadedPlain);
        const KeyListCheckOptions anyOrder{false, false};
        EXPECT_TRUE(KeyListHoldsRules(plain, anyOrder));
        EXPECT_TRUE(KeyListHoldsRules(derived, anyOrder));
        EXPECT_TRUE(SameKeys(derived, plain));
        EXPECT_EQ(derived.GetTimeStamp(), plain.GetTimeStamp());
    }
}

// The keys are already in place when the missing triple block is noticed. The load then stops with
// false, so the float and name blocks behind it must leave the value 7, timer 4 and the acquired
// state as they were.
TEST_F(EnvelopeBlocks, WithoutTripleBlockTheLoadFailsWithZeroTriplesAndReadsNoFurther) {
    MockUniqueTimers timers;
    TestEngine timed(&timers);
    EXPECT_CALL(timers, GetTimerName(4)).WillRepeatedly(Return("Old"));
    EXPECT_CALL(timers, AcquireTimer(_)).Times(0);
    EXPECT_CALL(timers, ReleaseTimer(_)).Times(0);
    Kel_EnvelopeChannel loaded;
    loaded.SetTimerID(4);
    loaded.floatValue = 7.0f;

    clock.Set(1234);
    EXPECT_FALSE(Load(loaded, {Block("ENV1", KeyBlock({0.0f, 10.0f}, {1.0f, 2.0f}, {2, 2})),
                               Block("TCCF", Floats({2.5f})), Block("NAME", TextBytes("New", true))}));
    ASSERT_EQ(loaded.GetKeyCount(), 2);
    EXPECT_TRUE(KeyListHoldsRules(loaded, kAnyFrameOrder));
    for (int i = 0; i < 2; ++i) {
        ExpectTriple(KeyRecord(loaded, i).params.pKeyParamsLeft, 0, 0, 0);
        ExpectTriple(KeyRecord(loaded, i).params.pKeyParamsRight, 0, 0, 0);
    }
    EXPECT_EQ(loaded.GetKeyPrecalc(0, 0), 1.0f);  // tangents from the zero triples
    EXPECT_EQ(loaded.floatValue, 7.0f);
    EXPECT_EQ(loaded.GetTimerID(), 4);
    EXPECT_FALSE(EnvelopeInspector(loaded).TimerAcquired());
    // A failed load has still changed the keys, so it is stamped as well.
    EXPECT_EQ(loaded.GetTimeStamp(), 1234u);
}

TEST_F(EnvelopeBlocks, WithoutKeyBlockOnlyTheStampChanges) {
    InsertKeys(envelope, {{0, 1, 2}, {10, 2, 2}});
    envelope.floatValue = 7.0f;
    envelope.SetTimeStamp(1);
    clock.Set(2222);
    // Without "ENV1" the load counts as a success, but the blocks that belong to the keys are not
    // applied: the parameter stays 0 rather than 1, and the float stays 7 rather than 2.5.
    EXPECT_TRUE(Load(envelope, {Block("TCBS", Floats({1, 2, 3})), Block("TCCF", Floats({2.5f}))}));
    EXPECT_EQ(envelope.GetKeyCount(), 2);
    EXPECT_EQ(envelope.GetKeyParameter(0, 0), 0.0f);
    EXPECT_EQ(envelope.floatValue, 7.0f);
    EXPECT_EQ(envelope.GetTimeStamp(), 2222u);
}

// Three Hermite keys take three triples; a block of one triple and five stray bytes fills the
// first and leaves the others zero.
TEST_F(EnvelopeBlocks, AShortTripleBlockIsNeverReadPast) {
    Bytes tcbs = Floats({0.5f, 0.25f, 0.125f});
    // 12 + 5 = 17 bytes hold one whole triple. The stray bytes begin with 1.0f, so a loader that
    // used the incomplete rest would leave a 1 where zeros are expected.
    tcbs.insert(tcbs.end(), {0x00, 0x00, 0x80, 0x3F, 0x01});
    // The block is copied into a buffer of exactly its size, so an over-read shows in the
    // sanitizer build.
    EXPECT_TRUE(Load(envelope, {Block("ENV1", KeyBlock({0, 10, 20}, {0, 10, 0}, {2, 2, 2})), Block("TCBS", tcbs)}));
    EXPECT_TRUE(KeyListHoldsRules(envelope));
    ExpectTriple(KeyRecord(envelope, 0).params.pKeyParamsLeft, 0.5f, 0.25f, 0.125f);
    ExpectTriple(KeyRecord(envelope, 1).params.pKeyParamsLeft, 0, 0, 0);
    ExpectTriple(KeyRecord(envelope, 2).params.pKeyParamsLeft, 0, 0, 0);
    ExpectTriple(KeyRecord(envelope, 2).params.pKeyParamsRight, 0, 0, 0);

    // The tangents are those of the keys as they were filled.
    Kel_EnvelopeChannel direct;
    // The same curve built by hand: new Hermite keys start with zero triples, so only the first
    // left triple needs setting before the tangents are computed.
    InsertKeys(direct, {{0, 0, 2}, {10, 10, 2}, {20, 0, 2}});
    SetTriple(KeyRecord(direct, 0).params.pKeyParamsLeft, 0.5f, 0.25f, 0.125f);
    for (int i = 0; i < 3; ++i) direct.UpdateTangents(i);
    EXPECT_TRUE(SameKeys(envelope, direct));
}

TEST_F(EnvelopeBlocks, OnlyAFourByteFloatBlockSetsTheFloat) {
    const Bytes keys = KeyBlock({0}, {1}, {0});
    struct Case {
        Bytes tccf;
        float expected;
    };
    // 00 00 20 40 is 2.5f. Three, five, eight or no bytes are ignored as a whole, even where the
    // first four would form a float, and the load still succeeds.
    const Case cases[] = {
        {Bytes{0x00, 0x00, 0x20, 0x40}, 2.5f},
        {Bytes{0x00, 0x00, 0x20}, 7.0f},
        {Bytes{0x00, 0x00, 0x20, 0x40, 0x00}, 7.0f},
        {Bytes(8, 0x40), 7.0f},
        {Bytes{}, 7.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.tccf.size()));
        // Set again for each case, because the first case leaves 2.5 in the shared envelope.
        envelope.floatValue = 7.0f;
        EXPECT_TRUE(Load(envelope, {Block("ENV1", keys), Block("TCBS", {}), Block("TCCF", c.tccf)}));
        EXPECT_EQ(envelope.floatValue, c.expected);
    }
}

class NameBlock : public ::testing::Test {
protected:
    // One linear key and an empty triple block are the least that lets a load reach the name
    // block. The float block is left out, as the load does not need it.
    std::vector<TovFileBlock> File(const Bytes& name) {
        return {Block("ENV1", KeyBlock({0}, {1}, {1})), Block("TCBS", {}), Block("NAME", name)};
    }

    // The engine takes the address of the timers, so they are declared before it. The envelope is
    // destroyed first and the mock afterwards, so the mock's expectations also cover calls made
    // while the envelope is destroyed.
    FakeClock clock{1000};
    MockUniqueTimers timers;
    TestEngine engine{&timers};
    Kel_EnvelopeChannel envelope;
};

TEST_F(NameBlock, ANameWithoutItsZeroByteIsTheWholeBlock) {
    // Timer 0 was not acquired, so there is nothing to give back before "Clock" is acquired.
    EXPECT_CALL(timers, ReleaseTimer(_)).Times(0);
    EXPECT_CALL(timers, AcquireTimer(StrEq("Clock"))).WillOnce(Return(6));
    EXPECT_TRUE(Load(envelope, File(TextBytes("Clock", false))));
    EXPECT_EQ(envelope.GetTimerID(), 6);
    EXPECT_TRUE(EnvelopeInspector(envelope).TimerAcquired());
}

// The block holds the four bytes A, b, 0, c. The name asked for is "Ab", and what follows the zero
// is dropped.
TEST_F(NameBlock, ANameEndsAtItsFirstZeroByte) {
    EXPECT_CALL(timers, AcquireTimer(StrEq("Ab"))).WillOnce(Return(2));
    Bytes name = TextBytes("Ab", true);
    name.push_back('c');
    EXPECT_TRUE(Load(envelope, File(name)));
    EXPECT_EQ(envelope.GetTimerID(), 2);
}

// An empty block is not taken as an empty name: the service is not called and the channel keeps
// the timer it had, here 0.
TEST_F(NameBlock, AnEmptyNameBlockKeepsTheBinding) {
    EXPECT_CALL(timers, AcquireTimer(_)).Times(0);
    EXPECT_CALL(timers, ReleaseTimer(_)).Times(0);
    EXPECT_TRUE(Load(envelope, File({})));
    EXPECT_EQ(envelope.GetTimerID(), 0);
    EXPECT_FALSE(EnvelopeInspector(envelope).TimerAcquired());
}

TEST_F(NameBlock, AnAcquiredTimerIsGivenBackOnceBeforeTheNewOneIsAcquired) {
    {
        // Expectations set while this object lives must be met in this order, so giving timer 3
        // back after acquiring "Second" would fail the test. The loads may run outside the braces,
        // as the order belongs to the expectations.
        InSequence order;
        EXPECT_CALL(timers, AcquireTimer(StrEq("First"))).WillOnce(Return(3));
        EXPECT_CALL(timers, ReleaseTimer(3)).Times(1);
        EXPECT_CALL(timers, AcquireTimer(StrEq("Second"))).WillOnce(Return(8));
    }
    EXPECT_TRUE(Load(envelope, File(TextBytes("First", true))));
    EXPECT_TRUE(Load(envelope, File(TextBytes("Second", true))));
    EXPECT_EQ(envelope.GetTimerID(), 8);
    EXPECT_TRUE(EnvelopeInspector(envelope).TimerAcquired());
    EXPECT_TRUE(KeyListHoldsRules(envelope));
}

// Only a timer the channel acquired itself is given back. Timer 5 came from SetTimerID, so the
// load replaces it with 9 without a release.
TEST_F(NameBlock, ASelectedTimerIsNotGivenBack) {
    EXPECT_CALL(timers, GetTimerName(5)).WillOnce(Return("Selected"));
    EXPECT_CALL(timers, ReleaseTimer(_)).Times(0);
    EXPECT_CALL(timers, AcquireTimer(StrEq("Loaded"))).WillOnce(Return(9));
    envelope.SetTimerID(5);
    ASSERT_EQ(envelope.GetTimerID(), 5);
    EXPECT_TRUE(Load(envelope, File(TextBytes("Loaded", true))));
    EXPECT_EQ(envelope.GetTimerID(), 9);
}

// The fixture's engine has no timer service. The name is skipped without failing the load, and the
// keys and triples before it are kept: parameter 1 of the only key is the 2 from its stored
// triple.
TEST_F(EnvelopeBlocks, WithoutATimerServiceANameBlockIsNotActedUpon) {
    EXPECT_TRUE(Load(envelope, {Block("ENV1", KeyBlock({0}, {1}, {2})), Block("TCBS", Floats({1, 2, 3})),
                                Block("NAME", TextBytes("Clock", true))}));
    EXPECT_EQ(envelope.GetTimerID(), 0);
    EXPECT_FALSE(EnvelopeInspector(envelope).TimerAcquired());
    EXPECT_EQ(envelope.GetKeyParameter(0, 1), 2.0f);
}

}  // namespace
