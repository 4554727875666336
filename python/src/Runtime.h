// What every curve of the package shares: the host side (an engine with a timer service, made
// current) and the module registry that found the envelope module in the package's module
// folder, as envhost finds it. Each curve holds the runtime, so the module stays loaded until
// the last envelope it made is gone.
#pragma once

#include <memory>
#include <string>

#include "curvelib/ModuleRegistry.h"
#include "curvelib/ToolHost.h"

namespace envelope_python {

class Runtime {
public:
    // Scans the folder for the envelope module; throws envhost::Failure when it holds none.
    explicit Runtime(const std::string& moduleFolder);

    envhost::EnvelopePtr CreateEnvelope() const { return modules.CreateEnvelope(); }
    const envhost::ModuleRegistry& Modules() const { return modules; }
    envhost::ToolHost& Host() { return host; }
    // The name a new envelope has, which a curve without a name of its own keeps.
    const std::string& DefaultName() const { return defaultName; }

private:
    envhost::ModuleRegistry modules;
    envhost::ToolHost host;
    std::string defaultName;
};

using RuntimePtr = std::shared_ptr<Runtime>;

// Loads the module from the folder on the first call; later calls answer the same runtime.
// Throws envhost::Failure when the module cannot be loaded.
RuntimePtr OpenRuntime(const std::string& moduleFolder);
// The runtime opened before; throws envhost::Failure when none was.
RuntimePtr CurrentRuntime();

}  // namespace envelope_python
