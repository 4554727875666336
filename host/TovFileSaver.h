// The host's writer of tagged data blocks. A channel saves a block as SaveTag, SaveBlockSize,
// SaveDataToFile; this saver collects the blocks in memory, in order, for the project file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Export.h"

// One tagged block: its four-character tag, its size in bytes and its data.
struct TovFileBlock {
    std::string tag;    // exactly four characters
    uint64_t size = 0;  // equals data.size()
    std::vector<uint8_t> data;
};

class TOV_CORE_API TovFileSaver {
public:
    // Starts a new block. False, with nothing started, unless the tag has four characters.
    bool SaveTag(const char* tag);
    // Announces the current block's size in bytes and makes room for it. False without a
    // current block.
    bool SaveBlockSize(uint64_t size);
    // Appends data to the current block. False, with nothing appended, without a current block,
    // with null data for a nonzero size, or past the announced size.
    bool SaveDataToFile(const void* data, uint64_t size);

    // The blocks saved so far, in order. A block holds the data actually given to it.
    const std::vector<TovFileBlock>& GetBlocks() const { return blocks; }
    // True when every block got exactly the data its announced size promised.
    bool IsComplete() const;
    // Drops every block.
    void Clear();

private:
    static constexpr uint64_t kLargestReservation = uint64_t{1} << 30;

    struct Announced {
        bool known = false;
        uint64_t size = 0;
    };
    std::vector<TovFileBlock> blocks;
    std::vector<Announced> announced;  // one per block
};
