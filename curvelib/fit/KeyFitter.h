// Fits keys to samples: the fewest constant, linear and Hermite keys the segmentation finds
// that reproduce every sample within the tolerance, as the module evaluates them. The fit
// proposes keys and a checker evaluates them; where the checker finds a miss (a Hermite key
// whose components cannot give the tangents asked for), or a key's components fall outside
// the range asked for, the segments around it are
// fitted again without Hermite keys, and as a last resort every sample becomes a constant key,
// which reproduces the samples exactly.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "curvelib/fit/FitTypes.h"

namespace envhost {

// What a checker found: the largest error over the samples, the sample where it is, and every
// sample that missed the tolerance.
struct FitCheck {
    double largestError = 0.0;
    size_t worstSample = 0;
    std::vector<size_t> misses;
};

// Evaluates keys at every sample.
using FitChecker = std::function<FitCheck(const std::vector<FitKey>& keys)>;

struct FitOutcome {
    std::vector<FitKey> keys;
    FitCheck check;    // of these keys; misses are left only if the checker refused every fit
    int attempts = 0;  // fits checked
};

// Why the samples cannot be fitted (none, a frame or value that is not finite, frames not in
// strictly ascending order), with the index of the first bad sample; empty when they can.
std::string SampleProblem(SampleSpan samples);

// The keys. Samples as SampleProblem accepts them; a tolerance that is finite and not negative.
// With ComponentRange::kUsual, a Hermite key whose components come out beyond -1 to 1 is
// refused as a miss is, so that every key of the outcome has them within -1 to 1.
FitOutcome FitKeys(SampleSpan samples, double tolerance, const FitChecker& check,
                   ComponentRange components = ComponentRange::kUsual);

}  // namespace envhost
