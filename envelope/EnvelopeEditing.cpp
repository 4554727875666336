// Deleting, moving, revaluing, parametrising and copying keys, and keying a value at the
// current time.
#include <cmath>

#include "envelope/Envelope.h"
#include "envelope/EnvelopeMessages.h"
#include "envelope/internal/EnvelopeInternals.h"
#include "envelope/internal/KeyStore.h"
#include "host/Tov_Engine.h"

// The store keeps the sharing of the neighbours' triples; the record goes back to the pool
// after the tangents around the gap are recomputed.
void Kel_EnvelopeChannel::DelKey(int index) noexcept {
    EnvelopeInternals::Stamp(*this);
    KeyStore& store = KeyStore::Of(*this);
    EnvelopeKey* key = store.Take(index);
    if (key == nullptr) return;
    const int remaining = GetKeyCount();
    if (remaining > 0) UpdateTangents(index < remaining ? index : remaining - 1);
    store.FreeKey(key);
}

void Kel_EnvelopeChannel::SetKeyValue(int index, float value) noexcept {
    EnvelopeInternals::Stamp(*this);
    KeyStore& store = KeyStore::Of(*this);
    if (store.KeyAt(index) == nullptr) return;
    store.SetValue(index, value);
    if (store.IsExactlyEnvelope()) {
        Kel_EnvelopeChannel::UpdateTangents(index);  // as the virtual table would call it
    } else {
        UpdateTangents(index);
    }
}

// A key never moves onto or past a neighbour, so no key changes its index. A frame that is not
// a number is refused too: it has no place in the frame order.
void Kel_EnvelopeChannel::SetKeyFrame(int index, float frame) noexcept {
    KeyStore& store = KeyStore::Of(*this);
    if (store.KeyAt(index) == nullptr) return;
    EnvelopeInternals::Stamp(*this);
    if (std::isnan(frame)) return;
    if (index > 0 && GetKeyFrame(index - 1) >= frame) return;
    if (index < GetKeyCount() - 1 && frame >= GetKeyFrame(index + 1)) return;
    store.SetFrame(index, frame);
    UpdateTangents(index);
}

// Recomputes no tangents; when the left neighbour is Hermite the triple is also its right one.
void Kel_EnvelopeChannel::SetKeyParameter(int index, uint8_t component, float value) noexcept {
    EnvelopeInternals::Stamp(*this);
    const KeyStore& store = KeyStore::Of(*this);
    EnvelopeKey* key = store.KeyAt(index);
    if (key == nullptr || !store.IsHermite(index)) return;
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
    EnvelopeInternals::Stamp(*this);
    const int index = AddKey(EnvelopeInternals::CurrentTime(*this));
    SetKeyValue(index, value);
}
