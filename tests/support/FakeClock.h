// Redirects the host's tick counter to a value the test sets, for the life of the object.
#pragma once

#include <cstdint>

#include "host/TickCount.h"

class FakeClock {
public:
    explicit FakeClock(uint32_t start = 1000) {
        Now() = start;
        TovSetTickSource([] { return Now(); });
    }
    ~FakeClock() { TovSetTickSource(nullptr); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Set(uint32_t ticks) { Now() = ticks; }
    uint32_t Get() const { return Now(); }

private:
    static uint32_t& Now() {
        static uint32_t ticks = 0;
        return ticks;
    }
};
