// The stand-alone "Unique Timers" service: named timers whose times the host sets.
#pragma once

#include <string>
#include <vector>

#include "host/Export.h"
#include "host/Tov_UniqueTimers.h"

class TOV_CORE_API StandaloneUniqueTimers : public Tov_UniqueTimers {
public:
    float GetTimerValue(int id) override;
    const char* GetTimerName(int id) override;
    int AcquireTimer(const char* name) override;  // a null or empty name answers 0, no timer
    void ReleaseTimer(int id) override;           // an id without acquisitions is ignored

    // Creates the named timer, or finds it, without acquiring it; answers its id (from 1 on).
    // A null or empty name answers 0, which is no timer.
    int CreateTimer(const char* name);
    // Sets the timer's time; false for an id that is no timer.
    bool SetTimerValue(int id, float value);
    // The acquisitions not yet given back; 0 for an id that is no timer.
    int GetAcquireCount(int id) const;

private:
    struct Timer {
        std::string name;
        float value = 0.0f;
        int acquisitions = 0;
    };
    Timer* Find(int id);
    const Timer* Find(int id) const;

    std::vector<Timer> timers;  // timer id i + 1 at index i
};
