// What the module scan asks of the system: the OS layer's shared-library loader and folder
// listing (os/SharedLibraries.h), under the names the scan uses. Paths are UTF-8 text.
#pragma once

#include <string>
#include <vector>

#include "os/Process.h"
#include "os/SharedLibraries.h"

namespace envhost::shared_libraries {

// The file name suffix of shared libraries: ".so", ".dll" on Windows.
inline const char* const kSuffix = os::kSharedLibrarySuffix;

using os::EntryPoint;
using os::ExecutableFolder;
using os::ExistingFolder;

// The name appended to the folder with the system's separator.
inline std::string Join(const std::string& folder, const std::string& name) { return os::JoinPath(folder, name); }

// The names of the regular files in the folder that end in kSuffix, in no particular order.
// Throws Failure when the folder cannot be read.
std::vector<std::string> LibraryFiles(const std::string& folder);

// The library at the path when the process has it loaded already, else null.
inline void* LoadedHandle(const std::string& path) { return os::LoadedSharedLibrary(path); }
// Loads the library; null with the system's reason in `error` when it cannot be loaded.
inline void* Load(const std::string& path, std::string& error) { return os::LoadSharedLibrary(path, error); }
// Gives back a handle from Load.
inline void Unload(void* handle) { os::UnloadSharedLibrary(handle); }

}  // namespace envhost::shared_libraries
