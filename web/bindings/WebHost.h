// The host side of the WebAssembly library: the curve library's host (an engine with a
// stand-alone "Unique Timers" service, current for the life of the page or process) and a
// module registry holding the envelope module linked into this build, its entry points handed
// in as a host would find them in a module file.
#pragma once

#include <string>

#include "curvelib/ModuleRegistry.h"
#include "curvelib/ToolHost.h"

namespace web {

using envhost::EnvelopePtr;

class WebHost {
public:
    // The one host, made at the first call.
    static WebHost& Instance();

    envhost::ToolHost& Host() { return host; }
    StandaloneUniqueTimers& Timers() { return host.Timers(); }
    const envhost::ModuleRegistry& Modules() const { return modules; }
    // A new envelope from the module's InitDLL; throws envhost::Failure when it answers none.
    EnvelopePtr CreateEnvelope() const { return modules.CreateEnvelope(); }
    // The module's type record: name and interface version.
    std::string ModuleName() const;

    // The module's diagnostics since the last call (the latest 64 KiB), one per line; emptied
    // by the call.
    std::string TakeMessages();

private:
    WebHost();

    envhost::ToolHost host;
    envhost::ModuleRegistry modules;
    std::string messages;
};

}  // namespace web
