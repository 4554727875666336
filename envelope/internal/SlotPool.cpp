#include "envelope/internal/SlotPool.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kFirstSlabSlots = 8;
constexpr std::size_t kLargestSlabSlots = std::size_t{1} << 16;

std::size_t RoundUp(std::size_t size, std::size_t alignment) { return (size + alignment - 1) / alignment * alignment; }

// Slabs and blocks are aligned for their slots: records lie one to a cache line.
void* Allocate(std::size_t bytes, std::size_t alignment) { return ::operator new(bytes, std::align_val_t(alignment)); }
void Free(void* memory, std::size_t alignment) { ::operator delete(memory, std::align_val_t(alignment)); }

}  // namespace

// A slot holds at least the link of the list of free slots.
SlotPool::SlotPool(std::size_t size, std::size_t alignment_, bool ownBlocks_)
    : stride(static_cast<std::uint32_t>(RoundUp(std::max(size, sizeof(void*)), alignment_))),
      alignment(static_cast<std::uint16_t>(alignment_)),
      ownBlocks(ownBlocks_) {}

SlotPool::~SlotPool() {
    while (blocks != nullptr) {
        Block* next = blocks->next;
        Free(blocks, alignment);
        blocks = next;
    }
    while (first != nullptr) {
        Slab* next = first->next;
        Free(first, alignment);
        first = next;
    }
}

unsigned char* SlotPool::SlotsOf(Slab* slab) const {
    return reinterpret_cast<unsigned char*>(slab) + RoundUp(sizeof(Slab), alignment);
}

std::size_t SlotPool::HeaderSize() const { return RoundUp(sizeof(Block), alignment); }

void* SlotPool::TakeAnew() {
    if (ownBlocks) {
        auto* block = static_cast<Block*>(Allocate(HeaderSize() + stride, alignment));
        block->previous = nullptr;
        block->next = blocks;
        if (blocks != nullptr) blocks->previous = block;
        blocks = block;
        ++inUse;
        return reinterpret_cast<unsigned char*>(block) + HeaderSize();
    }
    if (current != nullptr && current->next != nullptr) {
        Start(current->next);  // a slab kept by Rewind
    } else {
        const std::size_t slots =
            current == nullptr ? kFirstSlabSlots : std::min(current->slots * 2, kLargestSlabSlots);
        auto* slab = static_cast<Slab*>(Allocate(RoundUp(sizeof(Slab), alignment) + slots * stride, alignment));
        slab->next = nullptr;
        slab->slots = slots;
        if (current == nullptr) {
            first = slab;
        } else {
            current->next = slab;
        }
        Start(slab);
    }
    return Take();
}

void SlotPool::Start(Slab* slab) {
    current = slab;
    bump = SlotsOf(slab);
    bumpEnd = bump + slab->slots * stride;
}

void SlotPool::FreeBlock(void* slot) {
    --inUse;
    auto* block = reinterpret_cast<Block*>(static_cast<unsigned char*>(slot) - HeaderSize());
    if (block->previous != nullptr) block->previous->next = block->next;
    if (block->next != nullptr) block->next->previous = block->previous;
    if (blocks == block) blocks = block->next;
    Free(block, alignment);
}

void SlotPool::Rewind() {
    if (inUse != 0 || ownBlocks || first == nullptr) return;
    freeSlots = nullptr;
    Start(first);
}
