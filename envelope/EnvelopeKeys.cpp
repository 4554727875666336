// The read accessors of the key list and Release.
#include "envelope/Envelope.h"
#include "envelope/internal/KeyStore.h"

// Answers questions about single keys by index, with 0.0 or the constant type where nothing is
// found, so a caller can't tell a missing key from one holding those values.
int Kel_EnvelopeChannel::GetKeyCount() noexcept { return keyList.GetItemCount(); }

// A record handed out may have its frame written at any time after: the frame cache can no
// longer be vouched for.
void* Kel_EnvelopeChannel::GetItem(int index) noexcept {
    void* item = keyList.GetItem(index);
    // An index without a key exposes no record, so the cache keeps its standing.
    if (item != nullptr) KeyStore::Of(*this).HandOut();
    return item;
}

float Kel_EnvelopeChannel::GetKeyFrame(int index) noexcept {
    const EnvelopeKey* key = KeyStore::Of(*this).KeyAt(index);
    return key != nullptr ? key->frame : 0.0f;
}

float Kel_EnvelopeChannel::GetKeyValue(int index) noexcept {
    const EnvelopeKey* key = KeyStore::Of(*this).KeyAt(index);
    return key != nullptr ? key->params.value : 0.0f;
}

uint8_t Kel_EnvelopeChannel::GetKeyType(int index) noexcept {
    const EnvelopeKey* key = KeyStore::Of(*this).KeyAt(index);
    // The type is not stored in the key but asked of its interpolator.
    return key != nullptr && key->pInterpolation != nullptr ? key->pInterpolation->GetType() : kTypeConstant;
}

float Kel_EnvelopeChannel::GetKeyParameter(int index, uint8_t component) noexcept {
    const KeyStore& store = KeyStore::Of(*this);
    if (component > 2 || !store.IsHermite(index)) return 0.0f;
    // The left triple is the key's own: with Hermite keys 3 and 4, key 3's right triple is key 4's
    // left and would give the neighbour's parameters.
    const KeyParams* triple = store.KeyAt(index)->params.pKeyParamsLeft;
    return triple != nullptr ? triple->component[component] : 0.0f;
}

float Kel_EnvelopeChannel::GetKeyPrecalc(int index, int tangent) noexcept {
    const KeyStore& store = KeyStore::Of(*this);
    // The index is signed, so both ends are excluded: 0 leaves the key, 1 arrives at the next.
    if ((tangent != 0 && tangent != 1) || !store.IsHermite(index)) return 0.0f;
    const float* pair = store.KeyAt(index)->params.pPrecalc;
    return pair != nullptr ? pair[tangent] : 0.0f;
}

void Kel_EnvelopeChannel::Release() noexcept { KeyStore::Of(*this).ReleaseAll(); }
