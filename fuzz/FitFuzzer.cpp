// The key fitter on samples read from a table: a table that does not read, or samples the
// fitter does not take, must be refused with InputError or a stated problem; samples it takes
// must come back as keys that the envelope evaluates within the tolerance at every sample, no
// more keys than samples, and components within -1 to 1.
//
// Input: one byte choosing the tolerance (its value modulo 6: 0, 1e-4, 1e-2, 0.5, 5, 100), then
// the table's text.
#include <cstdint>
#include <memory>
#include <string>

#include "curvelib/ToolError.h"
#include "curvelib/fit/KeyFitter.h"
#include "curvelib/fit/ModuleFitCheck.h"
#include "curvelib/fit/SampleCsv.h"
#include "curvelib/fit/TcbRange.h"
#include "fuzz/FuzzHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    constexpr double kTolerances[] = {0.0, 1e-4, 1e-2, 0.5, 5.0, 100.0};
    const double tolerance = kTolerances[data[0] % 6];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    envhost::SampleTable table;
    try {
        table = envhost::ParseSampleCsv(text, "fuzz input", {});
    } catch (const envhost::InputError&) {
        return 0;
    }
    const envhost::SampleSpan samples{table.frames.data(), table.values.data(), table.frames.size()};
    if (!envhost::SampleProblem(samples).empty()) return 0;
    fuzz::FuzzHost host;
    const envhost::FitOutcome fit =
        envhost::FitKeys(samples, tolerance,
                         envhost::ModuleFitChecker(
                             samples, tolerance, [] { return std::make_unique<Kel_EnvelopeChannel>(); }, host.timers));
    fuzz::Check(fit.check.misses.empty(), "a fitted curve misses the tolerance");
    fuzz::Check(fit.check.largestError <= tolerance, "the largest error exceeds the tolerance");
    fuzz::Check(fit.keys.size() <= samples.count, "more keys than samples");
    for (const envhost::FitKey& key : fit.keys) {
        fuzz::Check(envhost::InUsualRange({key.tension, key.bias, key.continuity}),
                    "a key's components lie outside -1 to 1");
    }
    return 0;
}
