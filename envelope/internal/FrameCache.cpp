#include "envelope/internal/FrameCache.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kFirstCapacity = 16;

}  // namespace

FrameCache::~FrameCache() { FreeBuffer(); }

// The slots come in fours, so that the companion room after them starts 16-byte aligned.
float* FrameCache::NewBuffer(size_t& room) {
    room = (room + 3) & ~size_t{3};
    return static_cast<float*>(::operator new[](room*(sizeof(float) + kCompanionBytes)));
}

void FrameCache::FreeBuffer() {
    if (frames != nullptr) ::operator delete[](frames);
    frames = nullptr;
}

void FrameCache::Clear() {
    count = 0;
    start = capacity / 2;
    vouched = true;
}

void FrameCache::GiveUp() {
    FreeBuffer();
    capacity = 0;
    start = 0;
    count = 0;
    vouched = false;
}

void FrameCache::Reallocate(size_t newCapacity, bool carryCompanion) {
    float* fresh = NewBuffer(newCapacity);  // throws before anything changes
    const size_t newStart = (newCapacity - count) / 2;
    if (count > 0) std::memcpy(fresh + newStart, frames + start, count * sizeof(float));
    if (count > 0 && carryCompanion) std::memcpy(fresh + newCapacity, Companion(), count * kCompanionBytes);
    FreeBuffer();
    frames = fresh;
    capacity = newCapacity;
    start = newStart;
}

// Both ends keep a free slot, so that an insertion can always move the shorter side. When one
// end has run out, the frames move to the middle: of the present buffer while it is at least
// twice the room, else of a new one twice the room. Either happens once per insertions in the
// order of the count, so an insertion costs constant time on the average.
void FrameCache::Reserve(size_t room, bool carryCompanion) {
    if (!vouched || room <= count) return;
    const size_t back = capacity - start - count;
    if (start > 0 && back > 0) return;
    if (capacity >= 2 * room) {
        const size_t centred = (capacity - count) / 2;
        std::memmove(frames + centred, frames + start, count * sizeof(float));
        start = centred;
        return;
    }
    Reallocate(std::max(2 * room, kFirstCapacity), carryCompanion);
}

void FrameCache::Insert(int index, float frame) {
    if (!vouched) return;
    const auto at = static_cast<size_t>(index);
    if (at < count - at) {
        --start;
        std::memmove(frames + start, frames + start + 1, at * sizeof(float));
    } else {
        std::memmove(frames + start + at + 1, frames + start + at, (count - at) * sizeof(float));
    }
    frames[start + at] = frame;
    ++count;
    if (!Ascending(at == 0 ? 0 : at - 1, std::min(at + 2, count))) GiveUp();
}

void FrameCache::Set(int index, float frame) {
    if (!vouched) return;
    const auto at = static_cast<size_t>(index);
    frames[start + at] = frame;
    if (!Ascending(at == 0 ? 0 : at - 1, std::min(at + 2, count))) GiveUp();
}

void FrameCache::Remove(int index) {
    if (!vouched) return;
    const auto at = static_cast<size_t>(index);
    if (at < count - 1 - at) {
        std::memmove(frames + start + 1, frames + start, at * sizeof(float));
        ++start;
    } else {
        std::memmove(frames + start + at, frames + start + at + 1, (count - 1 - at) * sizeof(float));
    }
    --count;
}

float* FrameCache::Refill(size_t n) {
    if (capacity < n + 2 || frames == nullptr) {
        GiveUp();
        size_t room = std::max(n + n / 4 + 2, kFirstCapacity);
        frames = NewBuffer(room);
        capacity = room;
    }
    count = n;
    start = (capacity - n) / 2;
    vouched = false;  // until Seal
    return frames + start;
}

void FrameCache::Seal() {
    if (frames == nullptr) return;
    if (Ascending(0, count)) {
        vouched = true;
    } else {
        GiveUp();
    }
}

int FrameCache::Find(float time) const {
    return Find(time, [](size_t, size_t) {});
}
