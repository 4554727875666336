#include "tools/envhost/ModuleRegistry.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "host/Kel_FloatChannel.h"
#include "tools/envhost/SharedLibraries.h"
#include "tools/envhost/ToolError.h"

// The path from the installed tool's folder to the installed module folder, given by the build.
#ifndef ENVHOST_INSTALLED_MODULE_FOLDER
#error "ENVHOST_INSTALLED_MODULE_FOLDER must name the installed module folder relative to the installed tool"
#endif

namespace envhost {
namespace {

namespace libraries = shared_libraries;

std::string Text(const char* chars, size_t capacity) { return std::string(chars, strnlen(chars, capacity)); }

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
    for (auto it = handles.rbegin(); it != handles.rend(); ++it) libraries::Unload(*it);
}

std::string ModuleRegistry::ExecutableFolder() { return libraries::ExecutableFolder(); }

std::string ModuleRegistry::DefaultFolder() {
    std::string own = libraries::ExecutableFolder();
    const std::string installed = libraries::ExistingFolder(libraries::Join(own, ENVHOST_INSTALLED_MODULE_FOLDER));
    return installed.empty() ? own : installed;
}

void ModuleRegistry::Scan(const std::string& scanFolder) {
    folder = scanFolder;
    std::vector<std::string> names = libraries::LibraryFiles(folder);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) Open(name, libraries::Join(folder, name));
}

void ModuleRegistry::Open(const std::string& name, const std::string& path) {
    // A library that is already loaded belongs to the host itself (the host core, the float
    // channel library) or is a second name of a module opened before.
    if (void* loaded = libraries::LoadedHandle(path)) {
        const bool ours = std::find(handles.begin(), handles.end(), loaded) != handles.end();
        skipped.push_back(
            {name, ours ? "another name of a module already opened" : "a library of the host, not a module", !ours});
        return;
    }
    std::string error;
    void* handle = libraries::Load(path, error);
    if (handle == nullptr) {
        skipped.push_back({name, "cannot be loaded: " + error, false});
        return;
    }
    handles.push_back(handle);
    void* getTypeSymbol = libraries::EntryPoint(handle, "GetType");
    void* initDllSymbol = libraries::EntryPoint(handle, "InitDLL");
    std::string reason;
    if (getTypeSymbol == nullptr) {
        reason = "no entry point GetType";
    } else if (initDllSymbol == nullptr) {
        reason = "no entry point InitDLL";
    }
    if (reason.empty()) {
        const ChannelType* record = reinterpret_cast<GetTypeFunction>(getTypeSymbol)();
        if (record == nullptr) {
            reason = "GetType answered no record";
        } else {
            reason = CheckRecord(*record);
            if (reason.empty()) {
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
        if (module.record.typeGuid == type) return &module;
    }
    return nullptr;
}

const ModuleInfo& ModuleRegistry::EnvelopeModule() const {
    const ModuleInfo* module = Find(kEnvelopeTypeGuid);
    if (module == nullptr) {
        throw Failure("no envelope module (" + FormatGuid(kEnvelopeTypeGuid) + libraries::kSuffix + ") in '" + folder +
                      "'; use --modules DIR or ENVHOST_MODULES");
    }
    return *module;
}

EnvelopePtr ModuleRegistry::CreateEnvelope() const {
    const ModuleInfo& module = EnvelopeModule();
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
    const std::string description = Text(record.description, ChannelType::kDescriptionCapacity);
    if (!description.empty()) out << "description:       " << description << "\n";
    return out.str();
}

}  // namespace envhost
