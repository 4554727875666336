/*
 * Registers the timer service and the message handlers on the engine before making it current, so
 * that it is fully set up by the time others can reach it.
 */
#include "curvelib/ToolHost.h"

#include <cstdio>

#include "host/Tov_UniqueTimers.h"

namespace envhost {

ToolHost::ToolHost() {
    engine.RegisterSharedObject(kUniqueTimersGuid, kUniqueTimersName, static_cast<Tov_UniqueTimers*>(&timers));
    auto show = [](const char* text) { std::fprintf(stderr, "envhost: module says: %s\n", text); };
    engine.debugMessage.SetHandler(show);
    engine.debugMessage2.SetHandler(show);
    Tov_Engine::SetCurrent(&engine);
}

ToolHost::~ToolHost() { Tov_Engine::SetCurrent(nullptr); }

}  // namespace envhost
