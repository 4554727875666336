// Memory for the slot pools' slabs and blocks. On Linux a slab of a huge page (2 MiB) or more
// is aligned to a huge page and advised for transparent huge pages, which a system set to grant
// them on request then backs with huge pages: the first writes into a large envelope's records
// fault in 2 MiB at a time instead of 4 KiB. Smaller memory, and memory on other systems, is
// plain memory at the slots' alignment. The size chooses the alignment, so Free is given it too.
#pragma once

#include <cstddef>

namespace slab_memory {

// Throws std::bad_alloc.
void* Allocate(std::size_t bytes, std::size_t alignment);
// Memory from Allocate with the same size and alignment.
void Free(void* memory, std::size_t bytes, std::size_t alignment);

// The size of a huge page: memory from Allocate of that size or more is advised in whole huge
// pages from its start, and the rest of it has small pages.
constexpr std::size_t kHugePageBytes = std::size_t{1} << 21;

}  // namespace slab_memory
