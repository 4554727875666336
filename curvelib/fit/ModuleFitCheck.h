// The fitter's checker that asks the module itself: an envelope made by the module is given
// the keys as a curve file would give them, and CalculateFloat evaluates it at every sample.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "curvelib/Curve.h"
#include "curvelib/fit/KeyFitter.h"
#include "host/StandaloneUniqueTimers.h"
#include "module/EnvelopeModule.h"

namespace envhost {

// The keys as a curve (insert type Hermite, no name, no timer).
Curve CurveOfFitKeys(const std::vector<FitKey>& keys);

// Makes a new, empty envelope through the module (ModuleRegistry::CreateEnvelope, or a
// module's InitDLL); throws Failure when the module makes none.
using EnvelopeMaker = std::function<std::unique_ptr<Kel_EnvelopeChannel>()>;

// A checker that makes a fresh envelope for every fit. The samples, the module and the timer
// service must outlive it, and a host engine must be current while it runs (ToolHost).
FitChecker ModuleFitChecker(SampleSpan samples, double tolerance, const EnvelopeMaker& makeEnvelope,
                            StandaloneUniqueTimers& timers);

// The same, with envelopes from a module's InitDLL.
FitChecker ModuleFitChecker(SampleSpan samples, double tolerance, InitDLLFunction initDll,
                            StandaloneUniqueTimers& timers);

// The check of an envelope already built: every sample through CalculateFloat.
FitCheck CheckEnvelope(Kel_EnvelopeChannel& envelope, SampleSpan samples, double tolerance);

}  // namespace envhost
