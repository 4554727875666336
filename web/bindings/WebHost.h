// The host side of the WebAssembly library: one engine with a stand-alone "Unique Timers"
// service, current for the life of the page or process, and the envelope module's entry
// points, handed in by the static build rather than found in a shared library.
#pragma once

#include <memory>
#include <string>

#include "host/StandaloneUniqueTimers.h"
#include "host/Tov_Engine.h"
#include "module/EnvelopeModule.h"

namespace web {

// An envelope, ended through its virtual destructor.
using EnvelopePtr = std::unique_ptr<Kel_EnvelopeChannel>;

// What a host resolves in a module: its type record and its constructor.
struct ModuleEntryPoints {
    GetTypeFunction getType = nullptr;
    InitDLLFunction initDll = nullptr;
};

class WebHost {
public:
    // The one host, made at the first call with the module linked into this build.
    static WebHost& Instance();

    StandaloneUniqueTimers& Timers() { return timers; }
    // A new envelope from the module's InitDLL; null when it answers none.
    EnvelopePtr CreateEnvelope() const;
    // The module's type record as text: name and interface version.
    std::string ModuleName() const;

    // The module's diagnostics since the last call, one per line; emptied by the call.
    std::string TakeMessages();

private:
    explicit WebHost(ModuleEntryPoints module);

    ModuleEntryPoints entryPoints;
    StandaloneUniqueTimers timers;
    Tov_Engine engine;
    std::string messages;
};

}  // namespace web
