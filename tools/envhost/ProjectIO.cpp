/*
 * Reads project files, works out where their records lie and loads envelopes from them. LayoutOf
 * computes the offsets from the parsed records and the format's fixed sizes, without going back to
 * the file.
 */
#include "tools/envhost/ProjectIO.h"

#include "tools/envhost/Curve.h"
#include "tools/envhost/ToolError.h"

namespace envhost {

ProjectFile ReadProject(const std::string& path) {
    ProjectFile project;
    std::string error;
    if (!project.Read(path, error)) throw InputError(error);
    return project;
}

std::vector<RecordLayout> LayoutOf(const ProjectFile& project) {
    std::vector<RecordLayout> layouts;
    uint64_t offset = ProjectFile::kHeaderSize;
    for (const ProjectChannelRecord& record : project.Records()) {
        RecordLayout layout;
        layout.offset = offset;
        uint64_t at = offset + ProjectFile::kMinRecordSize;
        for (const TovFileBlock& block : record.blocks) {
            layout.blockOffsets.push_back(at);
            at += ProjectFile::kBlockHeaderSize + block.data.size();
        }
        // The size field does not count itself: a record without blocks has kMinRecordSize less
        // kRecordSizeFieldSize. `at` now stands at the next record.
        layout.size = at - offset - ProjectFile::kRecordSizeFieldSize;
        offset = at;
        layouts.push_back(layout);
    }
    return layouts;
}

const TovFileBlock* FindBlock(const ProjectChannelRecord& record, const char* tag) {
    for (const TovFileBlock& block : record.blocks) {
        if (block.tag == tag) return &block;
    }
    return nullptr;
}

// `index` must be below the number of records. A failed load does not throw, so callers have to
// look at `loaded`.
LoadedEnvelope LoadEnvelopeRecord(const ProjectFile& project, size_t index, const ModuleRegistry& modules) {
    LoadedEnvelope result;
    result.envelope = modules.CreateEnvelope();
    TovFileLoader loader = project.LoaderFor(index);
    result.loaded = result.envelope->LoadChannel(loader, nullptr);
    const TovFileBlock* insert = FindBlock(project.Records()[index], kInsertTypeTag);
    // The length is tested before the byte is read. A missing or invalid block leaves the insert
    // type as the load left it.
    if (insert != nullptr && insert->data.size() == 1 && insert->data[0] <= kHermite) {
        result.envelope->SetInsertType(insert->data[0]);
    }
    return result;
}

}  // namespace envhost
