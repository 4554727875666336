// The curve library's fitter for JavaScript: samples in the module's memory and a tolerance in,
// the fitted curve out, refused as `envhost fit` refuses it (a fit that misses a sample, with
// the largest error and its frame, and samples it cannot take).
#pragma once

#include <cstdint>

#include "curvelib/fit/FitCurve.h"
#include "web/bindings/WebResult.h"

namespace web {

class Fitter {
public:
    // FitCurve over the frames and values at those addresses in the module's memory; the
    // result holds the curve or why there is none.
    WebResult Fit(uintptr_t frames, int frameCount, uintptr_t values, int valueCount, double tolerance);
    // What the last fit came to (zeros before one, or after one refused for its input).
    const envhost::FitReport& Report() const { return report; }

private:
    envhost::FitReport report;
};

}  // namespace web
