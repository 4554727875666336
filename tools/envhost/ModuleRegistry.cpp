/*
 * Scans a folder for shared libraries, checks each one and creates envelopes through the one it
 * registers. `Scan` sorts the names and gives each regular file to `Open`, which ends by adding an
 * entry to either `modules` or `skipped`. Each library that `Open` newly loads also goes into
 * `handles`, even if it is then rejected, and stays loaded until the destructor. `CreateEnvelope`
 * needs a scan that found an envelope module and otherwise throws.
 */
#include "tools/envhost/ModuleRegistry.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "host/Kel_FloatChannel.h"
#include "tools/envhost/ToolError.h"

// The path from the installed tool's folder to the installed module folder, given by the build.
#ifndef ENVHOST_INSTALLED_MODULE_FOLDER
#error "ENVHOST_INSTALLED_MODULE_FOLDER must name the installed module folder relative to the installed tool"
#endif

namespace envhost {
namespace {

// The record's text fields are arrays of fixed size; `strnlen` stops at the capacity even when a
// full array has no terminating zero.
std::string Text(const char* chars, size_t capacity) { return std::string(chars, strnlen(chars, capacity)); }

bool EndsWith(const std::string& text, const std::string& suffix) {
    // The size test comes first because the subtraction would wrap round for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The path under which the library of the handle is loaded.
std::string LoadedPath(void* handle) {
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) return {};
    return map->l_name;
}

// Whether the symbol is defined in the library itself rather than in one it depends on.
bool DefinedIn(void* handle, void* symbol) {
    Dl_info info{};
    if (dladdr(symbol, &info) == 0 || info.dli_fname == nullptr) return false;
    // `dlsym` also searches the libraries that the handle depends on. A plain library linked
    // against a module would thus seem to have that module's entry points, so the file that
    // defines the symbol is compared with the handle's own.
    return LoadedPath(handle) == info.dli_fname;
}

// Answers why the record is refused, or an empty string when it is accepted. Both the name and the
// type GUID must match, so `Open` can register nothing but envelope types.
std::string CheckRecord(const ChannelType& record) {
    const std::string name = Text(record.name, ChannelType::kNameCapacity);
    if (name != "Envelope" || record.typeGuid != kEnvelopeTypeGuid) {
        return "its record is '" + name + "' " + FormatGuid(record.typeGuid) + ", not the envelope type " +
               FormatGuid(kEnvelopeTypeGuid);
    }
    if (record.baseTypeGuid != kFloatChannelTypeGuid) {
        return "its envelope record names the base type " + FormatGuid(record.baseTypeGuid) +
               ", not the float channel " + FormatGuid(kFloatChannelTypeGuid);
    }
    return {};
}

}  // namespace

ModuleRegistry::~ModuleRegistry() {
    // Closes in the reverse order of opening, rejected libraries included.
    for (auto it = handles.rbegin(); it != handles.rend(); ++it) dlclose(*it);
}

std::string ModuleRegistry::ExecutableFolder() {
    std::vector<char> buffer(4096);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return ".";
    // `readlink` writes no terminating zero, so the string is built from the length it returned.
    const std::string path(buffer.data(), static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    // "/opt/tool/envhost" gives "/opt/tool"; for "/envhost" the slash itself is kept, since an
    // empty folder would not mean the root.
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string ModuleRegistry::DefaultFolder() {
    std::string own = ExecutableFolder();
    const std::string installed = own + "/" + ENVHOST_INSTALLED_MODULE_FOLDER;
    char resolved[PATH_MAX];
    struct stat status {};
    // `realpath` fails for a path that does not exist, and `resolved` may be used only after it
    // succeeds, so the order of these tests matters.
    if (realpath(installed.c_str(), resolved) == nullptr || stat(resolved, &status) != 0 || !S_ISDIR(status.st_mode)) {
        return own;
    }
    return resolved;
}

void ModuleRegistry::Scan(const std::string& scanFolder) {
    folder = scanFolder;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        throw Failure("cannot read the module folder '" + folder + "': " + std::strerror(errno));
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (EndsWith(name, ".so")) names.push_back(name);
    }
    closedir(dir);
    // `readdir` promises no order. Sorting makes it repeatable which of two modules of the same
    // type is registered: the first by name.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        struct stat status {};
        // `stat` follows symbolic links, so a link to a library counts as a regular file. A folder
        // named "x.so" is passed over without an entry in `skipped`.
        if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        Open(name, path);
    }
}

void ModuleRegistry::Open(const std::string& name, const std::string& path) {
    // A library that is already loaded belongs to the host itself (the host core, the float
    // channel library) or is a second name of a module opened before.
    if (void* loaded = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        const bool ours = std::find(handles.begin(), handles.end(), loaded) != handles.end();
        dlclose(loaded);
        skipped.push_back(
            {name, ours ? "another name of a module already opened" : "a library of the host, not a module", !ours});
        return;
    }
    // RTLD_NOW makes a missing symbol fail here, where it can be reported, and not at a later
    // call. RTLD_LOCAL keeps the module's symbols from serving libraries loaded after it.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        skipped.push_back(
            {name, std::string("cannot be loaded: ") + (error != nullptr ? error : "unknown error"), false});
        return;
    }
    // Stored before any check, so that the destructor closes a rejected library too and a second
    // name for it is recognized above.
    handles.push_back(handle);
    void* getTypeSymbol = dlsym(handle, "GetType");
    void* initDllSymbol = dlsym(handle, "InitDLL");
    std::string reason;
    if (getTypeSymbol == nullptr || !DefinedIn(handle, getTypeSymbol)) {
        reason = "no entry point GetType";
    } else if (initDllSymbol == nullptr || !DefinedIn(handle, initDllSymbol)) {
        reason = "no entry point InitDLL";
    }
    if (reason.empty()) {
        // `GetType` is called only once both entry points are known to be the library's own.
        const ChannelType* record = reinterpret_cast<GetTypeFunction>(getTypeSymbol)();
        if (record == nullptr) {
            reason = "GetType answered no record";
        } else {
            reason = CheckRecord(*record);
            if (reason.empty()) {
                // `CheckRecord` lets through a single type GUID, so at most one module is ever
                // registered and each later one is skipped here.
                if (const ModuleInfo* other = Find(record->typeGuid)) {
                    reason = "its type " + FormatGuid(record->typeGuid) + " is already registered by " + other->file;
                } else {
                    modules.push_back({name, *record, reinterpret_cast<InitDLLFunction>(initDllSymbol)});
                    return;
                }
            }
        }
    }
    skipped.push_back({name, reason, false});
}

const ModuleInfo* ModuleRegistry::Find(const GUID& type) const {
    for (const ModuleInfo& module : modules) {
        // The pointer leads into `modules`, so a later `Scan` that adds a module may invalidate
        // it.
        if (module.record.typeGuid == type) return &module;
    }
    return nullptr;
}

const ModuleInfo& ModuleRegistry::EnvelopeModule() const {
    const ModuleInfo* module = Find(kEnvelopeTypeGuid);
    if (module == nullptr) {
        throw Failure("no envelope module (" + FormatGuid(kEnvelopeTypeGuid) + ".so) in '" + folder +
                      "'; use --modules DIR or ENVHOST_MODULES");
    }
    return *module;
}

EnvelopePtr ModuleRegistry::CreateEnvelope() const {
    const ModuleInfo& module = EnvelopeModule();
    // Each call runs the module's `InitDLL` again, and the smart pointer takes ownership before
    // the null check.
    EnvelopePtr envelope(module.initDll());
    if (!envelope) throw Failure("the envelope module " + module.file + " made no envelope (InitDLL answered null)");
    return envelope;
}

std::string DescribeRecord(const ChannelType& record) {
    std::ostringstream out;
    out << "name:              " << Text(record.name, ChannelType::kNameCapacity) << "\n"
        << "type GUID:         " << FormatGuid(record.typeGuid) << "\n"
        << "base type GUID:    " << FormatGuid(record.baseTypeGuid)
        << (record.baseTypeGuid == kFloatChannelTypeGuid ? " (float channel)" : "") << "\n"
        << "interface version: " << record.interfaceVersion << "\n";
    // An empty description leaves its line out; the other lines always appear.
    const std::string description = Text(record.description, ChannelType::kDescriptionCapacity);
    if (!description.empty()) out << "description:       " << description << "\n";
    return out.str();
}

}  // namespace envhost
