// Finds channel modules in a folder as a host does: opens each shared library, resolves the
// entry points GetType and InitDLL, checks the type record and registers the type by its GUID.
// Envelopes are made only through a registered envelope module and driven only through their
// virtual interface. The libraries stay open until the registry ends, so the registry must
// outlive every envelope it made.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/ChannelType.h"
#include "module/EnvelopeModule.h"

namespace envhost {

// An envelope, ended through its virtual destructor.
using EnvelopePtr = std::unique_ptr<Kel_EnvelopeChannel>;

// A registered module: its file, its type record and its entry points.
struct ModuleInfo {
    std::string file;    // the file name in the folder
    ChannelType record;  // a copy of what GetType answered
    InitDLLFunction initDll = nullptr;
};

// A shared library that is not a usable module, and why.
struct SkippedFile {
    std::string file;
    std::string reason;
    bool hostLibrary = false;  // a library of the host itself (already loaded): not worth a warning
};

class ModuleRegistry {
public:
    ModuleRegistry() = default;
    ~ModuleRegistry();  // closes the libraries
    ModuleRegistry(const ModuleRegistry&) = delete;
    ModuleRegistry& operator=(const ModuleRegistry&) = delete;

    // The folder of the running executable, where the build puts the module.
    static std::string ExecutableFolder();
    // The folder to scan when none is given: the installed module folder, reached from the
    // executable's folder by the path between the installed tool and the installed module, when
    // it is there; else the executable's folder, as in the build tree.
    static std::string DefaultFolder();

    // Opens every "*.so" file in the folder, in name order, and registers the envelope modules
    // among them; the others are listed in Skipped(). Throws Failure when the folder cannot be
    // read.
    void Scan(const std::string& folder);

    const std::string& Folder() const { return folder; }
    const std::vector<ModuleInfo>& Modules() const { return modules; }
    const std::vector<SkippedFile>& Skipped() const { return skipped; }

    // The registered module of the type, or null.
    const ModuleInfo* Find(const GUID& type) const;
    // The envelope module; throws Failure when the folder held none.
    const ModuleInfo& EnvelopeModule() const;
    // A new envelope from the envelope module's InitDLL; throws Failure when it answers null.
    EnvelopePtr CreateEnvelope() const;

private:
    void Open(const std::string& name, const std::string& path);

    std::string folder;
    std::vector<ModuleInfo> modules;
    std::vector<SkippedFile> skipped;
    std::vector<void*> handles;
};

// The record as text lines: name, type, base type, interface version, description.
std::string DescribeRecord(const ChannelType& record);

}  // namespace envhost
