// Finding the keys at, before, after and nearest to a time.
#include <cmath>

#include "envelope/Envelope.h"

namespace {

// Up to this many keys the left-key search scans; from one more on it bisects.
constexpr int kScanLimit = 25;

// From this many keys on, the bisection moves its bounds without a branch. Beyond the caches
// each step waits on two dependent loads (the key pointer, then the key's frame) and a
// mispredicted branch would add a flush to each; within them the branchy form runs ahead
// speculatively and is faster. Both probe the same keys and answer the same index.
constexpr int kBranchFreeFrom = 4096;

}  // namespace

// Every comparison is false for a time that is not a number: the scan then finds nothing (-2)
// and the bisection moves lo at each step, ending at n - 2.
int Kel_EnvelopeChannel::GetLeftKey(float time) noexcept {
    const EnvelopeKey* first = KeyAt(0);
    if (first == nullptr) return -2;
    if (first->frame > time) return -1;
    const int n = keyList.GetItemCount();
    if (time >= KeyAt(n - 1)->frame) return n - 1;
    if (n > kScanLimit) {
        int lo = 0;
        int hi = n - 1;
        // The midpoint rounded down; the unsigned sum cannot overflow for indices of an int.
        auto midpoint = [&] { return static_cast<int>((static_cast<unsigned>(lo) + static_cast<unsigned>(hi)) / 2u); };
        if (n >= kBranchFreeFrom) {
            while (hi - lo > 1) {
                const int mid = midpoint();
                const bool above = KeyAt(mid)->frame > time;
                hi = above ? mid : hi;
                lo = above ? lo : mid;
            }
            return lo;
        }
        while (hi - lo > 1) {
            const int mid = midpoint();
            if (KeyAt(mid)->frame > time) {
                hi = mid;
            } else {
                lo = mid;
            }
        }
        return lo;
    }
    for (int i = 0; i + 1 < n; ++i) {
        if (time >= KeyAt(i)->frame && KeyAt(i + 1)->frame > time) return i;
    }
    return -2;
}

int Kel_EnvelopeChannel::GetRightKey(float time) noexcept {
    const int left = GetLeftKey(time);
    if (left == -2) return -2;
    const int n = GetKeyCount();
    if (left >= 0 && left < n && GetKeyFrame(left) == time) return left;
    return left < n - 1 ? left + 1 : -1;
}

// Equal distances, and distances that are not numbers, go to the right key.
int Kel_EnvelopeChannel::GetClosestKey(float time) noexcept {
    const int left = GetLeftKey(time);
    if (left == -2) return -2;
    if (left == -1) return 0;
    const int n = GetKeyCount();
    if (left >= n - 1) return n - 1;
    const float toLeft = std::fabs(GetKeyFrame(left) - time);
    const float toRight = std::fabs(GetKeyFrame(left + 1) - time);
    return toRight > toLeft ? left : left + 1;
}
