// The stand-alone host's project file: one record per channel, each with the channel's type
// GUID and the tagged blocks that the channel saved. The format is described in
// docs/project-file.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/ChannelType.h"
#include "host/HostExport.h"
#include "host/TovFileLoader.h"
#include "host/TovFileSaver.h"

// One channel of a project: its type and its blocks, in the order it saved them.
struct ProjectChannelRecord {
    GUID typeGuid{};
    std::vector<TovFileBlock> blocks;
};

class TOV_CORE_API ProjectFile {
public:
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
    // truncated, or has a block or record that overruns what holds it.
    bool Parse(const uint8_t* data, size_t size, std::string& error);

    // Reads and parses the file; opening it never writes to it. False with a message naming
    // the file and the reason.
    bool Read(const std::string& path, std::string& error);
    // Writes the file atomically: a temporary file in the same folder, flushed and synced, then
    // renamed over the old one. False with a message naming the file and the reason; the old
    // file is then as it was.
    bool Write(const std::string& path, std::string& error) const;

private:
    std::vector<ProjectChannelRecord> records;
};
