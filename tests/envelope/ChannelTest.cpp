// The channel object: what construction leaves, the declared dependencies, the time stamp, the
// timer binding and the rule by which the current time is found.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "checks/KeyBuilders.h"
#include "envelope/Envelope.h"
#include "envelope/internal/EnvelopeInspector.h"
#include "host/StandaloneUniqueTimers.h"
#include "host/TovFileLoader.h"
#include "host/TovFileSaver.h"
#include "host/Tov_List.h"
#include "tests/support/FakeClock.h"
#include "tests/support/MockUniqueTimers.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TimerByLoading.h"

using ::testing::_;
using ::testing::Return;
using ::testing::StrictMock;

namespace {

// Fills the 16 bytes of the GUID alike, so the byte order of its integer fields cannot matter:
// AllBytes(0x11) has 0x11111111 as its first field.
GUID AllBytes(uint8_t byte) {
    GUID guid;
    std::memset(&guid, byte, sizeof guid);
    return guid;
}

// Both ids are spelled out here as literals, so the comparisons below fail if the envelope
// declares another id, even if a shared header changed along with it.
constexpr GUID kTimerServiceGuid{0x5E08B3C1, 0x2F9A, 0x4D67, {0xB1, 0xC5, 0x7A, 0x3E, 0x94, 0xD0, 0xF8, 0x62}};
constexpr GUID kFloatTypeGuid{0xA91D6F20, 0x7B3C, 0x4E85, {0x9D, 0x42, 0x1F, 0x6C, 0x8E, 0x0B, 0x27, 0xA4}};

TEST(EnvelopeConstruction, LeavesAnEmptyHermiteCurveWithOneFloatLink) {
    Kel_EnvelopeChannel envelope;
    EXPECT_STREQ(envelope.GetChannelName(), "Envelope");
    EXPECT_EQ(envelope.GetKeyCount(), 0);
    EXPECT_EQ(envelope.GetInsertType(), 2);
    EXPECT_EQ(envelope.GetTimerID(), 0);
    EXPECT_EQ(envelope.GetTimeStamp(), 0u);
    EXPECT_FALSE(EnvelopeInspector(envelope).TimerAcquired());

    // The assertions on the count and on the link pointer end the test at once, because the checks
    // after them dereference the link.
    ASSERT_EQ(envelope.GetChildCreationCount(), 1);
    EXPECT_EQ(envelope.GetChild(0), nullptr);
    const ChildCreation* link = envelope.GetChildCreateType(0);
    ASSERT_NE(link, nullptr);
    EXPECT_STREQ(link->linkType.name, "Value");
    EXPECT_EQ(link->linkType.typeGuid, kFloatTypeGuid);
    EXPECT_EQ(link->linkType.baseTypeGuid, AllBytes(0x11));
    EXPECT_STREQ(link->linkType.description, "");
    EXPECT_EQ(link->linkType.flags, 0u);
    EXPECT_EQ(link->linkType.interfaceVersion, 0);
    EXPECT_EQ(link->groupIndex, 0);
    EXPECT_EQ(link->bOptional, 0);
    EXPECT_EQ(link->bHidden, 0);
    EXPECT_STREQ(link->typeName, "Float");
    EXPECT_EQ(link->interfaceGuid, GUID{});
    EXPECT_EQ(link->userData, 0u);
    EXPECT_EQ(link->maxConnections, 1);
}

TEST(EnvelopeConstruction, LooksUpTheTimerServiceOfTheCurrentEngine) {
    // No call is expected on this strict mock, so the constructor may fetch the service's pointer
    // from the engine but must not call the service.
    StrictMock<MockUniqueTimers> timers;
    {
        // The inner scope destroys the envelope first and then the engine, so that the second half
        // starts with another engine as the current one.
        TestEngine engine(&timers);
        Kel_EnvelopeChannel envelope;
        EXPECT_EQ(envelope.pEngine, &engine);
        EXPECT_EQ(EnvelopeInspector(envelope).Timers(), &timers);
    }
    TestEngine withoutService;
    Kel_EnvelopeChannel envelope;
    EXPECT_EQ(EnvelopeInspector(envelope).Timers(), nullptr);
}

TEST(EnvelopeDependencies, DeclaresTheTimerServiceThenTheFloatChannel) {
    Kel_EnvelopeChannel envelope;
    Tov_List list;
    int other = 0;
    // With one foreign item in front, the envelope's two entries must land at index 1 and 2; a
    // list that was cleared or overwritten would fail the count of 3.
    list.AddItem(&other);  // whatever the host put there before stays
    envelope.DoDependencyInit(&list);
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItem(0), &other);
    // The list holds untyped pointers, so the entries are cast back and compared by GUID value,
    // not by address. The order counts: the timer service comes before the float channel.
    EXPECT_EQ(*static_cast<GUID*>(list.GetItem(1)), kTimerServiceGuid);
    EXPECT_EQ(*static_cast<GUID*>(list.GetItem(2)), kFloatTypeGuid);
}

TEST(EnvelopeTimeStamp, KeepsWhatSetTimeStampStores) {
    // The clock's 5000 differs from both stored values, so a SetTimeStamp(value) that read the
    // clock instead would be noticed.
    FakeClock clock(5000);
    Kel_EnvelopeChannel envelope;
    envelope.SetTimeStamp(1234u);
    EXPECT_EQ(envelope.GetTimeStamp(), 1234u);
    // The largest 32-bit value must be stored like any other number, not taken as a mark for "no
    // stamp".
    envelope.SetTimeStamp(0xFFFFFFFFu);
    EXPECT_EQ(envelope.GetTimeStamp(), 0xFFFFFFFFu);

    // The host channel's own SetTimeStamp() stays callable; it stamps the host's record, not
    // the envelope's.
    clock.Set(7000);
    envelope.SetTimeStamp();
    EXPECT_EQ(envelope.GetTimeStamp(), 0xFFFFFFFFu);
    EXPECT_EQ(envelope.Tov_Channel::GetTimeStamp(), 7000u);
}

// Which operations set the time stamp, those that change nothing included, and which do not.
TEST(EnvelopeTimeStamp, SetByTheEditsEvenWhenTheyChangeNothing) {
    using Operation = std::function<void(Kel_EnvelopeChannel&)>;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Declared before the engine that keeps a pointer to it, so it is destroyed after the engine.
    StandaloneUniqueTimers timers;
    TestEngine engine(&timers);
    const int clockID = timers.CreateTimer("Clock");
    const int otherID = timers.CreateTimer("Other");
    timers.SetTimerValue(clockID, 10.0f);  // SetFloat and AtKey meet the key at frame 10
    // Has no keys while the table runs, so the DeepCopy case copies an empty list and must still
    // stamp. Its keys are added after the loop.
    Kel_EnvelopeChannel source;
    const struct {
        const char* what;
        Operation operation;
        bool stamps;
        // The default lets a row leave this out and get the three keys; the row for UpdateTangents
        // without keys sets it to true.
        bool withoutKeys = false;
    } cases[] = {
        {"AddKey at a new frame", [](auto& e) { e.AddKey(5.0f); }, true},
        {"AddKey where a key stands", [](auto& e) { e.AddKey(10.0f); }, true},
        {"AddKey of a frame that is not a number", [&](auto& e) { e.AddKey(nan); }, true},
        {"DelKey outside the list", [](auto& e) { e.DelKey(3); }, true},
        {"SetKeyValue outside the list", [](auto& e) { e.SetKeyValue(-1, 1.0f); }, true},
        {"SetKeyParameter outside the list", [](auto& e) { e.SetKeyParameter(-1, 0, 1.0f); }, true},
        {"SetKeyParameter on a linear key", [](auto& e) { e.SetKeyParameter(2, 0, 1.0f); }, true},
        {"SetKeyParameter with component 3", [](auto& e) { e.SetKeyParameter(1, 3, 1.0f); }, true},
        {"SetKeyType refusing type 5", [](auto& e) { e.SetKeyType(1, 5); }, true},
        {"SetKeyType outside the list", [](auto& e) { e.SetKeyType(3, 1); }, true},
        {"SetKeyFrame refusing a neighbour's frame", [](auto& e) { e.SetKeyFrame(1, 0.0f); }, true},
        {"SetKeyFrame outside the list", [](auto& e) { e.SetKeyFrame(3, 30.0f); }, false},
        {"UpdateTangents far outside the list", [](auto& e) { e.UpdateTangents(-50); }, true},
        {"UpdateTangents without keys", [](auto& e) { e.UpdateTangents(0); }, false, true},
        {"SetFloat", [](auto& e) { e.SetFloat(2.0f); }, true},
        {"LoadChannel without blocks",
         [](auto& e) {
             // A loader built from an empty list offers no block to read, yet the load counts as
             // an edit and must stamp.
             TovFileLoader none({});
             e.LoadChannel(none, nullptr);
         },
         true},
        {"DeepCopy", [&](auto& e) { e.DeepCopy(&source); }, true},
        {"DeepCopy from null", [](auto& e) { e.DeepCopy(nullptr); }, false},
        {"DeepCopy from itself", [](auto& e) { e.DeepCopy(&e); }, false},
        {"CopyKey inside the list", [](auto& e) { e.CopyKey(0, 1); }, true},
        {"CopyKey outside the list", [](auto& e) { e.CopyKey(0, 3); }, false},
        {"SetInsertType", [](auto& e) { e.SetInsertType(1); }, false},
        {"SetTimerID", [&](auto& e) { e.SetTimerID(otherID); }, false},
        {"Release", [](auto& e) { e.Release(); }, false},
        {"SaveChannel",
         [](auto& e) {
             TovFileSaver saver;
             e.SaveChannel(saver);
         },
         false},
        {"evaluations and lookups",
         [](auto& e) {
             e.GetFloat();
             e.CalculateFloat(5.0f);
             e.AtKey();
             e.GetLeftKey(5.0f);
             e.GetRightKey(5.0f);
             e.GetClosestKey(5.0f);
         },
         false},
        {"accessors",
         [](auto& e) {
             e.GetKeyCount();
             e.GetKeyValue(0);
             e.GetKeyFrame(0);
             e.GetKeyType(0);
             e.GetKeyParameter(0, 0);
             e.GetKeyPrecalc(0, 0);
             e.GetItem(0);
         },
         false},
        {"the host channel's SetTimeStamp()", [](auto& e) { e.Tov_Channel::SetTimeStamp(); }, false},
    };
    FakeClock clock(1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Kel_EnvelopeChannel envelope;
        // Selects the timer that stands at 10, the frame of the middle key. SetFloat and AtKey
        // take their time from it, as no child is connected.
        envelope.SetTimerID(clockID);
        // The indices in the table rest on these keys: 1 is a Hermite key, 2 the linear one, 3 the
        // first index past the end. SetKeyFrame(1, 0.0f) is refused because key 0 already stands
        // at frame 0.
        if (!c.withoutKeys) AddKeys(envelope, {{0, 0, kTypeHermite}, {10, 5, kTypeHermite}, {20, 1, kTypeLinear}});
        // Must follow the setup, whose edits stamp too. From the second round on the clock already
        // stands at 5000 during the setup, and without this reset that stamp would pass for the
        // operation's own.
        envelope.SetTimeStamp(1);
        clock.Set(5000);
        c.operation(envelope);
        EXPECT_EQ(envelope.GetTimeStamp(), c.stamps ? 5000u : 1u);
    }

    // Copies end with the source's stamp, not with that of their own tangent computation.
    AddKeys(source, {{0, 0, kTypeHermite}, {10, 5, kTypeHermite}});
    source.SetTimeStamp(7);
    // The clock is set away from the source's stamp of 7, so a copy that kept the time of its own
    // edits would show 6000. DeepCopy differs: in the table it ends with the clock's time.
    clock.Set(6000);
    Kel_EnvelopeChannel copy(source);
    Kel_EnvelopeChannel assigned;
    assigned = source;
    EXPECT_EQ(copy.GetTimeStamp(), 7u);
    EXPECT_EQ(assigned.GetTimeStamp(), 7u);
}

class EnvelopeTimerBinding : public ::testing::Test {
protected:
    // The mock is strict, so a service call without a matching expectation fails the test. It
    // precedes the engine because the engine's initializer takes its address.
    StrictMock<MockUniqueTimers> timers;
    TestEngine engine{&timers};
};

TEST_F(EnvelopeTimerBinding, FirstValidIdIsSelectedWithoutRelease) {
    Kel_EnvelopeChannel envelope;
    // A timer id counts as valid if the service has a name for it. AcquireTimer is not expected,
    // so selecting by id must not acquire the timer.
    EXPECT_CALL(timers, GetTimerName(4)).WillOnce(Return("four"));
    envelope.SetTimerID(4);
    EXPECT_EQ(envelope.GetTimerID(), 4);
    EXPECT_FALSE(EnvelopeInspector(envelope).TimerAcquired());
}

TEST_F(EnvelopeTimerBinding, CurrentIdAsksTheServiceNothing) {
    Kel_EnvelopeChannel envelope;
    envelope.SetTimerID(0);  // the strict mock fails on any call
    // Loading a channel that names its timer is the way to an acquired timer here. StrEq compares
    // the characters, as the name may arrive at another address.
    EXPECT_CALL(timers, AcquireTimer(::testing::StrEq("clock"))).WillOnce(Return(9));
    ASSERT_TRUE(AcquireTimerByLoading(envelope, "clock"));
    // Setting the id that is already current must return before the name check and the release,
    // and must leave the timer marked as acquired.
    envelope.SetTimerID(9);
    EXPECT_EQ(envelope.GetTimerID(), 9);
    EXPECT_TRUE(EnvelopeInspector(envelope).TimerAcquired());
}

TEST_F(EnvelopeTimerBinding, IdWithoutNameChangesNothing) {
    Kel_EnvelopeChannel envelope;
    EXPECT_CALL(timers, GetTimerName(3)).WillRepeatedly(Return(nullptr));
    envelope.SetTimerID(3);
    EXPECT_EQ(envelope.GetTimerID(), 0);

    EXPECT_CALL(timers, AcquireTimer(_)).WillOnce(Return(9));
    ASSERT_TRUE(AcquireTimerByLoading(envelope, "clock"));
    // No ReleaseTimer call is expected, so the new id has to be checked before the old timer is
    // given back. Releasing first would leave the envelope with timer 9 selected but no longer
    // held.
    envelope.SetTimerID(3);
    EXPECT_EQ(envelope.GetTimerID(), 9);
    EXPECT_TRUE(EnvelopeInspector(envelope).TimerAcquired());
}

TEST_F(EnvelopeTimerBinding, LeavingAnAcquiredTimerReleasesItOnce) {
    Kel_EnvelopeChannel envelope;
    EXPECT_CALL(timers, AcquireTimer(_)).WillOnce(Return(9));
    ASSERT_TRUE(AcquireTimerByLoading(envelope, "clock"));

    EXPECT_CALL(timers, GetTimerName(5)).WillOnce(Return("five"));
    // The id given back is the old one, 9, not the new 5. The new timer is merely selected, so the
    // acquired mark is cleared as well.
    EXPECT_CALL(timers, ReleaseTimer(9)).Times(1);
    envelope.SetTimerID(5);
    EXPECT_EQ(envelope.GetTimerID(), 5);
    EXPECT_FALSE(EnvelopeInspector(envelope).TimerAcquired());

    // Selected, not acquired: the next change gives nothing back.
    EXPECT_CALL(timers, GetTimerName(6)).WillOnce(Return("six"));
    envelope.SetTimerID(6);
    EXPECT_EQ(envelope.GetTimerID(), 6);
    ::testing::Mock::VerifyAndClearExpectations(&timers);
}

TEST_F(EnvelopeTimerBinding, DestroyingAnAcquiredTimerReleasesNothing) {
    // Held by pointer so that the destructor runs inside the test body, after the expectation on
    // ReleaseTimer is in place.
    auto envelope = std::make_unique<Kel_EnvelopeChannel>();
    EXPECT_CALL(timers, AcquireTimer(_)).WillOnce(Return(9));
    ASSERT_TRUE(AcquireTimerByLoading(*envelope, "clock"));
    EXPECT_CALL(timers, ReleaseTimer(_)).Times(0);
    envelope.reset();
}

TEST_F(EnvelopeTimerBinding, SetTimerIdDoesNotStamp) {
    // The clock reads 100 at construction and 200 at the change, so a stamp from either would
    // differ from the expected 0.
    FakeClock clock(100);
    Kel_EnvelopeChannel envelope;
    EXPECT_CALL(timers, GetTimerName(2)).WillOnce(Return("two"));
    clock.Set(200);
    envelope.SetTimerID(2);
    EXPECT_EQ(envelope.GetTimeStamp(), 0u);
}

TEST(EnvelopeTimerBindingWithoutService, ChangesNothing) {
    TestEngine engine;
    Kel_EnvelopeChannel envelope;
    // Without a service no name can be found for id 3, so it is refused like an id without a name
    // and the timer stays 0.
    envelope.SetTimerID(3);
    EXPECT_EQ(envelope.GetTimerID(), 0);
}

// Linear keys from (-1024, -1024) to (1024, 1024): the curve's value is the time, exactly.
void AddIdentityCurve(Kel_EnvelopeChannel& envelope) {
    // The keys span 2048 in time and in value. As that is a power of two, scaling by it loses no
    // bits, and the tests can compare with EXPECT_EQ: time 3.5 gives exactly 3.5.
    AddKeys(envelope, {{-1024.0f, -1024.0f, kTypeLinear}, {1024.0f, 1024.0f, kTypeLinear}});
}

TEST(EnvelopeCurrentTime, ChildBeforeTimerBeforeZero) {
    StrictMock<MockUniqueTimers> timers;
    TestEngine engine(&timers);
    Kel_EnvelopeChannel envelope;
    AddIdentityCurve(envelope);
    EXPECT_CALL(timers, GetTimerName(2)).WillOnce(Return("two"));
    envelope.SetTimerID(2);

    Kel_FloatChannel child;
    child.floatValue = 3.5f;
    ASSERT_TRUE(envelope.SetChild(0, &child));
    EXPECT_EQ(envelope.GetFloat(), 3.5f);  // the strict mock fails if the timer is read

    // Setting a null child disconnects the link and succeeds. The timer read is expected from here
    // on, so the earlier evaluation had to do without it.
    ASSERT_TRUE(envelope.SetChild(0, nullptr));
    EXPECT_CALL(timers, GetTimerValue(2)).WillOnce(Return(-7.25f));
    EXPECT_EQ(envelope.GetFloat(), -7.25f);
}

TEST(EnvelopeCurrentTime, ZeroWithoutChildAndService) {
    TestEngine engine;
    Kel_EnvelopeChannel envelope;
    AddKeys(envelope, {{-1024.0f, 5.0f, kTypeLinear}, {1024.0f, 7.0f, kTypeLinear}});
    // Time 0 lies halfway between the keys at -1024 and 1024, so the value is (5 + 7) / 2 = 6. No
    // key stands at 0, hence AtKey is false until the second envelope puts one there.
    EXPECT_EQ(envelope.GetFloat(), 6.0f);
    EXPECT_FALSE(envelope.AtKey());
    Kel_EnvelopeChannel keyedAtZero;
    AddKeys(keyedAtZero, {{0.0f, 5.0f, kTypeLinear}, {1024.0f, 7.0f, kTypeLinear}});
    EXPECT_TRUE(keyedAtZero.AtKey());

    Kel_FloatChannel child;
    child.floatValue = 1024.0f;
    ASSERT_TRUE(envelope.SetChild(0, &child));
    // The connected child moves the time to 1024, the last key's frame, and the curve returns that
    // key's value.
    EXPECT_EQ(envelope.GetFloat(), 7.0f);
}

// Channels that are no float channels: a plain one and one of a type of the test's own.
constexpr GUID kOtherTypeGuid{0x0D1E2F30, 0x4152, 0x6374, {0x85, 0x96, 0xA7, 0xB8, 0xC9, 0xDA, 0xEB, 0xFC}};

class OtherTypeChannel : public Tov_Channel {
public:
    // Recording an id of its own makes this a typed channel that is still no float channel, unlike
    // the plain one, which records none here.
    OtherTypeChannel() { RecordChannelType(kOtherTypeGuid); }
};

// A channel of the given base with one child link that declares no type, holding `child`.
template <typename Base>
class UntypedLinkSource : public Base {
public:
    explicit UntypedLinkSource(Tov_Channel* child) {
        // The slot has to exist before a child can be set in it. The "this->" is needed because
        // Base is a template parameter. The check is an EXPECT, since an ASSERT returns and cannot
        // be used in a constructor.
        this->SetChildCreationCount(1);
        EXPECT_TRUE(this->SetChild(0, child));
    }
};

TEST(EnvelopeCurrentTime, ValueRefusesChannelsThatAreNoFloatChannels) {
    Tov_Channel plain;
    OtherTypeChannel other;
    // The cast gives both pointers the same type, without which the type of the braced list could
    // not be deduced.
    for (Tov_Channel* child : {&plain, static_cast<Tov_Channel*>(&other)}) {
        Kel_EnvelopeChannel envelope;
        EXPECT_FALSE(envelope.SetChild(0, child));
        EXPECT_EQ(envelope.GetChild(0), nullptr);
        Kel_FloatChannel time;
        ASSERT_TRUE(envelope.SetChild(0, &time));
        // A refused child must leave the earlier connection alone, not clear it first.
        EXPECT_FALSE(envelope.SetChild(0, child));
        EXPECT_EQ(envelope.GetChild(0), &time);
    }
}

// An envelope is of its own type as well as a float channel, and so are its copies; a float
// channel is no envelope.
TEST(EnvelopeChannelType, AnEnvelopeAndItsCopiesAreEnvelopesAndFloatChannels) {
    Kel_EnvelopeChannel envelope;
    // The copy constructor has to record the envelope's type as well; a copy that did so for the
    // float base alone would fail the first check below.
    Kel_EnvelopeChannel copy(envelope);
    for (Kel_EnvelopeChannel* channel : {&envelope, &copy}) {
        EXPECT_TRUE(channel->IsOfChannelType(kEnvelopeTypeGuid));
        EXPECT_TRUE(channel->IsOfChannelType(kFloatChannelTypeGuid));
    }
    Kel_FloatChannel time;
    EXPECT_FALSE(time.IsOfChannelType(kEnvelopeTypeGuid));
}

// Assigning the envelope's base channel brings the source's link, which takes any channel. The
// envelope then reads its time as if nothing were connected: from its timer, here 5. So do its
// copies, which take the link over.
TEST(EnvelopeCurrentTime, AChildThatIsNoFloatChannelCountsAsNothingConnected) {
    StrictMock<MockUniqueTimers> timers;
    TestEngine engine(&timers);
    // Timer 0 is the one a new envelope has selected. The expectation repeats because evaluating,
    // looking up and setting a key read the time, in the copies too.
    EXPECT_CALL(timers, GetTimerValue(0)).WillRepeatedly(Return(5.0f));
    Tov_Channel plain;
    OtherTypeChannel other;
    for (Tov_Channel* child : {&plain, static_cast<Tov_Channel*>(&other)}) {
        for (const bool throughFloatBase : {false, true}) {
            SCOPED_TRACE(std::string(child == &plain ? "plain" : "other type") +
                         (throughFloatBase ? ", float base assigned" : ", host base assigned"));
            Kel_EnvelopeChannel envelope;
            AddIdentityCurve(envelope);
            if (throughFloatBase) {
                // The cast selects the base class's assignment, which replaces the link but leaves
                // the envelope's keys and timer as they are. The child thus gets in without the
                // type check that SetChild makes on the envelope's own link.
                static_cast<Kel_FloatChannel&>(envelope) = UntypedLinkSource<Kel_FloatChannel>(child);
            } else {
                static_cast<Tov_Channel&>(envelope) = UntypedLinkSource<Tov_Channel>(child);
            }
            // Makes sure that the child really is connected; otherwise the timer's 5 would be read
            // anyway and the checks below would prove nothing.
            ASSERT_EQ(envelope.GetChild(0), child);
            EXPECT_EQ(envelope.GetFloat(), 5.0f);
            EXPECT_FALSE(envelope.AtKey());

            Kel_EnvelopeChannel copy(envelope);
            Kel_EnvelopeChannel assigned;
            assigned = envelope;
            for (Kel_EnvelopeChannel* made : {&copy, &assigned}) {
                ASSERT_EQ(made->GetChild(0), child);
                EXPECT_EQ(made->GetFloat(), 5.0f);
            }

            // Writing uses the same time rule as reading: the new key goes to frame 5, between the
            // keys at -1024 and 1024, and so gets index 1. AtKey, false before, then finds it.
            envelope.SetFloat(2.0f);
            ASSERT_EQ(envelope.GetKeyCount(), 3);
            EXPECT_EQ(envelope.GetKeyFrame(1), 5.0f);
            EXPECT_EQ(envelope.GetKeyValue(1), 2.0f);
            EXPECT_TRUE(envelope.AtKey());
        }
    }
}

}  // namespace
