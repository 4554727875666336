// The module scan's shared libraries and folders on POSIX systems: dlopen and readdir.
#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "curvelib/ToolError.h"
#include "tools/envhost/SharedLibraries.h"

namespace envhost::shared_libraries {
namespace {

// The length is compared first because the subtraction would wrap for a text shorter than the
// suffix. "libx.so" is compared from position 4 on; "libx.so.1" does not match.
bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The path under which the library of the handle is loaded.
std::string LoadedPath(void* handle) {
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) return {};
    return map->l_name;
}

}  // namespace

const char kSuffix[] = ".so";

std::string ExecutableFolder() {
    std::vector<char> buffer(4096);
    // readlink writes no terminating null, so the path is built from the length it answers.
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return ".";
    const std::string path(buffer.data(), static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    // "/opt/bin/tool" gives "/opt/bin"; for "/tool" the slash itself is the folder, where cutting
    // before it would leave an empty text.
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string Join(const std::string& folder, const std::string& name) { return folder + "/" + name; }

std::string ExistingFolder(const std::string& path) {
    char resolved[PATH_MAX];
    struct stat status {};
    // realpath also resolves symbolic links and fails for a path that does not exist; `resolved`
    // may be used only after it succeeded.
    if (realpath(path.c_str(), resolved) == nullptr || stat(resolved, &status) != 0 || !S_ISDIR(status.st_mode)) {
        return {};
    }
    return resolved;
}

std::vector<std::string> LibraryFiles(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        throw Failure("cannot read the module folder '" + folder + "': " + std::strerror(errno));
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        // Copied, since the next readdir may overwrite the entry.
        const std::string name = entry->d_name;
        if (!EndsWith(name, kSuffix)) continue;
        struct stat status {};
        // stat follows symbolic links, so a link to a regular library is listed and a broken one
        // is left out.
        if (stat(Join(folder, name).c_str(), &status) == 0 && S_ISREG(status.st_mode)) names.push_back(name);
    }
    closedir(dir);
    return names;
}

void* LoadedHandle(const std::string& path) {
    // With RTLD_NOLOAD nothing is loaded: the answer is null unless the library is there already,
    // but a hit still counts as a reference.
    void* loaded = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    // The library stays loaded under the reference taken before; the handle stays the same.
    if (loaded != nullptr) dlclose(loaded);
    return loaded;
}

void* Load(const std::string& path, std::string& error) {
    // RTLD_NOW makes a missing function fail here and not at its first call. RTLD_LOCAL keeps the
    // library's symbols from serving libraries loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror forgets its message once asked, so it is called once and the pointer kept.
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "unknown error";
    }
    return handle;
}

void* EntryPoint(void* handle, const char* name) {
    // dlsym searches the libraries that this one depends on as well. dladdr names the file in
    // which the address lies, and a symbol from any file but the handle's own is turned down.
    void* symbol = dlsym(handle, name);
    Dl_info info{};
    if (symbol == nullptr || dladdr(symbol, &info) == 0 || info.dli_fname == nullptr) return nullptr;
    return LoadedPath(handle) == info.dli_fname ? symbol : nullptr;
}

void Unload(void* handle) { dlclose(handle); }

}  // namespace envhost::shared_libraries
