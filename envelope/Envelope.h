// The envelope channel: a float channel holding a keyframed curve of constant, linear and
// Hermite segments. It reads its time from the channel on its "Value" link, else from its timer
// of the host's "Unique Timers" service, else 0.0. A channel on "Value" that is not of the float
// channel type (which a base-channel assignment can bring) counts as nothing connected.
//
// Ownership: the channel owns its keys, their tangent pairs and triples (see EnvelopeKey.h) and
// its three interpolators; it owns neither the engine, nor the timer service, nor the channel
// connected to "Value". All calls come from the host's thread. Bad arguments are ignored or
// answered with a sentinel. Running out of memory leaves the curve sound: AddKey adds no key
// (-1), a retyped key keeps its type, a save or load answers false (a load that had begun
// leaves no keys), DeepCopy leaves no keys. The constructors and the assignment throw
// std::bad_alloc without leaking; InitDLL answers null instead.
//
// Exceptions: every operation is noexcept and throws nothing of its own. The host's code that
// an operation calls (the channel on "Value", the timer service, the engine's message
// handlers) must not throw either: an exception from it ends the process (std::terminate).
//
// Fixed by the host: the names of the members below, the message texts in EnvelopeMessages.h
// (spelling included) and the slot order of the virtual operations. Do not tidy, rename or
// reorder them.
//
// Speed: the lookups and evaluations search a contiguous copy of the key frames, which the
// channel's own operations keep in step. A record handed out by GetItem may have its frame
// written at any time after, so from then on they search the keys themselves, until the keys
// are built anew (a load, a copy into the envelope, the last key deleted); the answers are the
// same either way. Keys and arrays come from pools of the channel's own: Release keeps their
// memory for the next curve, the destructor gives it back.
//
// Key indices: 0 is the first key in frame order. -1 means before the first key (GetLeftKey),
// nothing at or after the time (GetRightKey) or no key added (AddKey); -2 means no keys or no
// key that answers. An index outside the list names no key.
//
// The virtual operations stand in the order in which a host calls them through the virtual
// table; the envelope's own follow those of Kel_FloatChannel. That order is part of the binary
// interface and must not change.
#pragma once

#include <cstddef>
#include <cstdint>

#include "envelope/EnvelopeKey.h"
#include "envelope/interpolation/Interpolation.h"
#include "host/Export.h"
#include "host/Kel_FloatChannel.h"
#include "host/Tov_List.h"

class Tov_UniqueTimers;

// The envelope channel type.
inline constexpr GUID kEnvelopeTypeGuid{0x3C7A52E9, 0x41D8, 0x4B06, {0x8F, 0x1E, 0x92, 0xD4, 0xC0, 0xA7, 0xB5, 0xE3}};

class ENVELOPE_API Kel_EnvelopeChannel : public Kel_FloatChannel {
public:
    // Named "Envelope", one child link "Value" (type "Float"), no keys, insert type Hermite,
    // timer 0 selected, time stamp 0.
    Kel_EnvelopeChannel();
    // A copy with keys, arrays and interpolators of its own, and the source's insert type,
    // timer and time stamp. A timer that the source acquired by name the copy acquires again by
    // that name. The destructor never gives an acquisition back, so each copy of such an
    // envelope that is destroyed leaves one acquisition outstanding with the timer service.
    Kel_EnvelopeChannel(const Kel_EnvelopeChannel& source);
    // Replaces the keys by copies of the source's and takes over its insert type, timer and time
    // stamp as the copy constructor does (an acquired timer is acquired again); a timer that the
    // target had acquired is given back once. A self-assignment changes nothing.
    Kel_EnvelopeChannel& operator=(const Kel_EnvelopeChannel& source);
    // Frees the keys and interpolators. An acquired timer is not given back.
    ~Kel_EnvelopeChannel() override;

    // Saves the base channel, then the blocks "ENV1", "TCBS", "TCCF" and "NAME" (none of them
    // without keys). False only when the base channel's save fails.
    bool SaveChannel(TovFileSaver& saver) noexcept override;
    // Loads the base channel, then rebuilds the keys from the envelope's blocks. False when the
    // base channel's load fails or "ENV1" is present without "TCBS".
    bool LoadChannel(TovFileLoader& loader, Tov_ChannelGroup* group) noexcept override;
    // The time stamp: the tick count of the last change. These operations set it to the tick
    // count, some of them although they change nothing:
    //  - always: AddKey (also for a frame that is not a number, or one where a key stands),
    //    DelKey and SetKeyValue (also outside the list), SetKeyParameter (also outside the
    //    list, on a key that is not Hermite, and for a component above 2), SetKeyType and
    //    ChangeInterpolation (also outside the list, and when they refuse a type of 3 or more),
    //    LoadChannel (also when the base channel's load fails or there is no "ENV1");
    //  - SetKeyFrame for a key in the list, also when it refuses the frame;
    //  - UpdateTangents while there are keys, whatever the index;
    //  - SetFloat while there is a timer service, also when AddKey adds no key;
    //  - DeepCopy, except from null or from the envelope itself;
    //  - CopyKey only through the SetKeyValue, SetKeyType and SetKeyParameter it calls, which
    //    it calls only for two indices in the list.
    // The constructor sets 0, SetTimeStamp its argument, and the copy constructor and the
    // assignment end with the source's stamp. Nothing else changes it: not SetInsertType,
    // SetTimerID, Release, SaveChannel, the lookups, the accessors, GetFloat, CalculateFloat or
    // AtKey, nor the host channel's SetTimeStamp(), which stamps the host's own record.
    uint32_t GetTimeStamp() noexcept override;
    // Declares the timer service and the float channel type as dependencies.
    void DoDependencyInit(Tov_List* list) noexcept override;
    // The curve at the current time, also kept in floatValue; floatValue while there are no keys.
    // On a segment of zero length it answers the segment's left key's value, where
    // CalculateFloat divides by the zero length. Such a segment needs keys at one frame, which
    // only a load brings (it keeps the frames as stored), and a time that is not a number
    // among 26 keys or more.
    float GetFloat() noexcept override;
    // Sets the curve's value at the current time, keying it; nothing without a timer service.
    void SetFloat(float value) noexcept override;

    // Frees every key with its arrays; the list is left empty. The pools keep the memory.
    virtual void Release() noexcept;
    // The last key at or before the time; -1 before the first key; -2 without keys or answer.
    virtual int GetLeftKey(float time) noexcept;
    // The key at the time, else the first key after it; -1 after the last key; -2 without keys.
    virtual int GetRightKey(float time) noexcept;
    // The key nearest the time, the right one on a tie; -2 without keys.
    virtual int GetClosestKey(float time) noexcept;
    // Adds a key of the insert type with value 0.0 at the frame; answers its index, the index of
    // the key already at that frame, or -1 when no key was added.
    virtual int AddKey(float frame) noexcept;
    // Deletes the key, keeping the sharing of its neighbours' triples.
    virtual void DelKey(int index) noexcept;
    // Sets the key's value and recomputes the tangents around it.
    virtual void SetKeyValue(int index, float value) noexcept;
    // Moves the key; refuses a frame at or beyond a neighbour's, or one that is not a number.
    virtual void SetKeyFrame(int index, float frame) noexcept;
    // Sets a TCB component (0 tension, 1 bias, 2 continuity) of a Hermite key's left triple.
    // Tangents are not recomputed until UpdateTangents.
    virtual void SetKeyParameter(int index, uint8_t component, float value) noexcept;
    // Retypes the key (0 constant, 1 linear, 2 Hermite) and recomputes the tangents around it.
    virtual void SetKeyType(int index, uint8_t type) noexcept;
    virtual float GetKeyValue(int index) noexcept;  // 0.0 outside the list
    virtual int GetKeyCount() noexcept;             // the number of keys
    virtual float GetKeyFrame(int index) noexcept;  // 0.0 outside the list
    // A component of a Hermite key's left triple; 0.0 for other keys and components above 2.
    virtual float GetKeyParameter(int index, uint8_t component) noexcept;
    virtual uint8_t GetKeyType(int index) noexcept;  // 0 outside the list
    // The curve at the time; 0.0 without keys. Does not touch floatValue. Unlike GetFloat it
    // does not test for a segment of zero length (see there).
    virtual float CalculateFloat(float time) noexcept;
    // An entry (0 or 1) of a Hermite key's tangent pair; 0.0 otherwise.
    virtual float GetKeyPrecalc(int index, int tangent) noexcept;
    // Recomputes the tangents of the keys index + 1, index, index - 1 and index - 2 that exist.
    virtual void UpdateTangents(int index) noexcept;
    // The type given to new keys; a type of 3 or more is ignored.
    virtual void SetInsertType(uint8_t type) noexcept;
    virtual uint8_t GetInsertType() noexcept;  // the type given to new keys
    // Stores the time stamp and does nothing else.
    virtual void SetTimeStamp(uint32_t stamp) noexcept;
    // Replaces the keys by fresh copies of the source's; null or the envelope itself: nothing.
    virtual void DeepCopy(Kel_EnvelopeChannel* source) noexcept;
    // The key record at the index, owned by the channel; null outside the list.
    virtual void* GetItem(int index) noexcept;
    // Whether the key nearest the current time lies exactly on it. Without keys the nearest
    // "key" is -2, whose frame reads 0.0: the answer is true exactly when the current time is
    // 0.0. Kept so on purpose, as the host knows it.
    virtual bool AtKey() noexcept;
    // Gives the destination the source's value, type and TCB components; not its frame.
    virtual void CopyKey(int destination, int source) noexcept;
    // Selects another timer of the timer service; an id without a timer is ignored.
    virtual void SetTimerID(int id) noexcept;
    virtual int GetTimerID() noexcept;  // the id of the timer selected or acquired; 0 at first

    using Tov_Channel::SetTimeStamp;  // the host channel's own, without argument

    // The module's own code outside the class: the key store, the operations' shared steps,
    // and a read-only view for the checks of the key list's rules.
    friend class KeyStore;
    friend struct EnvelopeInternals;
    friend class EnvelopeInspector;

protected:
    // Gives the key the arrays of its new type, linking to Hermite neighbours' triples.
    // Recomputes no tangents.
    virtual void ChangeInterpolation(int index, uint8_t type) noexcept;

public:
    // Added after the host's last slot, so that every slot before it stays where it was (see
    // docs/abi.md): a caller reaches it only on an envelope of a module that has it.
    // values[i] = CalculateFloat(times[i]) for the count times, bit for bit; fastest for
    // ascending times, which walk the segments forward instead of searching for each. Nothing
    // for a count of 0 or less or a null array. A derived channel's own CalculateFloat is
    // called for each time.
    virtual void CalculateFloats(const float* times, float* values, int count) noexcept;

private:
    Tov_List keyList;
    uint8_t insertType;
    Interpolation* pInterpolations[kTypeCount];
    Tov_UniqueTimers* pUniqueTimers;
    uint32_t timeStamp;
    int timerID;
    bool bTimerAcquired;

    // The members below are the module's own, not fixed by the host.
    // The room of the key store (envelope/internal/KeyStore.h), the one owner of every change
    // to the keys: their pools of records and triples, and a copy of the frames for the
    // searches. It is made and ended with the channel.
    static constexpr std::size_t kKeyStoreRoom = 208;
    static constexpr std::size_t kKeyStoreAlignment = 8;
    alignas(kKeyStoreAlignment) unsigned char keyStoreRoom[kKeyStoreRoom];
};
