// The engine, the stand-alone timer service, the message functor and the tick counter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ShowDebugMessage.h"
#include "host/StandaloneUniqueTimers.h"
#include "host/TickCount.h"
#include "host/Tov_Channel.h"
#include "host/Tov_Engine.h"
#include "host/Tov_UniqueTimers.h"

namespace {

TEST(Tov_Engine, DefaultIsCurrentUntilAnotherIsSet) {
    Tov_Engine* const standard = Tov_Engine::Default();
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(Tov_Engine::Current(), standard);
    {
        // A channel takes the current engine when it is constructed, so the one made here gets
        // this engine and the one made after the block gets the default again.
        Tov_Engine mine;
        Tov_Engine::SetCurrent(&mine);
        EXPECT_EQ(Tov_Engine::Current(), &mine);
        EXPECT_EQ(Tov_Channel().pEngine, &mine);
        // Null brings the default back. This has to happen before the block ends, or the current
        // engine would be a pointer to a destroyed object.
        Tov_Engine::SetCurrent(nullptr);
    }
    EXPECT_EQ(Tov_Engine::Current(), standard);
    EXPECT_EQ(Tov_Channel().pEngine, standard);
}

TEST(Tov_Engine, DefaultSharesAStandaloneTimerServiceUnderItsGuidAndName) {
    Tov_Engine* const standard = Tov_Engine::Default();
    void* shared = standard->GetSharedObject(kUniqueTimersGuid, kUniqueTimersName);
    ASSERT_NE(shared, nullptr);
    // The shared object comes back as void*, so it has to be cast to the very type it was
    // registered as. The dynamic cast then shows which class stands behind the interface.
    auto* timers = static_cast<Tov_UniqueTimers*>(shared);
    ASSERT_NE(dynamic_cast<StandaloneUniqueTimers*>(timers), nullptr);
    const int id = timers->AcquireTimer("engine test timer");
    EXPECT_STREQ(timers->GetTimerName(id), "engine test timer");
    timers->ReleaseTimer(id);

    // GUID and name must both match: another name, a null name or one changed bit in the GUID
    // finds nothing.
    EXPECT_EQ(standard->GetSharedObject(kUniqueTimersGuid, "Unique timers"), nullptr);
    EXPECT_EQ(standard->GetSharedObject(kUniqueTimersGuid, nullptr), nullptr);
    GUID other = kUniqueTimersGuid;
    other.Data4[7] ^= 1u;
    EXPECT_EQ(standard->GetSharedObject(other, kUniqueTimersName), nullptr);
}

TEST(Tov_Engine, RegisterSharedObjectAddsReplacesAndRemoves) {
    Tov_Engine engine;
    // Nothing reads these two integers; they merely lend the engine two distinct addresses to hand
    // back.
    int first = 0, second = 0;
    EXPECT_EQ(engine.GetSharedObject(kUniqueTimersGuid, kUniqueTimersName), nullptr);
    engine.RegisterSharedObject(kUniqueTimersGuid, kUniqueTimersName, &first);
    engine.RegisterSharedObject(kUniqueTimersGuid, "other", &second);
    EXPECT_EQ(engine.GetSharedObject(kUniqueTimersGuid, kUniqueTimersName), &first);
    EXPECT_EQ(engine.GetSharedObject(kUniqueTimersGuid, "other"), &second);
    // Registering under a GUID and name already in use replaces the pointer, and registering null
    // removes the entry. The entry with the same GUID but the name "other" stays through both.
    engine.RegisterSharedObject(kUniqueTimersGuid, kUniqueTimersName, &second);
    EXPECT_EQ(engine.GetSharedObject(kUniqueTimersGuid, kUniqueTimersName), &second);
    engine.RegisterSharedObject(kUniqueTimersGuid, kUniqueTimersName, nullptr);
    EXPECT_EQ(engine.GetSharedObject(kUniqueTimersGuid, kUniqueTimersName), nullptr);
    EXPECT_EQ(engine.GetSharedObject(kUniqueTimersGuid, "other"), &second);
    // A null name is no key: nothing can be found under it afterwards.
    engine.RegisterSharedObject(kUniqueTimersGuid, nullptr, &first);
    EXPECT_EQ(engine.GetSharedObject(kUniqueTimersGuid, nullptr), nullptr);
}

TEST(StandaloneUniqueTimers, CreatesFindsAndCountsAcquisitions) {
    StandaloneUniqueTimers timers;
    EXPECT_EQ(timers.CreateTimer("a"), 1);
    EXPECT_EQ(timers.CreateTimer("b"), 2);
    // Creating a timer whose name exists answers the id it already has. Creation does not count as
    // an acquisition, so the count of timer 1 is still 0 here.
    EXPECT_EQ(timers.CreateTimer("a"), 1);
    EXPECT_EQ(timers.GetAcquireCount(1), 0);

    EXPECT_EQ(timers.AcquireTimer("a"), 1);
    EXPECT_EQ(timers.AcquireTimer("a"), 1);
    EXPECT_EQ(timers.GetAcquireCount(1), 2);
    EXPECT_EQ(timers.AcquireTimer("c"), 3);  // a new name creates the timer
    EXPECT_STREQ(timers.GetTimerName(3), "c");
    EXPECT_EQ(timers.GetAcquireCount(3), 1);

    timers.ReleaseTimer(1);
    EXPECT_EQ(timers.GetAcquireCount(1), 1);
    timers.ReleaseTimer(1);
    timers.ReleaseTimer(1);  // nothing left to give back
    EXPECT_EQ(timers.GetAcquireCount(1), 0);
    // Releasing a timer that was never acquired, or an id that does not exist, changes no count,
    // so timer 3 keeps its 1.
    timers.ReleaseTimer(2);
    timers.ReleaseTimer(99);
    EXPECT_EQ(timers.GetAcquireCount(2), 0);
    EXPECT_EQ(timers.GetAcquireCount(3), 1);
}

TEST(StandaloneUniqueTimers, AnswersNothingForIdsAndNamesThatAreNoTimer) {
    StandaloneUniqueTimers timers;
    // An id of 0 means no timer, which is why the first real timer gets 1.
    EXPECT_EQ(timers.AcquireTimer(nullptr), 0);
    EXPECT_EQ(timers.AcquireTimer(""), 0);
    EXPECT_EQ(timers.CreateTimer(nullptr), 0);
    const int id = timers.CreateTimer("t");
    EXPECT_EQ(id, 1) << "the refused names created no timer";
    // With one timer made, 2 is the first id past the end, and 0 and -1 lie before the beginning.
    for (int unknown : {0, -1, 2, 1000}) {
        EXPECT_EQ(timers.GetTimerName(unknown), nullptr) << unknown;
        EXPECT_EQ(timers.GetTimerValue(unknown), 0.0f) << unknown;
        EXPECT_FALSE(timers.SetTimerValue(unknown, 1.0f)) << unknown;
        EXPECT_EQ(timers.GetAcquireCount(unknown), 0) << unknown;
    }
    EXPECT_EQ(timers.GetTimerValue(id), 0.0f);
    EXPECT_TRUE(timers.SetTimerValue(id, 12.5f));
    EXPECT_EQ(timers.GetTimerValue(id), 12.5f);
}

TEST(ShowDebugMessage, ShowsThroughTheHandlerOrOnStandardError) {
    ShowDebugMessage show;
    std::vector<std::string> seen;
    // The handler holds a reference to the local vector, so it must not be called once the test
    // has ended. Null messages have to be dropped before they reach it, since a std::string cannot
    // be built from null.
    show.SetHandler([&seen](const char* text) { seen.emplace_back(text); });
    show("first");
    show(nullptr);
    show("second");
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));

    // An empty handler switches back to standard error, where each message gets a line end and
    // null prints nothing, not even an empty line.
    show.SetHandler({});
    ::testing::internal::CaptureStderr();
    show("to stderr");
    show(nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "to stderr\n");
    EXPECT_EQ(seen.size(), 2u);
}

// FakeTicks takes no arguments, so the time it answers and the count of its calls live outside it.
// The test resets the count before it starts.
uint32_t fakeTicks = 0;
int fakeCalls = 0;
uint32_t FakeTicks() {
    ++fakeCalls;
    return fakeTicks;
}

TEST(TickCount, RedirectsToAFakeClockAndBack) {
    fakeCalls = 0;
    TovSetTickSource(FakeTicks);
    Tov_Channel channel;
    // The last value is the largest a uint32_t holds, to see that the full range passes unchanged
    // into the time stamp.
    for (uint32_t ticks : {0u, 1234u, 0xFFFFFFFFu}) {
        fakeTicks = ticks;
        EXPECT_EQ(TovGetTickCount(), ticks);
        channel.SetTimeStamp();
        EXPECT_EQ(channel.GetTimeStamp(), ticks);
    }
    // Three rounds read the clock twice each, once directly and once in SetTimeStamp. GetTimeStamp
    // answers the stored value and adds no call.
    EXPECT_EQ(fakeCalls, 6);
    // Without this, the fake clock would stay in place for whatever runs later in the same
    // process.
    TovSetTickSource(nullptr);
    TovGetTickCount();
    channel.SetTimeStamp();
    EXPECT_EQ(fakeCalls, 6) << "the system's counter is back";
}

}  // namespace
