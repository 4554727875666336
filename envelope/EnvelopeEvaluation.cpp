// The curve's value at a given time and at the current time, and whether a key stands there.
// The evaluations read the key list directly; the search and the segment's interpolator are
// reached through their virtual operations.
#include "envelope/Envelope.h"

float Kel_EnvelopeChannel::CalculateFloat(float time) noexcept {
    const EnvelopeKey* first = KeyAt(0);
    if (first == nullptr) return 0.0f;
    if (first->frame >= time) return first->params.value;
    const EnvelopeKey* last = KeyAt(keyList.GetItemCount() - 1);
    if (time >= last->frame) return last->params.value;
    const int left = GetLeftKey(time);
    if (left == -2) return 0.0f;  // a time that is not a number, among few keys
    const EnvelopeKey* from = KeyAt(left);
    const EnvelopeKey* to = KeyAt(left + 1);
    const float position = (time - from->frame) / (to->frame - from->frame);
    return from->pInterpolation->CalculateValue(left, &keyList, position);
}

float Kel_EnvelopeChannel::GetFloat() noexcept {
    const EnvelopeKey* first = KeyAt(0);
    if (first == nullptr) return floatValue;  // the current time is not read
    const float time = CurrentTime();
    const EnvelopeKey* last = KeyAt(keyList.GetItemCount() - 1);
    float result;
    if (first->frame >= time) {
        result = first->params.value;
    } else if (time >= last->frame) {
        result = last->params.value;
    } else {
        const int left = GetLeftKey(time);
        if (left == -2) return 0.0f;  // answered, not stored
        const EnvelopeKey* from = KeyAt(left);
        const EnvelopeKey* to = KeyAt(left + 1);
        const float span = to->frame - from->frame;
        if (span == 0.0f) {
            result = from->params.value;
        } else {
            const float position = (time - from->frame) / span;
            result = from->pInterpolation->CalculateValue(left, &keyList, position);
        }
    }
    floatValue = result;
    return result;
}

// Without keys the nearest "key" is -2, whose frame reads 0.0.
bool Kel_EnvelopeChannel::AtKey() noexcept {
    const float time = CurrentTime();
    return GetKeyFrame(GetClosestKey(time)) == time;
}
