#include "host/Tov_List.h"

bool Tov_List::SetItem(void* item, int index) {
    if (index < 0) return false;
    const auto place = static_cast<std::size_t>(index);
    if (place >= items.size()) items.resize(place + 1, nullptr);
    items[place] = item;
    return true;
}

bool Tov_List::AddItem(void* item) {
    items.push_back(item);
    return true;
}

bool Tov_List::InsertItem(void* item, int index) {
    if (index < 0 || index > GetItemCount()) return false;
    items.insert(items.begin() + index, item);
    return true;
}

bool Tov_List::RemoveItem(int index) {
    if (index < 0 || index >= GetItemCount()) return false;
    items.erase(items.begin() + index);
    return true;
}

void Tov_List::ReleaseItems() { items.clear(); }

void Tov_List::Allocate(int n) {
    if (n > 0) items.reserve(static_cast<std::size_t>(n));
}
