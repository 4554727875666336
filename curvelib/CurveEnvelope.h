// Moves a curve into an envelope through the module's own operations, and reads one back.
#pragma once

#include "curvelib/Curve.h"
#include "curvelib/ModuleRegistry.h"
#include "host/StandaloneUniqueTimers.h"

namespace envhost {

// Gives an empty envelope the curve's keys: AddKey in ascending frame order (each an append),
// then SetKeyType, SetKeyValue and, for Hermite keys, SetKeyParameter and UpdateTangents. Sets
// the insert type, the channel's name when the curve has one, and selects the curve's timer,
// creating it in the timer service. Throws Failure when the module refuses a key.
void BuildEnvelope(const Curve& curve, Kel_EnvelopeChannel& envelope, StandaloneUniqueTimers& timers);

// Key `index` as the envelope answers it, with the parameters of a Hermite key.
CurveKey KeyOf(Kel_EnvelopeChannel& envelope, int index);

// The envelope's insert type and timer name, without its keys.
Curve ReadEnvelopeHead(Kel_EnvelopeChannel& envelope, StandaloneUniqueTimers& timers);

// The envelope's keys, insert type and timer name, read through its virtual interface.
Curve ReadEnvelope(Kel_EnvelopeChannel& envelope, StandaloneUniqueTimers& timers);

}  // namespace envhost
