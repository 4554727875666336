// The channel modules a program knows, registered by their GUID as a host registers them: from
// a folder of shared libraries (ModuleFolder.h) or from the entry points of a module linked
// into the program (LinkedModule.h). Envelopes are made only through a registered envelope
// module and driven only through their virtual interface. The sources stay until the registry
// ends, so the registry must outlive every envelope it made.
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
    std::string file;    // the file name in the folder, or the linked module's name
    ChannelType record;  // a copy of what GetType answered
    InitDLLFunction initDll = nullptr;
};

// A shared library that is not a usable module, and why.
struct SkippedFile {
    std::string file;
    std::string reason;
    bool hostLibrary = false;  // a library of the host itself (already loaded): not worth a warning
};

class ModuleRegistry;

// Where modules come from; it holds what their entry points live in (a loaded library).
class ModuleSource {
public:
    virtual ~ModuleSource() = default;
    // Offers each module it has to the registry (ModuleRegistry::Register) and names what it
    // passed over (ModuleRegistry::Skip). Throws Failure when it cannot be read at all.
    virtual void Offer(ModuleRegistry& registry) = 0;
    // Where the modules are, for messages: the folder's path.
    virtual std::string Where() const = 0;
    // Where a module of the type would be found, for messages: its file name in the folder.
    virtual std::string Expected(const GUID& type) const = 0;
};

class ModuleRegistry {
public:
    ModuleRegistry() = default;
    ~ModuleRegistry();  // forgets the modules, then ends the sources, the last added first
    ModuleRegistry(const ModuleRegistry&) = delete;
    ModuleRegistry& operator=(const ModuleRegistry&) = delete;

    // Takes the source's modules, and keeps the source until the registry ends. Folder() is
    // then the source's Where(). Throws as the source's Offer.
    void Add(std::unique_ptr<ModuleSource> source);

    // Registers the module with these entry points, or lists it in Skipped() with the reason:
    // GetType answers no record, a record other than the envelope's, or a type already
    // registered.
    void Register(const std::string& file, GetTypeFunction getType, InitDLLFunction initDll);
    // Lists a file that is no usable module in Skipped().
    void Skip(SkippedFile file);

    const std::string& Folder() const { return folder; }
    const std::vector<ModuleInfo>& Modules() const { return modules; }
    const std::vector<SkippedFile>& Skipped() const { return skipped; }

    // The registered module of the type, or null.
    const ModuleInfo* Find(const GUID& type) const;
    // The envelope module; throws Failure when the sources held none.
    const ModuleInfo& EnvelopeModule() const;
    // A new envelope from the envelope module's InitDLL; throws Failure when it answers null.
    EnvelopePtr CreateEnvelope() const;

private:
    std::string folder;
    std::string expectedEnvelope;  // where the envelope module would be found
    std::vector<ModuleInfo> modules;
    std::vector<SkippedFile> skipped;
    std::vector<std::unique_ptr<ModuleSource>> sources;
};

// The record as text lines: name, type, base type, interface version, description.
std::string DescribeRecord(const ChannelType& record);

}  // namespace envhost
