// The read accessors of the key list and Release.
#include "envelope/Envelope.h"
#include "envelope/KeyArrays.h"

int Kel_EnvelopeChannel::GetKeyCount() noexcept { return keyList.GetItemCount(); }

// A record handed out may have its frame written at any time after: the frame cache can no
// longer be vouched for.
void* Kel_EnvelopeChannel::GetItem(int index) noexcept {
    void* item = keyList.GetItem(index);
    if (item != nullptr) frameCache.GiveUp();
    return item;
}

float Kel_EnvelopeChannel::GetKeyFrame(int index) noexcept {
    const EnvelopeKey* key = KeyAt(index);
    return key != nullptr ? key->frame : 0.0f;
}

float Kel_EnvelopeChannel::GetKeyValue(int index) noexcept {
    const EnvelopeKey* key = KeyAt(index);
    return key != nullptr ? key->params.value : 0.0f;
}

uint8_t Kel_EnvelopeChannel::GetKeyType(int index) noexcept {
    const EnvelopeKey* key = KeyAt(index);
    return key != nullptr && key->pInterpolation != nullptr ? key->pInterpolation->GetType() : kTypeConstant;
}

float Kel_EnvelopeChannel::GetKeyParameter(int index, uint8_t component) noexcept {
    if (component > 2 || !IsHermite(index)) return 0.0f;
    const KeyParams* triple = KeyAt(index)->params.pKeyParamsLeft;
    return triple != nullptr ? triple->component[component] : 0.0f;
}

float Kel_EnvelopeChannel::GetKeyPrecalc(int index, int tangent) noexcept {
    if ((tangent != 0 && tangent != 1) || !IsHermite(index)) return 0.0f;
    const float* pair = KeyAt(index)->params.pPrecalc;
    return pair != nullptr ? pair[tangent] : 0.0f;
}

// Frees each array once: a triple shared by keys i and i + 1 goes with key i + 1, as its left
// triple; a key's own right triple goes with the key. Keys go in ascending order, so the key
// after the one being freed is still there to be asked. Once all are back, the pools hand out
// their slots again from the first, so that a curve built anew lies in order where this one lay.
void Kel_EnvelopeChannel::Release() noexcept {
    for (int i = 0; i < CountKeys(); ++i) {
        EnvelopeKey* key = KeyAt(i);
        if (key == nullptr) continue;
        if (IsHermite(i)) {
            InterpolationParams& params = key->params;
            key_arrays::FreeTangentPair(params.pPrecalc);
            if (!SharesRightTriple(i)) key_arrays::ForgetTriple(tripleSlots, params.pKeyParamsRight);
            key_arrays::ForgetTriple(tripleSlots, params.pKeyParamsLeft);
        }
        key_arrays::ForgetKey(recordSlots, key);
        keyList.SetItem(nullptr, i);
    }
    keyList.ReleaseItems();
    frameCache.Clear();
    recordSlots.Rewind();
    tripleSlots.Rewind();
}
