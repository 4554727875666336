// The host's reader of tagged data blocks: the blocks of the one channel being loaded.
#pragma once

#include <cstdint>
#include <vector>

#include "host/Export.h"
#include "host/TovFileSaver.h"

class TOV_CORE_API TovFileLoader {
public:
    explicit TovFileLoader(std::vector<TovFileBlock> blocks);

    // True when a block with the four-character tag exists; it becomes the current block.
    // With several blocks of one tag the first counts. False leaves no current block.
    bool GetInfoIfTag(const char* tag);
    // The current block's size in bytes; with bWithFrame, plus the 12 bytes of its tag and
    // size fields in the project file. 0 without a current block.
    uint64_t GetSizeDataBlock(bool bWithFrame) const;
    // Copies the whole current block to the destination, which must hold its size.
    // False, copying nothing, without a current block or with a null destination.
    bool CopyTagDataToPointer(void* destination) const;

    const std::vector<TovFileBlock>& GetBlocks() const { return blocks; }

private:
    std::vector<TovFileBlock> blocks;
    const TovFileBlock* current = nullptr;
};
