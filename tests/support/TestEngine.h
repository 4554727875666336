// An engine of the test's own, current for the life of the object: it captures what the two
// message functors show and shares the timer service the test gives it (or none).
#pragma once

#include <string>
#include <vector>

#include "host/Tov_Engine.h"
#include "host/Tov_UniqueTimers.h"

class TestEngine : public Tov_Engine {
public:
    explicit TestEngine(Tov_UniqueTimers* timers = nullptr) {
        if (timers != nullptr) RegisterSharedObject(kUniqueTimersGuid, kUniqueTimersName, timers);
        debugMessage.SetHandler([this](const char* text) { messages.emplace_back(text); });
        debugMessage2.SetHandler([this](const char* text) { messages2.emplace_back(text); });
        previous = Tov_Engine::Current();
        Tov_Engine::SetCurrent(this);
    }
    ~TestEngine() override { Tov_Engine::SetCurrent(previous == Tov_Engine::Default() ? nullptr : previous); }
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    std::vector<std::string> messages;   // shown through debugMessage
    std::vector<std::string> messages2;  // shown through debugMessage2

private:
    Tov_Engine* previous = nullptr;
};
