// What every command may use: the host services and the modules, made on first use. The
// modules end before the host.
#pragma once

#include <memory>
#include <string>

#include "curvelib/ModuleRegistry.h"
#include "curvelib/ToolHost.h"

namespace envhost {

// The options that stand before (or after) any command's name.
struct GlobalOptions {
    std::string modulesFolder;  // --modules; empty: $ENVHOST_MODULES, else the default folder
    bool verbose = false;       // --verbose: name the host's own libraries skipped too
};

class Session {
public:
    explicit Session(const GlobalOptions& chosen) : options(chosen) {}
    ~Session() { modules.reset(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    ToolHost& Host() { return host; }

    // The registry of the module folder, scanned on first use. Unless `listing`, each skipped
    // file is named on standard error (a library of the host only with --verbose).
    ModuleRegistry& Modules(bool listing = false);

private:
    const GlobalOptions& options;
    ToolHost host;
    std::unique_ptr<ModuleRegistry> modules;
};

}  // namespace envhost
