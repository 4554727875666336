// The host engine: shared service lookup and the two diagnostic functors.
#pragma once

#include <string>
#include <vector>

#include "host/ChannelType.h"
#include "host/Export.h"
#include "host/ShowDebugMessage.h"

class TOV_CORE_API Tov_Engine {
public:
    Tov_Engine() = default;
    virtual ~Tov_Engine() = default;
    Tov_Engine(const Tov_Engine&) = delete;
    Tov_Engine& operator=(const Tov_Engine&) = delete;

    // The shared object registered under this type and name, or null. Not owned by the caller.
    virtual void* GetSharedObject(GUID type, const char* name);

    // Registers (or replaces, or with null removes) a shared object; the engine does not own it.
    void RegisterSharedObject(GUID type, const char* name, void* object);

    ShowDebugMessage debugMessage;   // diagnostics of key insertion and editing
    ShowDebugMessage debugMessage2;  // diagnostics of channel copying

    // The engine that new channels take as theirs. A process-wide default engine, with a
    // stand-alone "Unique Timers" service, is current until the host sets another.
    static Tov_Engine* Current();
    // Makes the engine current; null restores the default engine.
    static void SetCurrent(Tov_Engine* engine);
    // The process-wide default engine.
    static Tov_Engine* Default();

private:
    struct Entry {
        GUID type;
        std::string name;
        void* object;
    };
    std::vector<Entry> sharedObjects;
};
