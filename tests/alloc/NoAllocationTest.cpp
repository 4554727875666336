// GetFloat, CalculateFloat, AtKey and the three lookups allocate no memory: every global
// allocation function of this program counts its calls while a window is open.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "checks/KeyBuilders.h"
#include "envelope/Envelope.h"
#include "host/Kel_FloatChannel.h"
#include "host/StandaloneUniqueTimers.h"
#include "host/Tov_Engine.h"
#include "tests/alloc/CountingAllocator.h"

namespace {

struct Case {
    const char* name;
    int keys;
    bool child;  // time from a float channel on "Value", else from the timer
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class NoAllocation : public ::testing::TestWithParam<Case> {};

// Keys of all three types, at the 25/26 boundary between scan and bisection among others.
void Build(Kel_EnvelopeChannel& envelope, int count) {
    std::vector<KeySpec> keys;
    keys.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        keys.push_back({static_cast<float>(i) * 1.5f, static_cast<float>(i % 5), static_cast<uint8_t>(i % 3)});
    BuildKeys(envelope, keys);
}

TEST_P(NoAllocation, EvaluationAndLookupsAllocateNothing) {
    StandaloneUniqueTimers timers;
    Tov_Engine engine;
    engine.RegisterSharedObject(kUniqueTimersGuid, kUniqueTimersName, static_cast<Tov_UniqueTimers*>(&timers));
    Tov_Engine::SetCurrent(&engine);
    const int timer = timers.CreateTimer("Scene");
    Kel_FloatChannel child;
    {
        Kel_EnvelopeChannel envelope;
        Build(envelope, GetParam().keys);
        envelope.SetTimerID(timer);
        if (GetParam().child) envelope.SetChild(0, &child);
        const float last = static_cast<float>(GetParam().keys) * 1.5f;
        std::vector<float> times = {std::nanf(""), -HUGE_VALF, HUGE_VALF, -1.0f, 0.0f, last, last + 1.0f};
        for (int quarter = 0; quarter < GetParam().keys * 6; ++quarter)
            times.push_back(static_cast<float>(quarter) * 0.25f);

        long counted = 0;
        float sum = 0.0f;
        {
            const AllocationWindow window;
            for (const float time : times) {
                child.floatValue = time;
                timers.SetTimerValue(timer, time);
                sum += envelope.GetFloat() + envelope.CalculateFloat(time);
                sum += static_cast<float>(envelope.GetLeftKey(time) + envelope.GetRightKey(time) +
                                          envelope.GetClosestKey(time) + (envelope.AtKey() ? 1 : 0));
            }
            counted = window.Count();
        }
        EXPECT_EQ(counted, 0) << "over " << times.size() << " times (checksum " << sum << ")";
    }
    Tov_Engine::SetCurrent(nullptr);
}

INSTANTIATE_TEST_SUITE_P(KeyCounts, NoAllocation,
                         ::testing::Values(Case{"NoKeys", 0, false}, Case{"OneKey", 1, true},
                                           Case{"ScannedKeys", 25, false}, Case{"ScannedKeysChild", 25, true},
                                           Case{"BisectedKeys", 26, false}, Case{"BisectedKeysChild", 26, true},
                                           Case{"ThousandKeys", 1000, true}, Case{"BranchFreeBisection", 5000, false}),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// The counter sees the envelope's own allocations, so a zero above is not a blind counter.
TEST(NoAllocation, TheCounterSeesAddingAKey) {
    Kel_EnvelopeChannel envelope;
    long counted = 0;
    {
        const AllocationWindow window;
        envelope.AddKey(1.0f);
        counted = window.Count();
    }
    // The first key takes fresh slabs of the envelope's pools for its record and triples (and,
    // where the counter sees the host core's allocations, storage of the key list).
    EXPECT_GT(counted, 0);
}

}  // namespace
