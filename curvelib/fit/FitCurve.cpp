/*
 * Turns samples and a tolerance into a curve, in the order validate, fit, report, judge. The
 * checker built here evaluates candidate keys through the registry's module, and the outcome
 * carries the misses it found. A fit with misses left becomes a Failure instead of a curve.
 */
#include "curvelib/fit/FitCurve.h"

#include <cmath>

#include "curvelib/FloatText.h"
#include "curvelib/ToolError.h"
#include "curvelib/fit/KeyFitter.h"
#include "curvelib/fit/ModuleFitCheck.h"

namespace envhost {

namespace {

FitReport ReportOf(const FitOutcome& fit, SampleSpan samples) {
    FitReport report;
    report.samples = samples.count;
    report.keys = fit.keys.size();
    for (const FitKey& key : fit.keys) {
        report.constantKeys += key.type == kFitConstant;
        report.linearKeys += key.type == kFitLinear;
        report.hermiteKeys += key.type == kFitHermite;
    }
    report.largestError = fit.check.largestError;
    report.worstFrame = samples.frames[fit.check.worstSample];
    report.attempts = fit.attempts;
    return report;
}

}  // namespace

Curve FitCurve(const std::vector<float>& frames, const std::vector<float>& values, double tolerance,
               const ModuleRegistry& modules, ToolHost& host, FitReport* report, ComponentRange components) {
    // Comes first because the span below carries a single count for both arrays.
    if (frames.size() != values.size()) {
        throw InputError("there are " + std::to_string(frames.size()) + " frames but " + std::to_string(values.size()) +
                         " values");
    }
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    if (!(tolerance >= 0.0 && std::isfinite(tolerance))) {
        throw InputError("the tolerance must be a finite number from 0");
    }
    const SampleSpan samples{frames.data(), values.data(), frames.size()};
    const std::string problem = SampleProblem(samples);
    if (!problem.empty()) throw InputError(problem);
    const FitChecker check = ModuleFitChecker(
        samples, tolerance, [&modules] { return modules.CreateEnvelope(); }, host.Timers());
    const FitOutcome fit = FitKeys(samples, tolerance, check, components);
    const FitReport result = ReportOf(fit, samples);
    // Filled before the misses are judged, so a caller that catches the Failure still has the
    // figures of the rejected fit.
    if (report != nullptr) *report = result;
    // Success is decided by the list of misses, not by comparing largestError with the tolerance
    // again.
    if (!fit.check.misses.empty()) {
        throw Failure("no fit holds the tolerance: the largest error is " + FormatFloat(float(result.largestError)) +
                          " at frame " + FormatFloat(result.worstFrame) + ", at " +
                          std::to_string(fit.check.misses.size()) + " samples in all",
                      "the module evaluates the keys otherwise than the fitter expects; no curve was written");
    }
    return CurveOfFitKeys(fit.keys);
}

}  // namespace envhost
