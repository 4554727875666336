#include "envelope/internal/SlotPool.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "envelope/internal/SlabMemory.h"

namespace {

constexpr std::size_t kFirstSlabSlots = 8;
constexpr std::size_t kLargestSlabSlots = std::size_t{1} << 16;

std::size_t RoundUp(std::size_t size, std::size_t alignment) { return (size + alignment - 1) / alignment * alignment; }

}  // namespace

// A slot holds at least the link of the list of free slots.
SlotPool::SlotPool(std::size_t size, std::size_t alignment_, bool ownBlocks_)
    : stride(static_cast<std::uint32_t>(RoundUp(std::max(size, sizeof(void*)), alignment_))),
      alignment(static_cast<std::uint16_t>(alignment_)),
      ownBlocks(ownBlocks_) {}

SlotPool::~SlotPool() {
    while (blocks != nullptr) {
        Block* next = blocks->next;
        slab_memory::Free(blocks, BlockBytes(), alignment);
        blocks = next;
    }
    while (first != nullptr) {
        Slab* next = first->next;
        slab_memory::Free(first, SlabBytes(first->slots), alignment);
        first = next;
    }
}

unsigned char* SlotPool::SlotsOf(Slab* slab) const {
    return reinterpret_cast<unsigned char*>(slab) + RoundUp(sizeof(Slab), alignment);
}

std::size_t SlotPool::HeaderSize() const { return RoundUp(sizeof(Block), alignment); }

// Slabs and blocks are aligned for their slots.
std::size_t SlotPool::SlabBytes(std::size_t slots) const { return RoundUp(sizeof(Slab), alignment) + slots * stride; }
std::size_t SlotPool::BlockBytes() const { return HeaderSize() + stride; }

void* SlotPool::TakeAnew() {
    if (ownBlocks) {
        auto* block = static_cast<Block*>(slab_memory::Allocate(BlockBytes(), alignment));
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
        const std::size_t slots = current == nullptr ? kFirstSlabSlots : std::min(current->slots * 2, LargestSlab());
        auto* slab = static_cast<Slab*>(slab_memory::Allocate(SlabBytes(slots), alignment));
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

// kLargestSlabSlots, or where they take a huge page or more, the slots that fill the nearest
// whole number of huge pages: a slab is advised for huge pages only where they are whole, so a
// slab ending within one would fault the rest of its slots in 4 KiB at a time.
std::size_t SlotPool::LargestSlab() const {
    constexpr std::size_t huge = slab_memory::kHugePageBytes;
    const std::size_t bytes = SlabBytes(kLargestSlabSlots);
    if (bytes < huge) return kLargestSlabSlots;
    const std::size_t whole = std::max(std::size_t{1}, (bytes + huge / 2) / huge) * huge;
    return (whole - RoundUp(sizeof(Slab), alignment) + stride - 1) / stride;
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
    slab_memory::Free(block, BlockBytes(), alignment);
}

void SlotPool::Rewind() {
    if (inUse != 0 || ownBlocks || first == nullptr) return;
    freeSlots = nullptr;
    Start(first);
}
