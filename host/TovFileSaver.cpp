#include "host/TovFileSaver.h"

#include <cstring>
#include <new>

bool TovFileSaver::SaveTag(const char* tag) {
    if (tag == nullptr || std::strlen(tag) != 4) return false;
    blocks.push_back(TovFileBlock{tag, 0, {}});
    announced.push_back(Announced{});
    return true;
}

// The block's room is reserved up to kLargestReservation, so that data given in pieces is not
// moved as the block grows; a reservation that finds no memory is left to the appends.
bool TovFileSaver::SaveBlockSize(uint64_t size) {
    if (blocks.empty()) return false;
    announced.back() = Announced{true, size};
    std::vector<uint8_t>& data = blocks.back().data;
    if (size <= kLargestReservation) {
        try {
            data.reserve(static_cast<size_t>(size));
        } catch (const std::bad_alloc&) {}
    }
    return true;
}

bool TovFileSaver::SaveDataToFile(const void* data, uint64_t size) {
    if (blocks.empty() || (data == nullptr && size != 0)) return false;
    TovFileBlock& block = blocks.back();
    const Announced& promise = announced.back();
    if (promise.known && size > promise.size - block.size) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    block.data.insert(block.data.end(), bytes, bytes + size);
    block.size = block.data.size();
    return true;
}

bool TovFileSaver::IsComplete() const {
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (!announced[i].known || announced[i].size != blocks[i].size) return false;
    }
    return true;
}

void TovFileSaver::Clear() {
    blocks.clear();
    announced.clear();
}
