// A GoogleMock of the host's timer service.
#pragma once

#include <gmock/gmock.h>

#include "host/Tov_UniqueTimers.h"

// A call for which the test sets no action answers GoogleMock's default, 0 or a null name;
// `override` ties the signatures to the host's.
class MockUniqueTimers : public Tov_UniqueTimers {
public:
    MOCK_METHOD(float, GetTimerValue, (int id), (override));
    MOCK_METHOD(const char*, GetTimerName, (int id), (override));
    MOCK_METHOD(int, AcquireTimer, (const char* name), (override));
    MOCK_METHOD(void, ReleaseTimer, (int id), (override));
};
