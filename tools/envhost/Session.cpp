/*
 * Scans the module folder on the first call of Modules and hands the same registry to later
 * callers.
 */
#include "tools/envhost/Session.h"

#include <iostream>
#include <optional>

#include "curvelib/ModuleFolder.h"
#include "curvelib/Platform.h"

namespace envhost {

ModuleRegistry& Session::Modules(bool listing) {
    if (!modules) {
        modules = std::make_unique<ModuleRegistry>();
        std::string folder = options.modulesFolder;
        if (folder.empty()) {
            const std::optional<std::string> fromEnvironment = platform::EnvironmentVariable("ENVHOST_MODULES");
            // A variable that is set but empty counts as not set.
            folder = fromEnvironment && !fromEnvironment->empty() ? *fromEnvironment : ModuleFolder::DefaultFolder();
        }
        ScanFolder(*modules, folder);
        // Only the call that scans names the skipped files; after a first call with `listing`,
        // later calls print nothing either.
        if (!listing) {
            for (const SkippedFile& file : modules->Skipped()) {
                if (!file.hostLibrary || options.verbose) {
                    std::cerr << "envhost: skipped " << file.file << ": " << file.reason << "\n";
                }
            }
        }
    }
    return *modules;
}

}  // namespace envhost
