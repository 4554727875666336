// Finding the keys at, before, after and nearest to a time.
//
// When the envelope is exactly an envelope, the lookups call their own search and read the
// keys directly; for a derived channel they go through the virtual operations, so that its
// overrides are called.
#include <cmath>

#include "envelope/Envelope.h"
#include "envelope/internal/KeyStore.h"
#include "envelope/internal/LeftKeySearch.h"

namespace {

// What GetLeftKey answers, by a direct call when the envelope is exactly an envelope.
int LeftKeyOf(Kel_EnvelopeChannel& envelope, float time) {
    if (!KeyStore::Of(envelope).IsExactlyEnvelope()) return envelope.GetLeftKey(time);
    return envelope.Kel_EnvelopeChannel::GetLeftKey(time);
}

}  // namespace

// Every comparison is false for a time that is not a number: the scan then finds nothing (-2)
// and the bisection moves lo at each step, ending at n - 2.
int Kel_EnvelopeChannel::GetLeftKey(float time) noexcept {
    KeyStore& store = KeyStore::Of(*this);
    const EnvelopeKey* first = store.KeyAt(0);
    if (first == nullptr) return -2;
    if (first->frame > time) return -1;
    const int n = store.Count();
    if (time >= store.KeyAt(n - 1)->frame) return n - 1;
    return store.SearchLeftKey(time, n);
}

int Kel_EnvelopeChannel::GetRightKey(float time) noexcept {
    const int left = LeftKeyOf(*this, time);
    if (left == -2) return -2;
    const bool exact = KeyStore::Of(*this).IsExactlyEnvelope();
    const int n = exact ? Kel_EnvelopeChannel::GetKeyCount() : GetKeyCount();
    if (left >= 0 && left < n && (exact ? Kel_EnvelopeChannel::GetKeyFrame(left) : GetKeyFrame(left)) == time) {
        return left;
    }
    return left < n - 1 ? left + 1 : -1;
}

// Equal distances, and distances that are not numbers, go to the right key.
int Kel_EnvelopeChannel::GetClosestKey(float time) noexcept {
    const int left = LeftKeyOf(*this, time);
    if (left == -2) return -2;
    if (left == -1) return 0;
    const bool exact = KeyStore::Of(*this).IsExactlyEnvelope();
    const int n = exact ? Kel_EnvelopeChannel::GetKeyCount() : GetKeyCount();
    if (left >= n - 1) return n - 1;
    const float leftFrame = exact ? Kel_EnvelopeChannel::GetKeyFrame(left) : GetKeyFrame(left);
    const float rightFrame = exact ? Kel_EnvelopeChannel::GetKeyFrame(left + 1) : GetKeyFrame(left + 1);
    const float toLeft = std::fabs(leftFrame - time);
    const float toRight = std::fabs(rightFrame - time);
    return toRight > toLeft ? left : left + 1;
}
