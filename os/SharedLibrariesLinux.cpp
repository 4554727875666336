// Shared libraries and folders on Linux: dlopen, dlinfo and readdir.
#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "os/SharedLibraries.h"

namespace os {
namespace {

bool EndsWith(const std::string& text, const std::string& suffix) {
    // The size test comes first because the subtraction would wrap for a text shorter than the
    // suffix. "liba.so" matches, "liba.so.1" does not.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The path under which the library of the handle is loaded.
std::string LoadedPath(void* handle) {
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) return {};
    return map->l_name;
}

}  // namespace

const char kSharedLibrarySuffix[] = ".so";

std::string JoinPath(const std::string& folder, const std::string& name) { return folder + "/" + name; }

std::string ExistingFolder(const std::string& path) {
    char resolved[PATH_MAX];
    struct stat status {};
    // realpath fails when a part of the path is missing and follows symbolic links, so the result
    // can differ from the path given.
    if (realpath(path.c_str(), resolved) == nullptr || stat(resolved, &status) != 0 || !S_ISDIR(status.st_mode)) {
        return {};
    }
    return resolved;
}

bool LibraryFiles(const std::string& folder, std::vector<std::string>& names, std::string& reason) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        reason = std::strerror(errno);
        return false;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // The name is tested first, so that stat is called only for entries with the suffix.
        if (!EndsWith(name, kSharedLibrarySuffix)) continue;
        struct stat status {};
        // stat follows symbolic links: a link to a regular file is listed, a dangling one is left
        // out.
        if (stat(JoinPath(folder, name).c_str(), &status) == 0 && S_ISREG(status.st_mode)) names.push_back(name);
    }
    closedir(dir);
    return true;
}

void* LoadedSharedLibrary(const std::string& path) {
    // RTLD_NOLOAD never loads anything, but a handle it returns still counts as a reference, which
    // is given back below.
    void* loaded = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    // The library stays loaded under the reference taken before; the handle stays the same.
    if (loaded != nullptr) dlclose(loaded);
    return loaded;
}

void* LoadSharedLibrary(const std::string& path, std::string& error) {
    // RTLD_NOW makes an unresolved symbol fail here and not at a later call; RTLD_LOCAL keeps the
    // library's symbols from serving libraries loaded after it.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "unknown error";
    }
    return handle;
}

void* EntryPoint(void* handle, const char* name) {
    void* symbol = dlsym(handle, name);
    Dl_info info{};
    if (symbol == nullptr || dladdr(symbol, &info) == 0 || info.dli_fname == nullptr) return nullptr;
    // dlsym also searches the libraries this one depends on. dladdr names the file that holds the
    // address found, so a name other than the handle's own means the symbol came from a
    // dependency.
    return LoadedPath(handle) == info.dli_fname ? symbol : nullptr;
}

void UnloadSharedLibrary(void* handle) { dlclose(handle); }

}  // namespace os
