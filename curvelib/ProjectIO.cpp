/*
 * Words the refusal of bytes that are no project file, works out where records and blocks lie, and
 * loads a record's blocks into a module's envelope. Offsets are summed from the sizes of the
 * parsed blocks, so they hold for records and blocks packed without gaps. For a load, the blocks
 * go to a loader, the envelope reads them from it, and the insert type is then looked up among
 * those same blocks.
 */
#include "curvelib/ProjectIO.h"

#include <algorithm>
#include <cstring>

#include "curvelib/Curve.h"
#include "curvelib/ToolError.h"

namespace envhost {
namespace {

// Whether the bytes start like JSON text (after a byte order mark and whitespace): a curve
// file given where a project file belongs.
bool LooksLikeJson(const char* bytes, size_t size) {
    size_t i = size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    while (i < size && std::strchr(" \t\r\n", bytes[i]) != nullptr && bytes[i] != '\0') ++i;
    return i < size && (bytes[i] == '{' || bytes[i] == '[');
}

}  // namespace

void RefuseProjectFile(const std::string& error, ProjectFileError kind, const void* firstBytes, size_t size) {
    // A caller may pass the whole file, so the look for JSON is capped at kRefusalBytes. Other
    // error kinds get the plain message even if the bytes resemble JSON.
    if (kind == ProjectFileError::kNotProjectFile &&
        LooksLikeJson(static_cast<const char*>(firstBytes), std::min(size, kRefusalBytes))) {
        throw ProjectFileRefused(
            error + " (it holds JSON text: a curve file?)",
            "eval, sample, plot and save read curve files; `envhost save CURVE -o PROJECT` makes a "
            "project file of one");
    }
    throw ProjectFileRefused(error);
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
        // The size field does not count its own bytes, while `at` has run on to the next record's
        // start.
        layout.size = at - offset - ProjectFile::kRecordSizeFieldSize;
        offset = at;
        layouts.push_back(layout);
    }
    return layouts;
}

const TovFileBlock* FindBlock(const std::vector<TovFileBlock>& blocks, const char* tag) {
    for (const TovFileBlock& block : blocks) {
        if (block.tag == tag) return &block;
    }
    return nullptr;
}

LoadedEnvelope LoadEnvelope(std::vector<TovFileBlock> blocks, const ModuleRegistry& modules) {
    LoadedEnvelope result;
    result.envelope = modules.CreateEnvelope();
    result.loader = std::make_unique<TovFileLoader>(std::move(blocks));
    result.loaded = result.envelope->LoadChannel(*result.loader, nullptr);
    const TovFileBlock* insert = FindBlock(result.Blocks(), kInsertTypeTag);
    // A missing block, a length other than one byte or a value above kHermite leaves the
    // envelope's insert type as it is. The load's answer is not consulted here.
    if (insert != nullptr && insert->data.size() == 1 && insert->data[0] <= kHermite) {
        result.envelope->SetInsertType(insert->data[0]);
    }
    return result;
}

LoadedEnvelope LoadEnvelopeRecord(const ProjectFile& project, size_t index, const ModuleRegistry& modules) {
    return LoadEnvelope(project.Records().at(index).blocks, modules);
}

}  // namespace envhost
