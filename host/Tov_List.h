// The host's list of untyped pointers, indexed from 0. It never frees its items.
#pragma once

#include <cstddef>
#include <vector>

#include "host/Export.h"

class TOV_CORE_API Tov_List {
public:
    Tov_List() = default;
    ~Tov_List() = default;
    Tov_List(const Tov_List&) = default;             // copies the pointers, not the items
    Tov_List& operator=(const Tov_List&) = default;  // copies the pointers, not the items

    // The number of entries.
    int GetItemCount() const { return static_cast<int>(items.size()); }

    // The entry at the index, or null outside 0 to count - 1.
    void* GetItem(int index) const {
        return index >= 0 && index < GetItemCount() ? items[static_cast<std::size_t>(index)] : nullptr;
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
    std::vector<void*> items;
};
