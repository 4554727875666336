// The modules of a folder, found as a host finds them: each shared library is opened, its entry
// points GetType and InitDLL resolved and handed to the registry. The libraries stay open until
// the folder's source ends, with the registry that holds it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "curvelib/ModuleRegistry.h"

namespace envhost {

class ModuleFolder : public ModuleSource {
public:
    explicit ModuleFolder(std::string path) : folder(std::move(path)) {}
    ~ModuleFolder() override;  // closes the libraries, the last opened first
    ModuleFolder(const ModuleFolder&) = delete;
    ModuleFolder& operator=(const ModuleFolder&) = delete;

    // The folder of the running executable, where the build puts the module.
    static std::string ExecutableFolder();
    // The folder to scan when none is given: the installed module folder, reached from the
    // executable's folder by the path between the installed tool and the installed module, when
    // it is there; else the executable's folder, as in the build tree.
    static std::string DefaultFolder();

    // Opens every shared library (".so", on Windows ".dll") in the folder, in name order, and
    // registers the modules among them; the others are skipped with the reason. Throws Failure
    // when the folder cannot be read.
    void Offer(ModuleRegistry& registry) override;
    std::string Where() const override { return folder; }
    // The module's file name: its type GUID and the shared libraries' suffix.
    std::string Expected(const GUID& type) const override;

private:
    void Open(ModuleRegistry& registry, const std::string& name, const std::string& path);

    std::string folder;
    std::vector<void*> handles;
};

// Adds the modules of the folder to the registry (ModuleRegistry::Add with a ModuleFolder).
void ScanFolder(ModuleRegistry& registry, const std::string& folder);

}  // namespace envhost
