/*
 * Keeps the usable channel modules and makes envelopes through them. Add stores a source and lets
 * it offer its modules, which come back through Register or Skip; Register accepts a module only
 * after checking the type record it answers. CreateEnvelope finds the envelope type among them and
 * calls the InitDLL stored beside its record.
 */
#include "curvelib/ModuleRegistry.h"

#include <cstring>
#include <sstream>

#include "curvelib/ToolError.h"
#include "host/Kel_FloatChannel.h"

namespace envhost {
namespace {

// A text field filled to its last byte has no terminator, so the search for one stops at the
// capacity.
std::string Text(const char* chars, size_t capacity) { return std::string(chars, strnlen(chars, capacity)); }

// An empty answer means the record is accepted; otherwise the text is the reason for skipping it.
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

// Sources are popped one by one because a vector promises no order when it destroys its elements
// itself.
ModuleRegistry::~ModuleRegistry() {
    modules.clear();
    while (!sources.empty()) sources.pop_back();
}

void ModuleRegistry::Add(std::unique_ptr<ModuleSource> source) {
    folder = source->Where();
    expectedEnvelope = source->Expected(kEnvelopeTypeGuid);
    // Stored before Offer runs: if Offer throws after registering some modules, the source that
    // holds their code stays as long as their entries do.
    sources.push_back(std::move(source));
    sources.back()->Offer(*this);
}

void ModuleRegistry::Register(const std::string& file, GetTypeFunction getType, InitDLLFunction initDll) {
    const ChannelType* record = getType();
    std::string reason;
    if (record == nullptr) {
        reason = "GetType answered no record";
    } else {
        reason = CheckRecord(*record);
        if (reason.empty()) {
            if (const ModuleInfo* other = Find(record->typeGuid)) {
                reason = "its type " + FormatGuid(record->typeGuid) + " is already registered by " + other->file;
            } else {
                modules.push_back({file, *record, initDll});
                return;
            }
        }
    }
    Skip({file, reason, false});
}

void ModuleRegistry::Skip(SkippedFile file) { skipped.push_back(std::move(file)); }

// The pointer leads into the vector of modules, so a later Register can invalidate it; use it
// before adding another source.
const ModuleInfo* ModuleRegistry::Find(const GUID& type) const {
    for (const ModuleInfo& module : modules) {
        if (module.record.typeGuid == type) return &module;
    }
    return nullptr;
}

const ModuleInfo& ModuleRegistry::EnvelopeModule() const {
    const ModuleInfo* module = Find(kEnvelopeTypeGuid);
    if (module == nullptr) {
        // With several sources, the folder and file name given here are those of the source added
        // last.
        throw Failure("no envelope module (" + expectedEnvelope + ") in '" + folder +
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
