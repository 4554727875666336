/*
 * Pairs aligned operator new with aligned operator delete, both taking their alignment from
 * AlignmentFor, so a block must be freed with the byte count and alignment it was allocated with.
 */
#include "envelope/internal/SlabMemory.h"

#include <algorithm>
#include <new>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif

namespace {

#if defined(__linux__) && !defined(__EMSCRIPTEN__) && defined(MADV_HUGEPAGE)
constexpr std::size_t kHugePage = slab_memory::kHugePageBytes;

// 3 MiB at alignment 16 is aligned to 2 MiB; 1 MiB stays at 16.
std::size_t AlignmentFor(std::size_t bytes, std::size_t alignment) {
    return bytes >= kHugePage ? std::max(kHugePage, alignment) : alignment;
}

// Advice only: where the system refuses it, the memory keeps small pages.
void Advise(void* memory, std::size_t bytes) {
    // The division rounds down: 5 MiB gets advice for its first 4 MiB.
    if (bytes >= kHugePage) madvise(memory, bytes / kHugePage * kHugePage, MADV_HUGEPAGE);
}
#else
std::size_t AlignmentFor(std::size_t, std::size_t alignment) { return alignment; }
void Advise(void*, std::size_t) {}
#endif

}  // namespace

void* slab_memory::Allocate(std::size_t bytes, std::size_t alignment) {
    void* memory = ::operator new(bytes, std::align_val_t(AlignmentFor(bytes, alignment)));
    Advise(memory, bytes);
    return memory;
}

void slab_memory::Free(void* memory, std::size_t bytes, std::size_t alignment) {
    ::operator delete(memory, std::align_val_t(AlignmentFor(bytes, alignment)));
}
