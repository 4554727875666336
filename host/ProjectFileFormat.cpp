// The project file's byte format: the records in memory, their bytes, and the parse of bytes
// back into records, checking every count and size against what holds it. Reading and writing
// files is in ProjectFileIO.cpp and one file per platform.
#include "host/ProjectFile.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "host/ProjectFileFormat.h"

using project_file::Quoted;
using project_file::Str;

namespace {

// Little-endian writers and readers; the file's byte order does not depend on the machine's.
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    // The low byte goes out first, so 0x1234 is stored as 34 12.
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutU64(std::vector<uint8_t>& out, uint64_t v) {
    for (int shift = 0; shift < 64; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Overwrites eight bytes that are already in the buffer and never grows it, so `at` + 8 must not
// exceed its size. Serialize meets this by appending a zero placeholder first.
void PutU64At(std::vector<uint8_t>& out, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t GetU32(const uint8_t* p) {
    uint32_t v = 0;
    // Starts from the highest byte, so each shift makes room for the next lower one and p[0] ends
    // up lowest. The caller must have checked that all four bytes are there.
    for (int i = 3; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

uint64_t GetU64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// The first three fields are numbers and get the file's byte order; Data4 is an array of bytes and
// is copied as it stands. That makes 4 + 2 + 2 + 8 = 16 bytes, which must stay equal to kGuidSize,
// and GetGuid must read the same layout.
void PutGuid(std::vector<uint8_t>& out, const GUID& guid) {
    PutU32(out, guid.Data1);
    PutU16(out, guid.Data2);
    PutU16(out, guid.Data3);
    out.insert(out.end(), guid.Data4, guid.Data4 + sizeof guid.Data4);
}

GUID GetGuid(const uint8_t* p) {
    GUID guid{};
    guid.Data1 = GetU32(p);
    guid.Data2 = GetU16(p + 4);
    guid.Data3 = GetU16(p + 6);
    std::memcpy(guid.Data4, p + 8, sizeof guid.Data4);
    return guid;
}

bool IsPrintableTag(const uint8_t* p) {
    // The range includes the space (0x20), so a tag padded with spaces passes.
    return std::all_of(p, p + ProjectFile::kTagSize, [](uint8_t c) { return c >= 0x20 && c <= 0x7E; });
}

bool IsPrintableTag(const std::string& tag) {
    // The length is tested first because the pointer overload reads four bytes without knowing how
    // many there are.
    return tag.size() == ProjectFile::kTagSize && IsPrintableTag(reinterpret_cast<const uint8_t*>(tag.data()));
}

std::string Bytes(uint64_t n) { return Str(n) + (n == 1 ? " byte" : " bytes"); }

// What a record's name is in messages: "record 2 (at offset 120)".
std::string RecordAt(size_t index, size_t offset) {
    return "record " + Str(index) + " (at offset " + Str(offset) + ")";
}

// Parses block `index` at `offset`, in the record named `record` in messages that ends at
// `recordEnd`, and moves `offset` past it.
bool ParseBlock(const uint8_t* data, size_t& offset, size_t recordEnd, uint32_t index, const std::string& record,
                TovFileBlock& block, std::string& error) {
    // This cannot wrap: ParseRecord starts `offset` at or before `recordEnd`, and a block moves it
    // only after its size was found to fit.
    const size_t left = recordEnd - offset;
    const std::string where = "block " + Str(index) + " of " + record + ", at offset " + Str(offset);
    if (left < ProjectFile::kBlockHeaderSize) {
        error = "corrupt project file: " + where + " needs " + Str(ProjectFile::kBlockHeaderSize) +
                " bytes for its tag and size, " + Str(left) + " remain in the record";
        return false;
    }
    if (!IsPrintableTag(data + offset)) {
        error = "corrupt project file: " + where + " has a tag that is not four printable characters";
        return false;
    }
    const uint64_t blockSize = GetU64(data + offset + ProjectFile::kTagSize);
    // Compares with what is left instead of adding to the offset, since a huge 64-bit size could
    // wrap a sum and seem to fit. The check above ensures that `left` is at least 12. With 20
    // bytes left, a block size of 8 fits exactly and 9 is refused.
    if (blockSize > left - ProjectFile::kBlockHeaderSize) {
        error = "corrupt project file: " + where + " claims " + Str(blockSize) + " bytes, only " +
                Str(left - ProjectFile::kBlockHeaderSize) + " remain in the record";
        return false;
    }
    block.tag.assign(reinterpret_cast<const char*>(data + offset), ProjectFile::kTagSize);
    const uint8_t* begin = data + offset + ProjectFile::kBlockHeaderSize;
    block.data.assign(begin, begin + blockSize);
    block.size = blockSize;
    // The cast loses nothing, as `blockSize` is by now known to be no larger than `left`.
    offset += ProjectFile::kBlockHeaderSize + static_cast<size_t>(blockSize);
    return true;
}

// Parses record `index` of `count` at `offset` in the `size` bytes of a file, with its blocks,
// and moves `offset` past it.
bool ParseRecord(const uint8_t* data, size_t size, size_t& offset, uint32_t index, uint32_t count,
                 ProjectChannelRecord& record, std::string& error) {
    // Built before `offset` moves, so that messages about the record and its blocks give the place
    // where the record starts.
    const std::string name = RecordAt(index, offset);
    const size_t remaining = size - offset;
    if (remaining < ProjectFile::kRecordSizeFieldSize + ProjectFile::kRecordHeaderSize) {
        error = "truncated project file: " + name + " of " + Str(count) + " needs at least " +
                Str(ProjectFile::kRecordSizeFieldSize + ProjectFile::kRecordHeaderSize) + " bytes, " + Str(remaining) +
                " remain";
        return false;
    }
    const uint64_t recordSize = GetU64(data + offset);
    // The size field does not count its own 8 bytes, so they are taken off what remains. With 100
    // bytes remaining, a record may claim at most 92.
    if (recordSize > remaining - ProjectFile::kRecordSizeFieldSize) {
        error = "truncated project file: " + name + " claims " + Str(recordSize) + " bytes, only " +
                Str(remaining - ProjectFile::kRecordSizeFieldSize) + " remain in the file";
        return false;
    }
    // Without this lower limit, the GUID and block count could be read from beyond the record's
    // end, and the subtraction from `recordEnd` below could wrap.
    if (recordSize < ProjectFile::kRecordHeaderSize) {
        error = "corrupt project file: " + name + " claims " + Str(recordSize) + " bytes, fewer than its " +
                Str(ProjectFile::kRecordHeaderSize) + "-byte header";
        return false;
    }
    const size_t recordEnd = offset + ProjectFile::kRecordSizeFieldSize + static_cast<size_t>(recordSize);
    offset += ProjectFile::kRecordSizeFieldSize;
    record.typeGuid = GetGuid(data + offset);
    const uint32_t blockCount = GetU32(data + offset + ProjectFile::kGuidSize);
    offset += ProjectFile::kRecordHeaderSize;
    // The count comes from the file: reserve no more than the record's bytes could hold.
    record.blocks.reserve(std::min<size_t>(blockCount, (recordEnd - offset) / ProjectFile::kBlockHeaderSize));
    // A block takes at least 12 bytes, so an inflated count soon fails in ParseBlock. A record
    // size of 44 leaves 24 bytes for blocks: two empty ones fit, and a claimed third is refused
    // with 0 bytes left.
    for (uint32_t b = 0; b < blockCount; ++b) {
        TovFileBlock block;
        if (!ParseBlock(data, offset, recordEnd, b, name, block, error)) return false;
        record.blocks.push_back(std::move(block));
    }
    // The blocks must fill the record exactly. The next record is read from `offset`, so leftover
    // bytes would be taken for its start.
    if (offset != recordEnd) {
        error = "corrupt project file: " + name + " has " + Bytes(recordEnd - offset) +
                " after its last block, at offset " + Str(offset);
        return false;
    }
    return true;
}

}  // namespace

namespace project_file {

std::string Str(uint64_t v) { return std::to_string(v); }

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Sets `recordCount` only on success. The kind starts as kDamaged, which covers the truncated and
// version failures; only a wrong magic changes it to kNotProjectFile.
bool CheckHeader(const uint8_t* data, size_t size, uint32_t& recordCount, std::string& error, ProjectFileError& kind) {
    kind = ProjectFileError::kDamaged;
    if (size < ProjectFile::kHeaderSize) {
        // A short file that starts like a project file was cut; anything else is no project file.
        if (size > 0 && std::memcmp(data, ProjectFile::kMagic, std::min(size, ProjectFile::kMagicSize)) != 0) {
            error = "not a project file: bad magic at offset 0";
            kind = ProjectFileError::kNotProjectFile;
        } else {
            // Empty input also ends here: the size test above keeps memcmp from running on it, and
            // no byte contradicts the magic.
            error = "truncated project file: the header needs " + Str(ProjectFile::kHeaderSize) +
                    " bytes at offset 0, the file has " + Str(size);
        }
        return false;
    }
    if (!ProjectFile::StartsAsProjectFile(data, size)) {
        error = "not a project file: bad magic at offset 0";
        kind = ProjectFileError::kNotProjectFile;
        return false;
    }
    const uint32_t version = GetU32(data + ProjectFile::kMagicSize);
    if (version != ProjectFile::kVersion) {
        error = "unsupported project file version " + Str(version) + " (this reader knows version " +
                Str(ProjectFile::kVersion) + ")";
        return false;
    }
    recordCount = GetU32(data + ProjectFile::kMagicSize + 4);
    kind = ProjectFileError::kNone;
    return true;
}

}  // namespace project_file

void ProjectFile::AddChannel(GUID typeGuid, const TovFileSaver& saver) {
    records.push_back(ProjectChannelRecord{typeGuid, saver.GetBlocks()});
}

TovFileLoader ProjectFile::LoaderFor(size_t index) const {
    // An index past the end gets a loader over an empty block list instead of reading outside the
    // vector.
    if (index >= records.size()) return TovFileLoader({});
    return TovFileLoader(records[index].blocks);
}

std::vector<uint8_t> ProjectFile::Serialize() const {
    std::vector<uint8_t> out(kMagic, kMagic + kMagicSize);
    PutU32(out, kVersion);
    // The cast keeps only the low 32 bits; Validate refuses a list too long for it, and does the
    // same for the block counts below.
    PutU32(out, static_cast<uint32_t>(records.size()));
    for (const ProjectChannelRecord& record : records) {
        // Kept as an index, since appending can reallocate the buffer and would invalidate a
        // pointer or iterator.
        const size_t sizeField = out.size();
        PutU64(out, 0);  // filled in once the record's length is known
        PutGuid(out, record.typeGuid);
        PutU32(out, static_cast<uint32_t>(record.blocks.size()));
        for (const TovFileBlock& block : record.blocks) {
            // Exactly four tag bytes; Write refuses tags that are not four printable characters.
            std::string tag = block.tag;
            tag.resize(kTagSize, ' ');
            out.insert(out.end(), tag.begin(), tag.end());
            // The size comes from the data itself and not from the block's `size` field, so it
            // always matches the bytes that follow.
            PutU64(out, block.data.size());
            out.insert(out.end(), block.data.begin(), block.data.end());
        }
        // Everything appended since `sizeField`, less the size field itself. A record with one
        // block of 5 bytes adds 8 + 20 + 12 + 5 = 45 bytes and stores 37.
        PutU64At(out, sizeField, out.size() - sizeField - kRecordSizeFieldSize);
    }
    return out;
}

bool ProjectFile::StartsAsProjectFile(const uint8_t* data, size_t size) {
    // The size test comes first, so that shorter input is never read past its end.
    return size >= kMagicSize && std::memcmp(data, kMagic, kMagicSize) == 0;
}

bool ProjectFile::Parse(const uint8_t* data, size_t size, std::string& error, ProjectFileError* kind) {
    // A local takes the answer, so ParseRecords can always set a kind even when the caller passed
    // no pointer.
    ProjectFileError found = ProjectFileError::kNone;
    const bool parsed = ParseRecords(data, size, error, found);
    if (kind != nullptr) *kind = found;
    return parsed;
}

bool ProjectFile::ParseRecords(const uint8_t* data, size_t size, std::string& error, ProjectFileError& kind) {
    uint32_t recordCount = 0;
    if (!project_file::CheckHeader(data, size, recordCount, error, kind)) return false;
    // CheckHeader has just set kNone. From here on every failure means damage, so the kind is set
    // once and the early returns leave it alone.
    kind = ProjectFileError::kDamaged;
    std::vector<ProjectChannelRecord> parsed;
    // The count comes from the file: reserve no more than the remaining bytes could hold.
    parsed.reserve(std::min<size_t>(recordCount, (size - kHeaderSize) / kMinRecordSize));
    size_t offset = kHeaderSize;
    for (uint32_t r = 0; r < recordCount; ++r) {
        ProjectChannelRecord record;
        if (!ParseRecord(data, size, offset, r, recordCount, record, error)) return false;
        parsed.push_back(std::move(record));
    }
    // `offset` never passes `size`, so a difference means trailing bytes.
    if (offset != size) {
        error = "corrupt project file: " + Bytes(size - offset) + " after the last record, at offset " + Str(offset);
        return false;
    }
    // The only place where the contents change. Records are gathered in a local until the whole
    // input has passed, so a failure at the last record still leaves the old ones intact.
    records = std::move(parsed);
    kind = ProjectFileError::kNone;
    return true;
}

bool ProjectFile::Validate(const std::string& path, std::string& error) const {
    const std::string refused = "cannot save project file " + Quoted(path) + ": ";
    if (records.size() > UINT32_MAX) {
        error = refused + "too many records";
        return false;
    }
    // Adds up the sizes that Serialize would produce, without building the bytes; a change to the
    // format must be made in both. One record with one block of 5 bytes gives 16 + 28 + 12 + 5 =
    // 61.
    uint64_t fileSize = kHeaderSize;
    for (size_t r = 0; r < records.size(); ++r) {
        const std::vector<TovFileBlock>& blocks = records[r].blocks;
        if (blocks.size() > UINT32_MAX) {
            error = refused + "record " + Str(r) + " has too many blocks";
            return false;
        }
        fileSize += kMinRecordSize;
        for (size_t b = 0; b < blocks.size(); ++b) {
            // Serialize would pad or cut a tag of another length, so the file would hold a
            // different tag, and ParseBlock refuses unprintable ones.
            if (!IsPrintableTag(blocks[b].tag)) {
                error = refused + "block " + Str(b) + " of record " + Str(r) +
                        " has a tag that is not four printable characters";
                return false;
            }
            fileSize += kBlockHeaderSize + blocks[b].data.size();
        }
    }
    // A file that opening would refuse is not written.
    if (fileSize > kMaxFileSize) {
        // A file of exactly kMaxFileSize bytes still passes.
        error = refused + "it would be " + Str(fileSize) + " bytes, more than the limit of " + Str(kMaxFileSize);
        return false;
    }
    return true;
}
