// The left-key search that GetLeftKey and the evaluations share, inline in both: in the frame
// cache while the store vouches for it, else over the keys as written (KeySearch.cpp).
#pragma once

#include <cmath>
#include <cstddef>

#include "envelope/internal/KeyStore.h"

namespace left_key_search {

// From this many keys on, the records that the answer may name are fetched while the search
// ends; below, the list and the records lie in the caches anyway.
inline constexpr int kFetchAheadFrom = 1 << 16;

}  // namespace left_key_search

// The frame cache's answer is given once the two keys it names hold the time between their
// frames: for vouched frames that is the one segment every search finds. A cache whose keys
// do not hold the time was not kept in step; it is given up. A time that is not a number lies
// in no segment and goes to the written search, which has its own answer for it.
[[gnu::always_inline]] inline int KeyStore::SearchLeftKey(float time, int n) {
    if (frameCache.Vouched() && n >= 2) {
        int left;
        if (n >= left_key_search::kFetchAheadFrom) {
            left = frameCache.Find(time, [this](size_t from, size_t length) {
                for (size_t i = from; i <= from + length; ++i) __builtin_prefetch(KeyAt(static_cast<int>(i)));
            });
        } else {
            left = frameCache.Find(time, [](size_t, size_t) {});
        }
        const EnvelopeKey* key = KeyAt(left);
        const EnvelopeKey* next = KeyAt(left + 1);
        if ((key->frame <= time) & (time < next->frame)) return left;
        if (!std::isnan(time)) frameCache.GiveUp();
    }
    return SearchKeysAsWritten(time, n);
}
