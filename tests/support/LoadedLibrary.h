// A shared library loaded as a host loads a module (dlopen; LoadLibraryW on Windows), for the
// tests that see the module only as a host does. Plain C++, without GoogleTest.
#pragma once

#include <string>

#if defined(_WIN32)
#include <windows.h>

#include "os/WideTextWindows.h"
#else
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#endif

// The file name suffix of shared libraries.
#if defined(_WIN32)
inline constexpr char kSharedLibrarySuffix[] = ".dll";
#else
inline constexpr char kSharedLibrarySuffix[] = ".so";
#endif

// The folder of the running program; "." when the system does not tell it.
inline std::string ProgramFolder() {
#if defined(_WIN32)
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH) return ".";
    const std::string folder = Utf8FromWide(path, length);
    return folder.substr(0, folder.find_last_of("\\/"));
#else
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    const std::string folder(path, static_cast<size_t>(length));
    return folder.substr(0, folder.find_last_of('/'));
#endif
}

// Loads the library at construction and gives it back at the end.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const std::string& path) {
#if defined(_WIN32)
        // The loader takes backslashes only.
        if (auto wide = WideFromUtf8(path)) {
            for (wchar_t& c : *wide) c = c == L'/' ? L'\\' : c;
            handle = LoadLibraryW(wide->c_str());
        }
        if (handle == nullptr) error = SystemErrorText(GetLastError());
#else
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) error = dlerror();
#endif
    }
    ~LoadedLibrary() {
#if defined(_WIN32)
        if (handle != nullptr) FreeLibrary(handle);
#else
        if (handle != nullptr) dlclose(handle);
#endif
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool IsLoaded() const { return handle != nullptr; }
    // Why the library could not be loaded.
    const std::string& Error() const { return error; }

    // The exported symbol of that name; null when there is none.
    void* Symbol(const char* name) const {
#if defined(_WIN32)
        return reinterpret_cast<void*>(GetProcAddress(handle, name));
#else
        return dlsym(handle, name);
#endif
    }

#if defined(_WIN32)
    HMODULE Handle() const { return handle; }
#endif

private:
#if defined(_WIN32)
    HMODULE handle = nullptr;
#else
    void* handle = nullptr;
#endif
    std::string error;
};
