// What the project commands share: reading a project file, the envelope's block tags, where
// each record and block lies in the file, and loading an envelope record through the module.
// The envelope's blocks are read by the layout the module itself uses (EnvelopeBlockLayout.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "curvelib/ModuleRegistry.h"
#include "curvelib/ToolError.h"
#include "envelope/EnvelopeBlockLayout.h"
#include "host/ProjectFile.h"

namespace envhost {

// The envelope's blocks, and the block that envhost adds to an envelope's record after them:
// one byte, the insert type, which the envelope's own blocks do not keep. The module does not
// read it; envhost restores it with SetInsertType after the load.
using envelope_blocks::kFloatTag;
using envelope_blocks::kKeysTag;
using envelope_blocks::kTimerTag;
using envelope_blocks::kTriplesTag;
inline constexpr const char* kInsertTypeTag = "ITYP";

// What RefuseProjectFile throws: bytes that were read but are no project file, or a damaged
// one, rather than a file that could not be read.
class ProjectFileRefused : public InputError {
public:
    using InputError::InputError;
};

// Throws ProjectFileRefused with the reader's message for bytes that are no readable project
// file, and for bytes that hold JSON text, a curve file given instead, a hint of what it is
// and which commands read it. `firstBytes` are the first bytes of the file: kRefusalBytes of them tell
// JSON text, or as many as there are.
inline constexpr size_t kRefusalBytes = 256;
[[noreturn]] void RefuseProjectFile(const std::string& error, ProjectFileError kind, const void* firstBytes,
                                    size_t size);

// The byte offsets of a record and of its blocks in the file.
struct RecordLayout {
    uint64_t offset = 0;                 // of the record's size field
    uint64_t size = 0;                   // the size field's value
    std::vector<uint64_t> blockOffsets;  // of each block's tag
};
std::vector<RecordLayout> LayoutOf(const ProjectFile& project);

// The first block of the tag among the blocks, or null.
const TovFileBlock* FindBlock(const std::vector<TovFileBlock>& blocks, const char* tag);
inline const TovFileBlock* FindBlock(const ProjectChannelRecord& record, const char* tag) {
    return FindBlock(record.blocks, tag);
}

// An envelope loaded from a record's blocks, and the loader that read them, which holds them.
struct LoadedEnvelope {
    EnvelopePtr envelope;
    bool loaded = false;  // what LoadChannel answered
    std::unique_ptr<TovFileLoader> loader;
    const std::vector<TovFileBlock>& Blocks() const { return loader->GetBlocks(); }
};
// Loads the blocks into a new envelope of the registered module, and restores the insert type
// from the envhost block when it holds a valid one. The blocks move into the loader, so that
// a caller done with the record's blocks does not hold them twice while the envelope is built.
LoadedEnvelope LoadEnvelope(std::vector<TovFileBlock> blocks, const ModuleRegistry& modules);
// The same with a copy of the record's blocks.
LoadedEnvelope LoadEnvelopeRecord(const ProjectFile& project, size_t index, const ModuleRegistry& modules);

}  // namespace envhost
