/*
 * Holds a table of shared objects keyed by type GUID and name, and decides which engine counts as
 * current. Registration and lookup scan the same vector, and registering under an existing key
 * changes that entry, so a key has at most one. With no engine set, Current() falls back to a
 * default that is built on first use with its timer service already registered.
 */
#include "host/Tov_Engine.h"

#include <cstring>

#include "host/StandaloneUniqueTimers.h"
#include "host/Tov_UniqueTimers.h"

namespace {

// The default engine and its timer service; both live until the process ends.
struct DefaultHost {
    // Declared before the engine, which keeps a plain pointer to it, so it is built first and
    // destroyed last.
    StandaloneUniqueTimers timers;
    Tov_Engine engine;
    DefaultHost() {
        // The table stores void*, so the pointer is first converted to the interface type that
        // users must cast back to.
        engine.RegisterSharedObject(kUniqueTimersGuid, kUniqueTimersName, static_cast<Tov_UniqueTimers*>(&timers));
    }
};

DefaultHost& TheDefaultHost() {
    static DefaultHost host;
    return host;
}

Tov_Engine* currentEngine = nullptr;

// The null check comes first because comparing a std::string with a null pointer is undefined.
bool SameName(const std::string& stored, const char* name) { return name != nullptr && stored == name; }

}  // namespace

void* Tov_Engine::GetSharedObject(GUID type, const char* name) {
    for (const Entry& entry : sharedObjects) {
        if (entry.type == type && SameName(entry.name, name)) return entry.object;
    }
    return nullptr;
}

void Tov_Engine::RegisterSharedObject(GUID type, const char* name, void* object) {
    if (name == nullptr) return;
    for (auto it = sharedObjects.begin(); it != sharedObjects.end(); ++it) {
        if (it->type == type && it->name == name) {
            if (object == nullptr) {
                sharedObjects.erase(it);
            } else {
                it->object = object;
            }
            return;
        }
    }
    if (object != nullptr) sharedObjects.push_back({type, name, object});
}

Tov_Engine* Tov_Engine::Default() { return &TheDefaultHost().engine; }

Tov_Engine* Tov_Engine::Current() { return currentEngine != nullptr ? currentEngine : Default(); }

void Tov_Engine::SetCurrent(Tov_Engine* engine) { currentEngine = engine; }
