/*
 * Copies a curve into an envelope and back, key by key, through the envelope's own calls. Building
 * relies on ascending frames and an envelope without keys, so that each new key lands at the end
 * and its index can be checked. The timer crosses by name: it is created in the timer service on
 * the way in and looked up from the envelope's timer ID on the way out. The channel's name goes in
 * but is not read back.
 */
#include "curvelib/CurveEnvelope.h"

#include "curvelib/FloatText.h"
#include "curvelib/ToolError.h"

namespace envhost {

void BuildEnvelope(const Curve& curve, Kel_EnvelopeChannel& envelope, StandaloneUniqueTimers& timers) {
    if (curve.name) envelope.SetChannelName(curve.name->c_str());
    envelope.SetInsertType(curve.insertType);
    for (const CurveKey& key : curve.keys) {
        const int index = envelope.AddKey(key.frame);
        // An append must answer the last index: the third key has to come back as 2. A negative or
        // earlier index ends the build, with the keys added before it still in the envelope.
        if (index < 0 || index != envelope.GetKeyCount() - 1) {
            throw Failure("the module refused a key at frame " + FormatFloat(key.frame) + " (AddKey answered " +
                              std::to_string(index) + ")",
                          "the module adds no key when memory runs out: a larger curve needs more memory than this "
                          "process may use (see ulimit -v)");
        }
        // AddKey gives a key the insert type, set before the loop, so only a key of another type
        // needs this call.
        if (key.type != curve.insertType) envelope.SetKeyType(index, key.type);
        envelope.SetKeyValue(index, key.value);
        if (key.type == kHermite) {
            // Parameters 0, 1 and 2 are tension, bias and continuity here and in KeyOf; the two
            // must agree for a curve to survive the round trip.
            envelope.SetKeyParameter(index, 0, key.tension);
            envelope.SetKeyParameter(index, 1, key.bias);
            envelope.SetKeyParameter(index, 2, key.continuity);
            // The parameters change this key's tangents and, through the shared triple, the
            // left neighbour's; UpdateTangents covers both.
            envelope.UpdateTangents(index);
        }
    }
    if (curve.timer) envelope.SetTimerID(timers.CreateTimer(curve.timer->c_str()));
}

CurveKey KeyOf(Kel_EnvelopeChannel& envelope, int index) {
    CurveKey key;
    key.frame = envelope.GetKeyFrame(index);
    key.value = envelope.GetKeyValue(index);
    key.type = envelope.GetKeyType(index);
    // A key of another type keeps the zeros CurveKey starts with.
    if (key.type == kHermite) {
        key.tension = envelope.GetKeyParameter(index, 0);
        key.bias = envelope.GetKeyParameter(index, 1);
        key.continuity = envelope.GetKeyParameter(index, 2);
    }
    return key;
}

Curve ReadEnvelopeHead(Kel_EnvelopeChannel& envelope, StandaloneUniqueTimers& timers) {
    Curve head;
    head.insertType = envelope.GetInsertType();
    // A null name leaves the timer unset, so the curve reads as having none.
    if (const char* name = timers.GetTimerName(envelope.GetTimerID())) head.timer = name;
    return head;
}

Curve ReadEnvelope(Kel_EnvelopeChannel& envelope, StandaloneUniqueTimers& timers) {
    Curve curve = ReadEnvelopeHead(envelope, timers);
    const int count = envelope.GetKeyCount();
    curve.keys.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) curve.keys.push_back(KeyOf(envelope, i));
    return curve;
}

}  // namespace envhost
