/*
 * Replaces the program's global new and delete with versions over the C library's allocation,
 * which pass one gate that counts calls and can throw at a chosen one. The window and failure
 * objects only set and clear the globals this gate reads, so one of each kind may be live at a
 * time. Frees are not counted.
 */
#include "tests/alloc/CountingAllocator.h"

#include <cstdlib>
#include <new>

#if defined(_WIN32)
#include <malloc.h>
#endif

namespace {

// Constant initializers make these four ready before the constructor of a static object can
// allocate.
bool counting = false;
long allocations = 0;
long untilFailure = 0;  // 0: no failure armed
bool failed = false;

// Counts the allocation and throws when it is the one chosen to fail.
void CountOrFail() {
    if (counting) ++allocations;
    // Armed with 3, the counter goes to 2, then 1, and the third call brings it to 0 and throws.
    // At 0 the first test is false, so later allocations go through.
    if (untilFailure > 0 && --untilFailure == 0) {
        failed = true;
        throw std::bad_alloc();
    }
}

void* Allocate(std::size_t size) {
    CountOrFail();
    // malloc may answer null for size 0, which would look like exhausted memory, so at least one
    // byte is requested.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

// Windows' C library has no aligned_alloc; its aligned blocks need a free of their own, as the
// C++ runtime's aligned delete gives them.
void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    CountOrFail();
    const auto align = static_cast<std::size_t>(alignment);
#if defined(_WIN32)
    if (void* memory = _aligned_malloc(size == 0 ? 1 : size, align)) return memory;
#else
    // The size is rounded up to a multiple of the alignment, as aligned_alloc may require: 20
    // bytes at 16 become 32.
    if (void* memory = std::aligned_alloc(align, (size + align - 1) / align * align)) return memory;
#endif
    throw std::bad_alloc();
}

void FreeAligned(void* memory) {
#if defined(_WIN32)
    _aligned_free(memory);
#else
    std::free(memory);
#endif
}

}  // namespace

AllocationWindow::AllocationWindow() {
    allocations = 0;
    counting = true;
}
AllocationWindow::~AllocationWindow() { counting = false; }
long AllocationWindow::Count() const { return allocations; }

FailingAllocation::FailingAllocation(long nth) {
    untilFailure = nth;
    failed = false;
}
// Disarms a failure that never came, so that it cannot hit a later allocation.
FailingAllocation::~FailingAllocation() { untilFailure = 0; }
bool FailingAllocation::Failed() const { return failed; }

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // An exception leaving a noexcept function would end the program, so the failure becomes null
    // here.
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { FreeAligned(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { FreeAligned(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { FreeAligned(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { FreeAligned(memory); }
