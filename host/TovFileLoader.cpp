/*
 * Selects a block by its tag, then answers for its size and data through a pointer into the
 * loader's own vector, so GetInfoIfTag has to come before the other two.
 */
#include "host/TovFileLoader.h"

#include <cstring>
#include <utility>

TovFileLoader::TovFileLoader(std::vector<TovFileBlock> blocks_) : blocks(std::move(blocks_)) {}

bool TovFileLoader::GetInfoIfTag(const char* tag) {
    current = nullptr;
    if (tag == nullptr || std::strlen(tag) != 4) return false;
    for (const TovFileBlock& block : blocks) {
        if (block.tag == tag) {
            current = &block;
            return true;
        }
    }
    return false;
}

uint64_t TovFileLoader::GetSizeDataBlock(bool bWithFrame) const {
    if (current == nullptr) return 0;
    // A block of 10 data bytes answers 10 without the frame and 22 with it.
    return current->data.size() + (bWithFrame ? 12u : 0u);
}

bool TovFileLoader::CopyTagDataToPointer(void* destination) const {
    if (current == nullptr || destination == nullptr) return false;
    // An empty vector may have a null data pointer, which memcpy must not get; an empty block
    // still counts as copied.
    if (!current->data.empty()) std::memcpy(destination, current->data.data(), current->data.size());
    return true;
}
