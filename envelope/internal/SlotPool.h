// Slots of one size for an envelope's key records, tangent pairs or triples, carved from slabs
// that grow with the envelope: one heap allocation for many keys instead of one per array,
// the arrays of keys made in order lying side by side. A slot given back is reused first.
//
// In a build with AddressSanitizer every slot is a heap block of its own instead, so that the
// sanitizer still sees an array freed twice or used after its release. Slots that are never
// given back go with the pool; InUse tells of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class SlotPool {
public:
    // Slots of `size` bytes at `alignment`; `ownBlocks` makes every slot a heap block of its own.
    SlotPool(std::size_t size, std::size_t alignment, bool ownBlocks = kOwnBlocks);
    // Frees the slabs, and with them every slot, also the slots not given back.
    ~SlotPool();
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;

    // An uninitialised slot. Throws std::bad_alloc, changing nothing.
    void* Take() {
        if (freeSlots != nullptr) {
            void* slot = freeSlots;
            std::memcpy(&freeSlots, slot, sizeof freeSlots);
            ++inUse;
            return slot;
        }
        if (bump != bumpEnd) {
            void* slot = bump;
            bump += stride;
            ++inUse;
            return slot;
        }
        return TakeAnew();
    }
    // Takes the slot back for reuse.
    void Give(void* slot) {
        if (slot == nullptr) return;
        if (ownBlocks) {
            FreeBlock(slot);
            return;
        }
        --inUse;
        std::memcpy(slot, &freeSlots, sizeof freeSlots);
        freeSlots = slot;
    }
    // Takes the slot back, to be reused only after Rewind.
    void Forget(void* slot) {
        if (slot == nullptr) return;
        if (ownBlocks) {
            FreeBlock(slot);
            return;
        }
        --inUse;
    }
    // Once every slot is back, makes the slabs' slots free again from the first on, so that a
    // curve built anew lies in order in the memory it had; otherwise changes nothing.
    void Rewind();
    // The slots taken and not given back or forgotten.
    std::size_t InUse() const { return inUse; }

#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kOwnBlocks = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    static constexpr bool kOwnBlocks = true;
#else
    static constexpr bool kOwnBlocks = false;
#endif
#else
    static constexpr bool kOwnBlocks = false;
#endif

private:
    struct Slab {
        Slab* next;
        std::size_t slots;
    };
    // The header of a slot that is a heap block of its own: the list of such blocks.
    struct Block {
        Block* previous;
        Block* next;
    };
    unsigned char* SlotsOf(Slab* slab) const;
    std::size_t HeaderSize() const;
    // The memory of a slab of that many slots, and of a slot that is a block of its own.
    std::size_t SlabBytes(std::size_t slots) const;
    std::size_t BlockBytes() const;
    std::size_t LargestSlab() const;
    // Take's way when no slot is free and the current slab is used up, and Give's for a slot
    // that is a heap block of its own.
    void* TakeAnew();
    void FreeBlock(void* slot);
    // Makes the slab the one that hands out fresh slots.
    void Start(Slab* slab);

    // A slot's stride and alignment are those of small records; held narrow, with the flag, in
    // one word, so that the pools fit the envelope's room for its own members.
    const std::uint32_t stride;
    const std::uint16_t alignment;
    const bool ownBlocks;
    Slab* first = nullptr;
    Slab* current = nullptr;           // the slab that hands out fresh slots
    unsigned char* bump = nullptr;     // its next fresh slot
    unsigned char* bumpEnd = nullptr;  // the end of its slots
    void* freeSlots = nullptr;         // a list of slots given back, linked through their first bytes
    Block* blocks = nullptr;           // the slots that are heap blocks of their own, while taken
    std::size_t inUse = 0;
};
