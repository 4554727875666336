// The steps that several of the envelope's operations share and that need its private
// members beyond the key store: the time stamp, the current time and the timer binding.
#pragma once

#include <typeinfo>

#include "envelope/Envelope.h"
#include "host/TickCount.h"
#include "host/Tov_UniqueTimers.h"

struct EnvelopeInternals {
    // The engine whose message functors report to the host.
    static Tov_Engine* Engine(Kel_EnvelopeChannel& envelope) { return envelope.pEngine; }
    // Sets the time stamp to the tick count.
    static void Stamp(Kel_EnvelopeChannel& envelope) { envelope.timeStamp = TovGetTickCount(); }
    // The channel's ChangeInterpolation, through its virtual table.
    static void ChangeInterpolation(Kel_EnvelopeChannel& envelope, int index, uint8_t type) {
        envelope.ChangeInterpolation(index, type);
    }
    // The time stamp, then every key's tangents; nothing without keys.
    static void UpdateAllTangents(Kel_EnvelopeChannel& envelope);
    // One interpolator of each type, stored at its type code; every key points at one of them.
    // Throws std::bad_alloc, leaving them null.
    static void CreateInterpolators(Interpolation* (&interpolators)[kTypeCount]);
    static void DeleteInterpolators(Interpolation* (&interpolators)[kTypeCount]);
    // The float channel on "Value", else the selected timer, else 0.0; read afresh at every use.
    // Inline, as GetFloat reads it at every call.
    static float CurrentTime(Kel_EnvelopeChannel& envelope);
    // The copy selects the source's timer; one that the source acquired by name the copy
    // acquires anew by that name, so each holder gives back only what it took itself.
    static void TakeOverTimer(Kel_EnvelopeChannel& copy, const Kel_EnvelopeChannel& source);
    static Tov_UniqueTimers* TimerService(const Kel_EnvelopeChannel& envelope) { return envelope.pUniqueTimers; }
    // The name of the selected timer, or null (no service, or no timer of that id).
    static const char* TimerName(const Kel_EnvelopeChannel& envelope);
    // Acquires the timer of that name in place of the one selected, giving back one that the
    // envelope had acquired; nothing without a timer service.
    static void AcquireTimer(Kel_EnvelopeChannel& envelope, const char* name);
};

// The link as declared takes float channels only, but an assignment of the base channel brings
// the source's links with their own descriptions, so the child itself is asked whether it is a
// float channel: anything else counts as nothing connected. The question compares the child's
// recorded type GUIDs inline, cheap enough for every evaluation.
[[gnu::always_inline]] inline float EnvelopeInternals::CurrentTime(Kel_EnvelopeChannel& envelope) {
    Tov_Channel* child = envelope.GetChild(0);
    if (child != nullptr && child->IsOfChannelType(kFloatChannelTypeGuid)) {
        auto* floatChannel = static_cast<Kel_FloatChannel*>(child);
        // Exactly the host's float channel, whose GetFloat answers floatValue: read it without
        // the call. Any other float channel is asked.
        if (&typeid(*floatChannel) == &typeid(Kel_FloatChannel)) return floatChannel->floatValue;
        return floatChannel->GetFloat();
    }
    if (envelope.pUniqueTimers != nullptr) return envelope.pUniqueTimers->GetTimerValue(envelope.timerID);
    return 0.0f;
}
