// The host side of the tool: an engine with a stand-alone "Unique Timers" service, made the
// current engine so that every envelope created meanwhile takes it. It must outlive those
// envelopes.
#pragma once

#include "host/StandaloneUniqueTimers.h"
#include "host/Tov_Engine.h"

namespace envhost {

class ToolHost {
public:
    // Registers the timer service, routes the module's diagnostics to standard error with a
    // prefix, and makes the engine current.
    ToolHost();
    // Restores the default engine.
    ~ToolHost();
    ToolHost(const ToolHost&) = delete;
    ToolHost& operator=(const ToolHost&) = delete;

    StandaloneUniqueTimers& Timers() { return timers; }
    Tov_Engine& Engine() { return engine; }

private:
    StandaloneUniqueTimers timers;
    Tov_Engine engine;
};

}  // namespace envhost
