// The host's list of untyped pointers, indexed from 0. It never frees its items.
//
// The entries lie in a circular buffer whose capacity is a power of two: entry i is at
// (head + i) masked by capacity - 1. An insertion or removal moves the shorter side of the list,
// so that working at either end takes constant time. Running out of memory throws
// std::bad_alloc and leaves the list as it was.
#pragma once

#include <cstddef>

#include "host/Export.h"

class TOV_CORE_API Tov_List {
public:
    Tov_List() = default;
    ~Tov_List();
    Tov_List(const Tov_List& other);             // copies the pointers, not the items
    Tov_List& operator=(const Tov_List& other);  // copies the pointers, not the items

    // The number of entries.
    int GetItemCount() const { return count; }

    // The entry at the index, or null outside 0 to count - 1.
    void* GetItem(int index) const {
        return index >= 0 && index < count ? items[(head + static_cast<std::size_t>(index)) & mask] : nullptr;
    }

    // Stores the item at the index; an index at or past the end first grows the list to
    // index + 1 entries, the new ones null. A negative index is refused (false).
    bool SetItem(void* item, int index);

    // Appends the item.
    bool AddItem(void* item);

    // Inserts the item before the index (0 to count); later entries move up.
    // An index outside 0 to count is refused (false) and the list is unchanged.
    bool InsertItem(void* item, int index);

    // Removes the entry at the index; later entries move down. Outside the list: false.
    bool RemoveItem(int index);

    // Empties the list; the items are not freed.
    void ReleaseItems();

    // Makes room for n entries without changing the count.
    void Allocate(int n);

private:
    // The slot of the entry at the index (of any index: positions wrap around the buffer).
    void*& Slot(std::size_t index) const { return items[(head + index) & mask]; }
    // Moves the storage to a buffer of at least `room` entries, leaving a free slot before the
    // entry at `gap` when `gap` is below the count.
    void Reallocate(std::size_t room, std::size_t gap);
    // Moves `length` entries from index `from` to index `to`, one slot apart.
    void Shift(std::size_t from, std::size_t to, std::size_t length);

    void** items = nullptr;
    std::size_t capacity = 0;  // 0 or a power of two
    std::size_t mask = 0;      // capacity - 1, or 0
    std::size_t head = 0;      // the slot of entry 0
    int count = 0;
};
