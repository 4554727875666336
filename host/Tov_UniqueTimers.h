// The host's "Unique Timers" service: named timers, each with a time that the host sets.
#pragma once

#include "host/ChannelType.h"
#include "host/Export.h"

class TOV_CORE_API Tov_UniqueTimers {
public:
    // The timer's time, in the unit of key frames; 0.0 for an id that is no timer.
    virtual float GetTimerValue(int id) = 0;
    // The timer's NUL-terminated name, owned by the service; null for an id that is no timer.
    virtual const char* GetTimerName(int id) = 0;
    // The id of the named timer, creating it when the name is new; counts one acquisition.
    virtual int AcquireTimer(const char* name) = 0;
    // Gives back one acquisition made by AcquireTimer.
    virtual void ReleaseTimer(int id) = 0;

    virtual ~Tov_UniqueTimers() = default;
};

// The type GUID and the name under which the engine shares the timer service.
inline constexpr GUID kUniqueTimersGuid{0x5E08B3C1, 0x2F9A, 0x4D67, {0xB1, 0xC5, 0x7A, 0x3E, 0x94, 0xD0, 0xF8, 0x62}};
inline constexpr const char* kUniqueTimersName = "Unique Timers";
