#include "envelope/internal/EvaluationLayout.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t kFirstCapacity = 16;
// Entries out of step are built again once this many evaluations per key have gone without
// them (one in `kMissedPerBuild` keys' worth): the build, one pass over the keys, then costs
// each such evaluation a few entries' work.
constexpr uint32_t kMissedPerBuild = 8;
// What `missed` holds when the next evaluation builds the entries.
constexpr uint32_t kBuildNow = UINT32_MAX;

}  // namespace

// The header and the entries in one block; the entries of the old block are moved over.
bool EvaluationLayout::Reserve(uint32_t room) {
    if (block != nullptr && block->capacity >= room) return true;
    const uint32_t capacity = std::max({room, kFirstCapacity, block != nullptr ? 2 * block->capacity : 0u});
    void* memory = ::operator new(sizeof(Header) + size_t{capacity} * sizeof(LayoutKey), std::align_val_t{16},
                                  std::nothrow);
    if (memory == nullptr) return false;
    auto* fresh = new (memory) Header{0, capacity, 0, false, false};
    if (block != nullptr) {
        *fresh = *block;
        fresh->capacity = capacity;
        std::memcpy(reinterpret_cast<LayoutKey*>(fresh + 1), Keys(), size_t{block->count} * sizeof(LayoutKey));
        ::operator delete(block, std::align_val_t{16});
    }
    block = fresh;
    return true;
}

bool EvaluationLayout::Append() {
    if (!Reserve(block->count + 1)) {
        Drop(false);
        return false;
    }
    ++block->count;
    Update();
    return true;
}

void EvaluationLayout::RemoveLast() {
    --block->count;
    Update();
}

void EvaluationLayout::Clear() {
    if (block == nullptr) return;  // built by the first evaluation with keys
    block->count = 0;
    block->inStep = true;
    Update();
}

void EvaluationLayout::Drop(bool rebuildSoon) {
    if (block == nullptr) return;  // built by the first evaluation that may
    block->inStep = false;
    block->missed = rebuildSoon ? kBuildNow : 0;
    Update();
}

void EvaluationLayout::Free() {
    if (block != nullptr) ::operator delete(block, std::align_val_t{16});
    block = nullptr;
}

bool EvaluationLayout::BuildPays(int n, int evaluations) {
    if (block == nullptr || block->capacity < static_cast<uint32_t>(n)) return false;
    if (block->missed == kBuildNow) return true;
    const auto count = static_cast<uint32_t>(evaluations);
    block->missed = count < kBuildNow - block->missed ? block->missed + count : kBuildNow - 1;
    return block->missed >= static_cast<uint32_t>(n) / kMissedPerBuild;
}

void EvaluationLayout::StartBuild(int n) {
    block->count = static_cast<uint32_t>(n);
    block->inStep = false;
    block->missed = 0;
    Update();
}

void EvaluationLayout::FinishBuild() {
    block->inStep = true;
    Update();
}
