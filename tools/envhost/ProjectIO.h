// What the project commands share: reading a project file, the envelope's block tags, where
// each record and block lies in the file, and loading an envelope record through the module.
// The envelope's blocks are read by the layout the module itself uses (EnvelopeBlockLayout.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "envelope/EnvelopeBlockLayout.h"
#include "host/ProjectFile.h"
#include "tools/envhost/ModuleRegistry.h"

namespace envhost {

// The envelope's blocks, and the block that envhost adds to an envelope's record after them:
// one byte, the insert type, which the envelope's own blocks do not keep. The module does not
// read it; envhost restores it with SetInsertType after the load.
using envelope_blocks::kFloatTag;
using envelope_blocks::kKeysTag;
using envelope_blocks::kTimerTag;
using envelope_blocks::kTriplesTag;
inline constexpr const char* kInsertTypeTag = "ITYP";

// Reads the project file; throws InputError with the reader's message.
ProjectFile ReadProject(const std::string& path);

// The byte offsets of a record and of its blocks in the file.
struct RecordLayout {
    uint64_t offset = 0;                 // of the record's size field
    uint64_t size = 0;                   // the size field's value
    std::vector<uint64_t> blockOffsets;  // of each block's tag
};
std::vector<RecordLayout> LayoutOf(const ProjectFile& project);

// The first block of the tag in the record, or null.
const TovFileBlock* FindBlock(const ProjectChannelRecord& record, const char* tag);

// An envelope loaded from a record.
struct LoadedEnvelope {
    EnvelopePtr envelope;
    bool loaded = false;  // what LoadChannel answered
};
// Loads the record into a new envelope of the registered module, and restores the insert type
// from the envhost block when it holds a valid one.
LoadedEnvelope LoadEnvelopeRecord(const ProjectFile& project, size_t index, const ModuleRegistry& modules);

}  // namespace envhost
