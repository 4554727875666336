/*
 * Keeps named timers in a vector that only grows, so an id, once given out, stays valid and keeps
 * meaning the same timer. Methods that take an id go through Find, which turns a bad id into null
 * and lets each caller answer its own neutral value.
 */
#include "host/StandaloneUniqueTimers.h"

StandaloneUniqueTimers::Timer* StandaloneUniqueTimers::Find(int id) {
    // Ids below 1 are refused before the cast, which would make a negative one huge. With three
    // timers, id 3 gives index 2 and id 4 gives null.
    return id >= 1 && static_cast<size_t>(id) <= timers.size() ? &timers[static_cast<size_t>(id) - 1] : nullptr;
}

const StandaloneUniqueTimers::Timer* StandaloneUniqueTimers::Find(int id) const {
    return id >= 1 && static_cast<size_t>(id) <= timers.size() ? &timers[static_cast<size_t>(id) - 1] : nullptr;
}

float StandaloneUniqueTimers::GetTimerValue(int id) {
    const Timer* timer = Find(id);
    return timer != nullptr ? timer->value : 0.0f;
}

// The text belongs to the timer's own string; adding a timer may move it, so don't keep the
// pointer across CreateTimer or AcquireTimer.
const char* StandaloneUniqueTimers::GetTimerName(int id) {
    const Timer* timer = Find(id);
    return timer != nullptr ? timer->name.c_str() : nullptr;
}

int StandaloneUniqueTimers::CreateTimer(const char* name) {
    if (name == nullptr || *name == '\0') return 0;
    for (size_t i = 0; i < timers.size(); ++i) {
        if (timers[i].name == name) return static_cast<int>(i + 1);
    }
    timers.push_back(Timer{name});
    return static_cast<int>(timers.size());
}

int StandaloneUniqueTimers::AcquireTimer(const char* name) {
    const int id = CreateTimer(name);
    // A refused name gave id 0, for which Find answers null, so nothing is counted.
    if (Timer* timer = Find(id)) ++timer->acquisitions;
    return id;
}

void StandaloneUniqueTimers::ReleaseTimer(int id) {
    Timer* timer = Find(id);
    // The count stops at zero, and the timer stays with its name and value even when nobody holds
    // it.
    if (timer != nullptr && timer->acquisitions > 0) --timer->acquisitions;
}

bool StandaloneUniqueTimers::SetTimerValue(int id, float value) {
    Timer* timer = Find(id);
    if (timer == nullptr) return false;
    timer->value = value;
    return true;
}

int StandaloneUniqueTimers::GetAcquireCount(int id) const {
    const Timer* timer = Find(id);
    return timer != nullptr ? timer->acquisitions : 0;
}
