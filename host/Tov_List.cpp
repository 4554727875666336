/*
 * Implements a pointer list on a circular buffer, where index arithmetic goes through head and
 * mask. Insertion and removal choose the shorter side, move it by one slot with Shift, and adjust
 * head when the front side moved. When the buffer is full, Reallocate copies the entries in order
 * into a new one and leaves the gap for the new entry during that same copy. Capacity, mask and
 * head must change together, since Slot relies on all three.
 */
#include "host/Tov_List.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kFirstCapacity = 8;

// The smallest power of two at or above `room`, and at least kFirstCapacity.
std::size_t CapacityFor(std::size_t room) {
    // Doubling from 8 keeps the capacity a power of two, which masking needs: room 9 gives 16.
    std::size_t capacity = kFirstCapacity;
    while (capacity < room) capacity *= 2;
    return capacity;
}

}  // namespace

Tov_List::~Tov_List() { delete[] items; }

Tov_List::Tov_List(const Tov_List& other) {
    if (other.count == 0) return;
    const std::size_t room = CapacityFor(static_cast<std::size_t>(other.count));
    items = new void*[room];
    capacity = room;
    mask = room - 1;
    // Reads through the other list's head but writes from slot 0, so the copy starts unwrapped
    // with head 0.
    for (std::size_t i = 0; i < static_cast<std::size_t>(other.count); ++i) items[i] = other.Slot(i);
    count = other.count;
}

Tov_List& Tov_List::operator=(const Tov_List& other) {
    if (&other == this) return *this;
    // The copy is made before anything changes, so a failed allocation leaves this list intact;
    // after the swaps, its destructor frees the old buffer.
    Tov_List copy(other);
    std::swap(items, copy.items);
    std::swap(capacity, copy.capacity);
    std::swap(mask, copy.mask);
    std::swap(head, copy.head);
    std::swap(count, copy.count);
    return *this;
}

// Example: 8 entries in a full buffer of 8, room 9 and gap 3 give capacity 16; entries 0 to 2 keep
// their index, 3 to 7 move to 4 to 8, and slot 3 stays free for the caller to fill. The count is
// left to the caller too.
void Tov_List::Reallocate(std::size_t room, std::size_t gap) {
    const std::size_t newCapacity = CapacityFor(room);
    void** fresh = new void*[newCapacity];  // throws before anything changes
    const auto n = static_cast<std::size_t>(count);
    const std::size_t before = std::min(gap, n);
    for (std::size_t i = 0; i < before; ++i) fresh[i] = Slot(i);
    const std::size_t skip = gap < n ? 1 : 0;
    for (std::size_t i = before; i < n; ++i) fresh[i + skip] = Slot(i);
    delete[] items;
    items = fresh;
    capacity = newCapacity;
    mask = newCapacity - 1;
    head = 0;
}

// Each run of entries that lies unbroken in the buffer at both its source and its destination
// moves with one memmove, taken in the order that reads every entry before it is overwritten.
void Tov_List::Shift(std::size_t from, std::size_t to, std::size_t length) {
    if (to < from) {
        while (length > 0) {
            const std::size_t source = (head + from) & mask;
            const std::size_t destination = (head + to) & mask;
            // A run ends where source or destination reaches the end of the buffer. With capacity
            // 8, head 6, from 1, to 0 and length 4, the runs are 1, 1 and 2 entries.
            const std::size_t run = std::min({length, capacity - source, capacity - destination});
            std::memmove(items + destination, items + source, run * sizeof(void*));
            from += run;
            to += run;
            length -= run;
        }
        return;
    }
    // Moving up, the last entries go first; source and destination are the last slots of the run,
    // which extends backwards to slot 0 at most.
    while (length > 0) {
        const std::size_t source = (head + from + length - 1) & mask;
        const std::size_t destination = (head + to + length - 1) & mask;
        const std::size_t run = std::min({length, source + 1, destination + 1});
        std::memmove(items + destination + 1 - run, items + source + 1 - run, run * sizeof(void*));
        length -= run;
    }
}

bool Tov_List::SetItem(void* item, int index) {
    if (index < 0) return false;
    const auto place = static_cast<std::size_t>(index);
    if (index >= count) {
        // The gap lies past the count, so no slot is skipped in the copy.
        if (place >= capacity) Reallocate(place + 1, place + 1);
        // Slots past the count hold leftovers or uninitialized values, so they are cleared before
        // they become entries.
        for (auto i = static_cast<std::size_t>(count); i < place; ++i) Slot(i) = nullptr;
        count = index + 1;
    }
    Slot(place) = item;
    return true;
}

bool Tov_List::AddItem(void* item) { return InsertItem(item, count); }

bool Tov_List::InsertItem(void* item, int index) {
    if (index < 0 || index > count) return false;
    const auto place = static_cast<std::size_t>(index);
    const auto n = static_cast<std::size_t>(count);
    if (n == capacity) {
        Reallocate(n + 1, place);
    } else if (place < n - place) {
        // Stepping head back renumbers the old entries from 1, so the first `place` of them move
        // down to 0 and leave the gap at `place`. Inserting at 2 of 10 moves two entries instead
        // of eight.
        head = (head - 1) & mask;
        Shift(1, 0, place);
    } else {
        Shift(place, place + 1, n - place);
    }
    Slot(place) = item;
    ++count;
    return true;
}

bool Tov_List::RemoveItem(int index) {
    if (index < 0 || index >= count) return false;
    const auto place = static_cast<std::size_t>(index);
    const auto n = static_cast<std::size_t>(count);
    if (place < n - 1 - place) {
        // The entries before the removed one move up over it, and only then does head step past
        // the vacated first slot.
        Shift(0, 1, place);
        head = (head + 1) & mask;
    } else {
        Shift(place + 1, place, n - 1 - place);
    }
    --count;
    return true;
}

void Tov_List::ReleaseItems() {
    // The buffer and its capacity are kept for reuse.
    count = 0;
    head = 0;
}

void Tov_List::Allocate(int n) {
    if (n > 0 && static_cast<std::size_t>(n) > capacity) {
        Reallocate(static_cast<std::size_t>(n), static_cast<std::size_t>(count));
    }
}
