// What the module scan asks of the platform: the shared-library loader and the listing of a
// folder. One implementation per platform (SharedLibrariesPosix.cpp, SharedLibrariesWin32.cpp).
// Paths are UTF-8 text.
#pragma once

#include <string>
#include <vector>

namespace envhost::shared_libraries {

// The file name suffix of shared libraries: ".so", ".dll" on Windows.
extern const char kSuffix[];

// The folder of the running executable; "." when the system does not tell it.
std::string ExecutableFolder();

// The name appended to the folder with the platform's separator.
std::string Join(const std::string& folder, const std::string& name);

// The path made absolute when it names an existing folder; empty otherwise.
std::string ExistingFolder(const std::string& path);

// The names of the regular files in the folder that end in kSuffix, in no particular order.
// Throws Failure when the folder cannot be read.
std::vector<std::string> LibraryFiles(const std::string& folder);

// The library at the path when the process has it loaded already, else null. Takes no
// reference on it.
void* LoadedHandle(const std::string& path);

// Loads the library and everything it needs; null with the system's reason in `error` when it
// cannot be loaded.
void* Load(const std::string& path, std::string& error);

// The address of the symbol when the library itself defines it (not one it depends on), else
// null.
void* EntryPoint(void* handle, const char* name);

// Gives back a handle from Load.
void Unload(void* handle);

}  // namespace envhost::shared_libraries
