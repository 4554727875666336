// The fitter as the curve library offers it: samples and a tolerance in, a curve out whose
// envelope the module evaluates within the tolerance at every sample. The command `envhost fit`
// and the bindings call this.
#pragma once

#include <cstddef>
#include <vector>

#include "curvelib/Curve.h"
#include "curvelib/ModuleRegistry.h"
#include "curvelib/ToolHost.h"
#include "curvelib/fit/FitTypes.h"

namespace envhost {

// What a fit came to.
struct FitReport {
    size_t samples = 0;
    size_t keys = 0;
    size_t constantKeys = 0, linearKeys = 0, hermiteKeys = 0;
    double largestError = 0.0;  // over the samples, as the module evaluates the curve
    float worstFrame = 0.0f;    // where it is
    int attempts = 0;           // fits checked through the module
};

// The fewest keys the fitter finds that reproduce every sample within `tolerance` (an absolute
// difference), checked through the registry's module at every sample. Frames must ascend
// strictly, frames and values be finite and the tolerance a finite number from 0: InputError
// otherwise, naming the first bad sample. Failure when the module finds a miss in every fit
// (it never does while it evaluates as documented), with the largest error and its frame.
// Hermite keys get components within -1 to 1 unless `components` allows any.
Curve FitCurve(const std::vector<float>& frames, const std::vector<float>& values, double tolerance,
               const ModuleRegistry& modules, ToolHost& host, FitReport* report = nullptr,
               ComponentRange components = ComponentRange::kUsual);

}  // namespace envhost
