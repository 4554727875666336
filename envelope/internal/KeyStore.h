// The one owner of every change to an envelope's key list: the records and triples from the
// envelope's pools, the list itself, the frame cache kept in step with each change, and the
// building of a Hermite key's arrays with the triples it shares. The channel's operations
// decide what changes; only the store changes it, so no change can leave the cache behind.
//
// The store lives in the room that Envelope.h reserves for it in the channel and holds a
// reference to its channel: the list is the channel's member, fixed by the host, and the
// questions a derived channel may answer otherwise (a key's type, the count) go through the
// channel's virtual operations unless the channel is exactly an envelope.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <typeinfo>

#include "envelope/Envelope.h"
#include "envelope/internal/EvaluationLayout.h"
#include "envelope/internal/FrameCache.h"
#include "envelope/internal/KeyArrays.h"
#include "envelope/internal/SlotPool.h"

class KeyStore {
public:
    explicit KeyStore(Kel_EnvelopeChannel& owner);
    KeyStore(const KeyStore&) = delete;
    KeyStore& operator=(const KeyStore&) = delete;

    // The store in the envelope's room.
    static KeyStore& Of(Kel_EnvelopeChannel& envelope) {
        return *std::launder(reinterpret_cast<KeyStore*>(envelope.keyStoreRoom));
    }
    static const KeyStore& Of(const Kel_EnvelopeChannel& envelope) {
        return *std::launder(reinterpret_cast<const KeyStore*>(envelope.keyStoreRoom));
    }

    // Reading.
    EnvelopeKey* KeyAt(int index) const { return static_cast<EnvelopeKey*>(List().GetItem(index)); }
    int Count() const { return List().GetItemCount(); }
    Tov_List& List() const;
    Interpolation* Interpolator(uint8_t type) const { return owner.pInterpolations[type]; }
    const FrameCache& Frames() const { return frameCache; }
    // Whether the evaluations may read the layout's entries alone (EvaluationLayout.h).
    bool LayoutReady() const { return layout.InStep() && frameCache.Vouched() && frameCache.Count() >= 2; }
    bool LayoutInStep() const { return layout.InStep() && frameCache.Vouched(); }
    const LayoutKey* LayoutKeys() const { return EvaluationLayout::EntriesIn(frameCache.Companion()); }
    std::size_t RecordsInUse() const { return recordSlots.InUse(); }
    std::size_t TriplesInUse() const { return tripleSlots.InUse(); }

    // Whether the channel is an envelope and nothing derived from it: its virtual operations are
    // then the envelope's own, and the store and the operations call them directly. The type
    // records' addresses are compared: a copy of the record in another library, if there is
    // one, only makes the calls go through the virtual table.
    bool IsExactlyEnvelope() const { return &typeid(owner) == &typeid(Kel_EnvelopeChannel); }
    // The key count as GetKeyCount answers it, asked directly when the channel is exactly one.
    int CountKeys() const { return IsExactlyEnvelope() ? Count() : owner.GetKeyCount(); }
    // The type code of the key at the index as GetKeyType answers it, asked directly when the
    // channel is exactly an envelope.
    uint8_t KeyType(int index) const {
        if (!IsExactlyEnvelope()) return owner.GetKeyType(index);
        const EnvelopeKey* key = KeyAt(index);
        return key != nullptr ? TypeOf(key->pInterpolation) : kTypeConstant;
    }
    bool IsHermite(int index) const { return KeyType(index) == kTypeHermite; }
    // The type code that the interpolator answers; the channel's own are known by their address.
    uint8_t TypeOf(Interpolation* interpolation) const {
        if (interpolation == nullptr) return kTypeConstant;
        for (uint8_t type = 0; type < kTypeCount; ++type) {
            if (interpolation == Interpolator(type)) return type;
        }
        return interpolation->GetType();
    }
    // The sharing rule of the triples (EnvelopeKey.h), asked for a key that is Hermite or is
    // about to be typed so: its right triple is the left triple of the key after it, which owns
    // it, exactly when that key is Hermite; so is its left triple the right triple of the key
    // before it exactly when that key is Hermite. Every other triple of a Hermite key is its
    // own. A missing neighbour is not Hermite, and is not asked for its type.
    bool SharesRightTriple(int index) const { return index < CountKeys() - 1 && IsHermite(index + 1); }
    bool SharesLeftTriple(int index) const { return index > 0 && IsHermite(index - 1); }

    // GetLeftKey's search for a time after the first frame and before the last, of n keys: in
    // the frame cache while the store vouches for it, else over the keys as written
    // (LeftKeySearch.h, KeySearch.cpp).
    int SearchLeftKey(float time, int n);
    int SearchKeysAsWritten(float time, int n) const;

    // Changes of single keys.
    // A constant key at the frame with the value, not yet in the list; throws std::bad_alloc.
    EnvelopeKey* NewKey(float frame, float value) {
        return key_arrays::NewKey(recordSlots, frame, value, Interpolator(kTypeConstant));
    }
    // Gives back a key that is not in the list.
    void FreeKey(EnvelopeKey*& key) { key_arrays::FreeKey(recordSlots, key); }
    // Puts the key at the index (the count appends), its frame into the frame cache. Between
    // two Hermite keys, which shared a triple, the left one first takes a copy of its own, so
    // that they no longer share across the new key whatever its type. False, with nothing
    // changed, when memory runs out.
    bool Insert(EnvelopeKey* key, int index);
    // Takes the key at the index out of the list, giving up its arrays and keeping the sharing
    // of its neighbours' triples (DelKey); the record is the caller's to give back by FreeKey.
    // Null outside the list.
    EnvelopeKey* Take(int index);
    // Writes the key's frame, in the cache too.
    void SetFrame(int index, float frame);
    // Writes the key's value.
    void SetValue(int index, float value);
    // Gives the key the arrays of its new type, below kTypeCount, linking to Hermite
    // neighbours' triples (ChangeInterpolation). False, the key as it was, when memory runs out.
    bool Retype(int index, uint8_t type);
    // The last key when AddKey puts a key at the frame after it: GetLeftKey answers the last
    // index (the frame at or after the last key's, the first key's not after it) and no key
    // stands at the frame. Else null.
    const EnvelopeKey* LastKeyBefore(float frame) const {
        const int n = Count();
        if (n == 0) return nullptr;
        const EnvelopeKey* first = KeyAt(0);
        const EnvelopeKey* last = KeyAt(n - 1);
        const bool follows = first != nullptr && last != nullptr && !(first->frame > frame) && frame > last->frame;
        return follows ? last : nullptr;
    }
    // AddKey's insertion after the last key (LastKeyBefore), for a channel that is exactly an
    // envelope: the key made with the type's arrays at once, as Insert and Retype leave it,
    // the same arrays taken in the same order. Its index, or -1 with nothing changed when
    // memory runs out for the key; without memory for its triples it stays constant, as a
    // retyped key does. RecalcLastTangents follows it and makes the key's evaluation layout
    // entry with those of the two keys before, whose entries it changes.
    int AppendTyped(float frame, uint8_t type, const EnvelopeKey& last);
    // Gives up the frame cache, and with it the evaluation layout, until the keys are built
    // anew: a record was handed out (GetItem), whose fields may be written behind the store's
    // back.
    void HandOut() {
        frameCache.GiveUp();
        layout.Drop(false);
    }
    // Frees every key with its arrays and empties the list; the pools keep the memory, and
    // hand it out again from the first slot.
    void ReleaseAll();

    // Building a list anew, key by key in order, into an empty list (a load, a copy).
    // Room for n keys in the list and the cache; throws std::bad_alloc.
    void StartBuilding(int n);
    // A constant key appended after the last; throws std::bad_alloc, the key then not in the
    // list.
    EnvelopeKey* Append(float frame, float value);
    // Types the last key, still constant, as a key of the type without arrays (constant or
    // linear).
    void TypeLast(uint8_t type) { KeyAt(Count() - 1)->pInterpolation = Interpolator(type); }
    // Makes the last key Hermite with its tangent pair and a zero right triple of its own; its
    // left triple is the right triple of the key before it when it shares it and that key has
    // one, else a zero triple of its own. Throws std::bad_alloc, the key then as it was.
    void MakeLastHermite(bool sharesLeft);
    // Vouches for the built frames if they ascend.
    void FinishBuilding();

    // The tangents of the key at the index as its interpolator's RecalcTangents computes them;
    // of every key in turn.
    void RecalcTangentsOf(int index);
    void RecalcAllTangents();
    // After an append, the tangents that change: those of the last three keys, from the last
    // back, as UpdateTangents computes them there (KeyAppending.cpp).
    void RecalcLastTangents();

    // For an evaluation of an envelope that is exactly one, whose layout is not ready, after
    // `evaluations` evaluations without it: builds the layout from the keys when that pays
    // (EvaluationLayout.h) and the keys can be read from it (the frame cache vouched for, every
    // segment one that the channel's own interpolators compute). Whether it is ready.
    bool PrepareLayout(int evaluations);

private:
    // Whether the interpolator is one of the channel's own, or none: the tangents of its keys
    // are computed here (Hermite) or not at all, and nothing else is called.
    bool IsOwnInterpolator(const Interpolation* interpolation) const {
        return interpolation == nullptr || interpolation == Interpolator(kTypeHermite) ||
               interpolation == Interpolator(kTypeConstant) || interpolation == Interpolator(kTypeLinear);
    }
    // ChangeInterpolation's steps (KeyRetyping.cpp).
    void GiveUpArrays(int index, EnvelopeKey& key);
    bool OwnsLeftWhenHermite(int index) const;
    bool OwnsRightWhenHermite(int index) const;
    // Gives the key its tangent pair and the shared triples where given, else fresh ones, and
    // types it Hermite: the one way a key takes Hermite arrays.
    void AttachHermiteArrays(EnvelopeKey& key, KeyParams* sharedLeft, KeyParams* sharedRight,
                             key_arrays::PendingTriples& fresh) const;
    // The triples a Hermite key shares with its neighbours while it is in the list (a
    // neighbour that lacks the triple to share is reported and shares none).
    KeyParams* SharedLeftOf(int index) const;
    // The layout's entry of the key at the index, from the records: false for a key whose
    // segment the channel's own interpolators do not compute (KeyStoreLayout.cpp).
    bool LayoutEntryOf(int index, LayoutKey& entry) const;
    // Recomputes the layout's entries from `from` to `to` (clamped to the list) while it is in
    // step, dropping it where an entry cannot be made.
    void RefreshLayout(int from, int to);
    LayoutKey* LayoutEntries() { return EvaluationLayout::EntriesIn(frameCache.Companion()); }
    KeyParams* SharedRightOf(int index) const;

    Kel_EnvelopeChannel& owner;
    // The keys' frames for the left-key search, while the store can vouch for them.
    FrameCache frameCache;
    // Whether the evaluation layout in the frame cache's companion room is in step.
    EvaluationLayout layout;
    // Where the key records, each with the room of its tangent pair, and the triples come from.
    SlotPool recordSlots;
    SlotPool tripleSlots;
    // While a list is built: where the frames go, the room there, and the keys appended.
    float* builtFrames = nullptr;
    uint32_t buildRoom = 0;
    uint32_t built = 0;
};

// The list is the channel's own member, reached through the owner rather than held twice, so
// that the store fits the room that the class has always had for its own members.
inline Tov_List& KeyStore::List() const { return owner.keyList; }

inline void KeyStore::AttachHermiteArrays(EnvelopeKey& key, KeyParams* sharedLeft, KeyParams* sharedRight,
                                          key_arrays::PendingTriples& fresh) const {
    InterpolationParams& params = key.params;
    params.pPrecalc = key_arrays::NewTangentPair(key);
    params.pKeyParamsRight = sharedRight != nullptr ? sharedRight : fresh.TakeRight();
    params.pKeyParamsLeft = sharedLeft != nullptr ? sharedLeft : fresh.TakeLeft();
    key.pInterpolation = Interpolator(kTypeHermite);
}
