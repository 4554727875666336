/*
 * Turns the shared libraries of a folder into registered modules or skipped entries with a reason.
 * Offer lists and sorts the names and passes each to Open, which loads the library, keeps its
 * handle and resolves the entry points. The kept handles also tell a second name of an opened
 * library from a library of the host. Registered function pointers lead into these libraries, so
 * the registry must drop its modules before this source is destroyed.
 */
#include "curvelib/ModuleFolder.h"

#include <algorithm>

#include "curvelib/SharedLibraries.h"

// The path from the installed tool's folder to the installed module folder, given by the build.
#ifndef ENVHOST_INSTALLED_MODULE_FOLDER
#error "ENVHOST_INSTALLED_MODULE_FOLDER must name the installed module folder relative to the installed tool"
#endif

namespace envhost {

namespace libraries = shared_libraries;

ModuleFolder::~ModuleFolder() {
    for (auto it = handles.rbegin(); it != handles.rend(); ++it) libraries::Unload(*it);
}

std::string ModuleFolder::ExecutableFolder() { return libraries::ExecutableFolder(); }

std::string ModuleFolder::DefaultFolder() {
    std::string own = libraries::ExecutableFolder();
    const std::string installed = libraries::ExistingFolder(libraries::Join(own, ENVHOST_INSTALLED_MODULE_FOLDER));
    return installed.empty() ? own : installed;
}

std::string ModuleFolder::Expected(const GUID& type) const { return FormatGuid(type) + libraries::kSuffix; }

void ModuleFolder::Offer(ModuleRegistry& registry) {
    std::vector<std::string> names = libraries::LibraryFiles(folder);
    // The registry keeps the first module of a type and skips later ones, so sorting makes the
    // winner independent of the order in which the folder is listed.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) Open(registry, name, libraries::Join(folder, name));
}

void ModuleFolder::Open(ModuleRegistry& registry, const std::string& name, const std::string& path) {
    // A library that is already loaded belongs to the host itself (the host core, the float
    // channel library) or is a second name of a module opened before.
    if (void* loaded = libraries::LoadedHandle(path)) {
        const bool ours = std::find(handles.begin(), handles.end(), loaded) != handles.end();
        registry.Skip(
            {name, ours ? "another name of a module already opened" : "a library of the host, not a module", !ours});
        return;
    }
    std::string error;
    void* handle = libraries::Load(path, error);
    if (handle == nullptr) {
        registry.Skip({name, "cannot be loaded: " + error, false});
        return;
    }
    // Kept before the entry points are checked, so that a library without them is still unloaded
    // by the destructor and still recognised under another name.
    handles.push_back(handle);
    void* getTypeSymbol = libraries::EntryPoint(handle, "GetType");
    void* initDllSymbol = libraries::EntryPoint(handle, "InitDLL");
    if (getTypeSymbol == nullptr) {
        registry.Skip({name, "no entry point GetType", false});
    } else if (initDllSymbol == nullptr) {
        registry.Skip({name, "no entry point InitDLL", false});
    } else {
        registry.Register(name, reinterpret_cast<GetTypeFunction>(getTypeSymbol),
                          reinterpret_cast<InitDLLFunction>(initDllSymbol));
    }
}

void ScanFolder(ModuleRegistry& registry, const std::string& folder) {
    registry.Add(std::make_unique<ModuleFolder>(folder));
}

}  // namespace envhost
