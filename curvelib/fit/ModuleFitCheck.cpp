/*
 * Tests fitted keys by building an envelope from them and comparing its value at every sample with
 * the sample itself. The checker turns the keys into a curve, loads that into a newly made
 * envelope and measures it, so each fit is judged on an envelope of its own.
 */
#include "curvelib/fit/ModuleFitCheck.h"

#include <cmath>
#include <memory>

#include "curvelib/CurveEnvelope.h"
#include "curvelib/ToolError.h"

namespace envhost {

Curve CurveOfFitKeys(const std::vector<FitKey>& keys) {
    Curve curve;
    curve.keys.reserve(keys.size());
    for (const FitKey& k : keys) curve.keys.push_back({k.frame, k.value, k.type, k.tension, k.bias, k.continuity});
    return curve;
}

FitCheck CheckEnvelope(Kel_EnvelopeChannel& envelope, SampleSpan samples, double tolerance) {
    FitCheck check;
    for (size_t i = 0; i < samples.count; ++i) {
        const float value = envelope.CalculateFloat(samples.frames[i]);
        const double error = std::fabs(static_cast<double>(value) - samples.values[i]);
        // The negated comparison lets a NaN error in, recorded as infinity so that no later finite
        // error replaces it; equal errors keep the earlier sample.
        if (!(error <= check.largestError)) {
            check.largestError = std::isnan(error) ? INFINITY : error;
            check.worstSample = i;
        }
        if (!(error <= tolerance)) check.misses.push_back(i);
    }
    return check;
}

FitChecker ModuleFitChecker(SampleSpan samples, double tolerance, const EnvelopeMaker& makeEnvelope,
                            StandaloneUniqueTimers& timers) {
    // The copied span still points at the caller's arrays and timers is held by reference, while
    // makeEnvelope is copied, so the maker passed in may be a temporary.
    return [samples, tolerance, makeEnvelope, &timers](const std::vector<FitKey>& keys) {
        const std::unique_ptr<Kel_EnvelopeChannel> envelope = makeEnvelope();
        if (!envelope) throw Failure("the envelope module made no envelope to check the fit with");
        BuildEnvelope(CurveOfFitKeys(keys), *envelope, timers);
        return CheckEnvelope(*envelope, samples, tolerance);
    };
}

FitChecker ModuleFitChecker(SampleSpan samples, double tolerance, InitDLLFunction initDll,
                            StandaloneUniqueTimers& timers) {
    return ModuleFitChecker(
        samples, tolerance, [initDll] { return std::unique_ptr<Kel_EnvelopeChannel>(initDll()); }, timers);
}

}  // namespace envhost
