// The fitter's checker that asks the module itself: an envelope made by the module is given
// the keys as a curve file would give them, and CalculateFloat evaluates it at every sample.
#pragma once

#include <vector>

#include "curvelib/Curve.h"
#include "curvelib/fit/KeyFitter.h"
#include "host/StandaloneUniqueTimers.h"
#include "module/EnvelopeModule.h"

namespace envhost {

// The keys as a curve (insert type Hermite, no name, no timer).
Curve CurveOfFitKeys(const std::vector<FitKey>& keys);

// A checker that makes a fresh envelope through the module's InitDLL for every fit. The
// samples, the module and the timer service must outlive it, and a host engine must be
// current while it runs (ToolHost).
FitChecker ModuleFitChecker(SampleSpan samples, double tolerance, InitDLLFunction initDll,
                            StandaloneUniqueTimers& timers);

// The check of an envelope already built: every sample through CalculateFloat.
FitCheck CheckEnvelope(Kel_EnvelopeChannel& envelope, SampleSpan samples, double tolerance);

}  // namespace envhost
