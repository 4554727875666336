// The left-key search over the key records as written, for when the frame cache cannot be
// vouched for.
#include "envelope/internal/KeyStore.h"

namespace {

// Up to this many keys the left-key search scans; from one more on it bisects.
constexpr int kScanLimit = 25;
// From this many keys on, the bisection branches (see SearchKeysAsWritten).
constexpr int kBranchingFrom = 4096;

// How many halvings take a bisection over `length` segments to a single one at most:
// ceil(log2(length)), for a length of at least 1.
int HalvingsFor(unsigned length) { return length > 1 ? 32 - __builtin_clz(length - 1) : 0; }

}  // namespace

// Among keys that lie in the caches the bisection runs a fixed number of halvings, whatever the
// data, so that its loop never ends on a mispredicted branch, and moves its bounds without a
// branch. Once hi - lo is 1 the midpoint is lo, a key whose frame was found not above the time,
// so the remaining steps change nothing: the probes and the answer are those of the loop that
// stops at hi - lo = 1. Beyond the caches each step waits on two dependent loads, the key's
// pointer and its frame; there the written loop with its branch is faster, its predicted steps
// issuing the next loads before the last ones arrive. The scan tests every segment and keeps
// the first that holds the time, without an early exit.
int KeyStore::SearchKeysAsWritten(float time, int n) const {
    if (n >= kBranchingFrom) {
        int lo = 0;
        int hi = n - 1;
        while (hi - lo > 1) {
            const int mid = static_cast<int>((static_cast<unsigned>(lo) + static_cast<unsigned>(hi)) / 2u);
            if (KeyAt(mid)->frame > time) {
                hi = mid;
            } else {
                lo = mid;
                asm volatile("");  // keeps the compiler from turning the branch into a move
            }
        }
        return lo;
    }
    if (n > kScanLimit) {
        auto lo = 0u;
        auto hi = static_cast<unsigned>(n - 1);
        for (int step = HalvingsFor(hi); step > 0; --step) {
            const unsigned mid = (lo + hi) / 2u;  // the sum of two int indices cannot overflow
            const bool above = KeyAt(static_cast<int>(mid))->frame > time;
            hi = above ? mid : hi;
            lo = above ? lo : mid;
        }
        return static_cast<int>(lo);
    }
    int found = -2;
    float right = KeyAt(n - 1)->frame;
    for (int i = n - 2; i >= 0; --i) {
        const float left = KeyAt(i)->frame;
        found = ((time >= left) & (right > time)) ? i : found;
        right = left;
    }
    return found;
}
