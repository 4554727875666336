// A module linked into the program (a WebAssembly build, a test): its entry points handed in
// directly, registered as a folder's module would be.
#pragma once

#include <string>

#include "curvelib/ModuleRegistry.h"

namespace envhost {

class LinkedModule : public ModuleSource {
public:
    // `name` stands for the module's file in messages and in ModuleInfo::file.
    LinkedModule(std::string moduleName, GetTypeFunction getTypeEntry, InitDLLFunction initDllEntry)
        : name(std::move(moduleName)), getType(getTypeEntry), initDll(initDllEntry) {}

    // Registers the entry points (ModuleRegistry::Register).
    void Offer(ModuleRegistry& registry) override { registry.Register(name, getType, initDll); }
    std::string Where() const override { return "the program"; }
    std::string Expected(const GUID&) const override { return name; }

private:
    std::string name;
    GetTypeFunction getType;
    InitDLLFunction initDll;
};

}  // namespace envhost
