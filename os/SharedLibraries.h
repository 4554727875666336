// The shared-library loader and the listing of a folder's libraries. One implementation per
// system (SharedLibrariesLinux.cpp, SharedLibrariesWindows.cpp). Paths are UTF-8 text.
#pragma once

#include <string>
#include <vector>

namespace os {

// The file name suffix of shared libraries: ".so", ".dll" on Windows.
extern const char kSharedLibrarySuffix[];

// The name appended to the folder with the system's separator.
std::string JoinPath(const std::string& folder, const std::string& name);

// The path made absolute when it names an existing folder; empty otherwise.
std::string ExistingFolder(const std::string& path);

// The names of the regular files in the folder that end in kSharedLibrarySuffix, in no
// particular order. False with the system's reason when the folder cannot be read.
bool LibraryFiles(const std::string& folder, std::vector<std::string>& names, std::string& reason);

// The library at the path when the process has it loaded already, else null. Takes no
// reference on it.
void* LoadedSharedLibrary(const std::string& path);

// Loads the library and everything it needs; null with the system's reason in `error` when it
// cannot be loaded.
void* LoadSharedLibrary(const std::string& path, std::string& error);

// The address of the symbol when the library itself defines it (not one it depends on), else
// null.
void* EntryPoint(void* handle, const char* name);

// Gives back a handle from LoadSharedLibrary.
void UnloadSharedLibrary(void* handle);

}  // namespace os
