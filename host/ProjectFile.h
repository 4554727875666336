// The stand-alone host's project file: one record per channel, each with the channel's type
// GUID and the tagged blocks that the channel saved. The format is described in
// docs/project-file.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/ChannelType.h"
#include "host/Export.h"
#include "host/TovFileLoader.h"
#include "host/TovFileSaver.h"

// One channel of a project: its type and its blocks, in the order it saved them.
struct ProjectChannelRecord {
    GUID typeGuid{};
    std::vector<TovFileBlock> blocks;
};

// What kind of bytes a project file's reader refused.
enum class ProjectFileError : uint8_t {
    kNone,
    kNotProjectFile,  // they do not begin as a project file does: another kind of file
    kDamaged,         // a project file that is truncated, corrupt or of another version
};

class TOV_CORE_API ProjectFile {
public:
    // The file starts with these 8 bytes, then the 32-bit version and the 32-bit record count.
    static constexpr uint8_t kMagic[8] = {'T', 'O', 'V', 'P', 'R', 'O', 'J', 0x1A};
    static constexpr size_t kMagicSize = sizeof kMagic;
    // The only format version this code reads and writes.
    static constexpr uint32_t kVersion = 1;
    static constexpr size_t kHeaderSize = kMagicSize + 4 + 4;
    // A record: its 64-bit size, then the type GUID and the 32-bit block count, then its blocks.
    static constexpr size_t kRecordSizeFieldSize = 8;
    static constexpr size_t kGuidSize = 16;
    static constexpr size_t kRecordHeaderSize = kGuidSize + 4;
    static constexpr size_t kMinRecordSize = kRecordSizeFieldSize + kRecordHeaderSize;
    // A block: four tag characters, its 64-bit size, then its data.
    static constexpr size_t kTagSize = 4;
    static constexpr size_t kBlockHeaderSize = kTagSize + 8;
    // Read refuses larger files before allocating anything.
    static constexpr uint64_t kMaxFileSize = uint64_t{1} << 30;

    // Appends a record holding the blocks that a channel saved into the saver.
    void AddChannel(GUID typeGuid, const TovFileSaver& saver);
    // A loader over the blocks of record `index` alone; an empty loader outside the records.
    TovFileLoader LoaderFor(size_t index) const;

    const std::vector<ProjectChannelRecord>& Records() const { return records; }
    std::vector<ProjectChannelRecord>& Records() { return records; }

    // The file's bytes.
    std::vector<uint8_t> Serialize() const;
    // Replaces the contents by the records in the bytes. False, with a message in `error` and
    // the contents unchanged, for a file that is not a project file of a known version, is
    // truncated, or has a block or record that overruns what holds it; `kind`, when given,
    // receives which of these it is (kNone on success).
    bool Parse(const uint8_t* data, size_t size, std::string& error, ProjectFileError* kind = nullptr);

    // Whether the bytes begin with the magic, as every project file does: the one test of
    // whether an input is a project file before it is read as one.
    static bool StartsAsProjectFile(const uint8_t* data, size_t size);

    // Paths are UTF-8 text (on Windows they reach the system as UTF-16).
    //
    // Reads and parses the file; opening it never writes to it. False with a message naming
    // the file and the reason.
    bool Read(const std::string& path, std::string& error);
    // The same; `kind` receives which kind of bytes were refused (kNone on success, and for a
    // file that cannot be opened or read).
    bool Read(const std::string& path, std::string& error, ProjectFileError& kind);
    // Writes the file atomically through AtomicFile (which tells what happens to a symbolic
    // link, a folder or a device as the target): a temporary file in the same folder, flushed
    // and synced, then renamed over the old one. False with a message naming the file and the
    // reason; the old file is then as it was, and no temporary file is left. Refuses records
    // whose tags are not four printable characters. Only if syncing the folder after the
    // rename fails is the answer false with the new file in place; the message says so. The
    // temporary file's name carries `temporaryTag` (see AtomicFile).
    bool Write(const std::string& path, std::string& error, const std::string& temporaryTag = "tov-tmp") const;

private:
    // Parse, with the kind of problem always answered.
    bool ParseRecords(const uint8_t* data, size_t size, std::string& error, ProjectFileError& kind);
    // False, with a message naming the file, for records that cannot be written readably.
    bool Validate(const std::string& path, std::string& error) const;

    std::vector<ProjectChannelRecord> records;
};
