// Deleting, moving, revaluing, parametrising and copying keys, and keying a value at the
// current time.
#include <cmath>

#include "envelope/Envelope.h"
#include "envelope/EnvelopeMessages.h"
#include "envelope/KeyArrays.h"
#include "host/Tov_Engine.h"

void Kel_EnvelopeChannel::DelKey(int index) noexcept {
    Stamp();
    EnvelopeKey* key = KeyAt(index);
    if (key == nullptr) return;
    InterpolationParams& params = key->params;
    const bool hermite = IsHermite(index);
    if (hermite) key_arrays::FreeTangentPair(params.pPrecalc);

    // The triples the key shares, or would share as a Hermite key.
    const bool sharesLeft = SharesLeftTriple(index);
    const bool sharesRight = SharesRightTriple(index);
    if (sharesLeft && sharesRight) {
        // The neighbours become adjacent and must share one triple: the right one's left triple.
        // What the left one gives up is the key's left triple when the key is Hermite, else
        // the left one's own right triple.
        KeyParams*& leftRight = KeyAt(index - 1)->params.pKeyParamsRight;
        key_arrays::FreeTriple(tripleSlots, leftRight);
        leftRight = KeyAt(index + 1)->params.pKeyParamsLeft;
        params.pKeyParamsLeft = nullptr;
        params.pKeyParamsRight = nullptr;
    } else if (hermite) {
        // A triple shared with a Hermite neighbour stays with it, now as its own.
        if (sharesLeft) {
            key_arrays::FreeTriple(tripleSlots, params.pKeyParamsRight);
        } else if (sharesRight) {
            key_arrays::FreeTriple(tripleSlots, params.pKeyParamsLeft);
        } else {
            key_arrays::FreeTriple(tripleSlots, params.pKeyParamsLeft);
            key_arrays::FreeTriple(tripleSlots, params.pKeyParamsRight);
        }
    }

    keyList.RemoveItem(index);
    frameCache.Remove(index);
    const int remaining = GetKeyCount();
    if (remaining == 0) frameCache.Clear();  // no record is left to be written behind its back
    if (remaining > 0) UpdateTangents(index < remaining ? index : remaining - 1);
    key_arrays::FreeKey(recordSlots, key);
}

void Kel_EnvelopeChannel::SetKeyValue(int index, float value) noexcept {
    Stamp();
    EnvelopeKey* key = KeyAt(index);
    if (key == nullptr) return;
    key->params.value = value;
    UpdateTangents(index);
}

// A key never moves onto or past a neighbour, so no key changes its index. A frame that is not
// a number is refused too: it has no place in the frame order.
void Kel_EnvelopeChannel::SetKeyFrame(int index, float frame) noexcept {
    EnvelopeKey* key = KeyAt(index);
    if (key == nullptr) return;
    Stamp();
    if (std::isnan(frame)) return;
    if (index > 0 && GetKeyFrame(index - 1) >= frame) return;
    if (index < GetKeyCount() - 1 && frame >= GetKeyFrame(index + 1)) return;
    key->frame = frame;
    frameCache.Set(index, frame);
    UpdateTangents(index);
}

// Recomputes no tangents; when the left neighbour is Hermite the triple is also its right one.
void Kel_EnvelopeChannel::SetKeyParameter(int index, uint8_t component, float value) noexcept {
    Stamp();
    EnvelopeKey* key = KeyAt(index);
    if (key == nullptr || !IsHermite(index)) return;
    if (component > 2) {
        pEngine->debugMessage(envelope_messages::kParameterOutOfRange);
        return;
    }
    if (key->params.pKeyParamsLeft != nullptr) key->params.pKeyParamsLeft->component[component] = value;
}

// The type is given before the components are copied, so CopyKey(a, a) on a key that owns its
// left triple restarts its components at 0.0.
void Kel_EnvelopeChannel::CopyKey(int destination, int source) noexcept {
    const int count = GetKeyCount();
    if (source < 0 || source >= count || destination < 0 || destination >= count) return;
    SetKeyValue(destination, GetKeyValue(source));
    SetKeyType(destination, GetKeyType(source));
    if (GetKeyType(destination) == kTypeHermite && GetKeyType(source) == kTypeHermite) {
        for (uint8_t component = 0; component < 3; ++component) {
            SetKeyParameter(destination, component, GetKeyParameter(source, component));
        }
    }
}

// Without a timer service nothing at all happens, even with a channel on "Value".
void Kel_EnvelopeChannel::SetFloat(float value) noexcept {
    if (pUniqueTimers == nullptr) return;
    Stamp();
    const int index = AddKey(CurrentTime());
    SetKeyValue(index, value);
}
