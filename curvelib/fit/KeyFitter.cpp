#include "curvelib/fit/KeyFitter.h"

#include <algorithm>
#include <cmath>

#include "curvelib/fit/KeyAssembly.h"
#include "curvelib/fit/KeySmoothing.h"
#include "curvelib/fit/Segmentation.h"
#include "curvelib/fit/TcbRange.h"

namespace envhost {

namespace {

// Rounds of fitting again around the misses before the fit goes without Hermite keys.
constexpr int kRepairRounds = 4;

// Bars the gaps of every segment that holds a miss; answers whether any gap was newly barred.
bool BarMissedSegments(const std::vector<FitSegment>& segments, const std::vector<size_t>& misses,
                       std::vector<bool>& barred) {
    if (segments.empty()) return false;
    bool changed = false;
    for (size_t miss : misses) {
        auto it = std::upper_bound(segments.begin(), segments.end(), miss,
                                   [](size_t sample, const FitSegment& s) { return sample < s.start; });
        if (it != segments.begin()) --it;
        // The segment before shares the first key's components: it is fitted again too.
        const size_t from = it == segments.begin() ? it->start : std::prev(it)->start;
        for (size_t gap = from; gap < it->end; ++gap) {
            if (!barred[gap]) changed = true;
            barred[gap] = true;
        }
    }
    return changed;
}

// The misses, and the first sample of each key whose components are beyond -1 to 1 when only
// those within are allowed: what the next round fits again.
std::vector<size_t> Refused(const FitCheck& check, const std::vector<FitKey>& keys,
                            const std::vector<FitSegment>& segments, SampleSpan samples, ComponentRange components) {
    std::vector<size_t> refused = check.misses;
    if (components == ComponentRange::kAny) return refused;
    for (size_t k = 0; k < keys.size(); ++k) {
        const FitKey& key = keys[k];
        if (key.type == kFitHermite && !InUsualRange({key.tension, key.bias, key.continuity})) {
            refused.push_back(k < segments.size() ? segments[k].start : samples.count - 1);
        }
    }
    return refused;
}

std::vector<FitKey> ConstantKeysAtEverySample(SampleSpan samples) {
    std::vector<FitKey> keys(samples.count);
    for (size_t i = 0; i < samples.count; ++i) keys[i] = {samples.frames[i], samples.values[i], kFitConstant};
    return keys;
}

}  // namespace

std::string SampleProblem(SampleSpan samples) {
    if (samples.count == 0) return "there are no samples";
    for (size_t i = 0; i < samples.count; ++i) {
        const std::string where = "sample " + std::to_string(i + 1);
        if (!std::isfinite(samples.frames[i])) return where + " has a frame that is not a finite number";
        if (!std::isfinite(samples.values[i])) return where + " has a value that is not a finite number";
        if (i > 0 && !(samples.frames[i] > samples.frames[i - 1])) {
            return where + " does not come after the sample before it (frames must ascend strictly)";
        }
    }
    return {};
}

FitOutcome FitKeys(SampleSpan samples, double tolerance, const FitChecker& check, ComponentRange components) {
    const SegmentFit fit(samples, tolerance, components);
    FitOutcome outcome;
    std::vector<bool> barred;
    for (int round = 0; round <= kRepairRounds + 1; ++round) {
        std::vector<FitSegment> segments = SegmentSamples(fit, barred);
        SmoothKeys(fit, segments);
        outcome.keys = AssembleKeys(samples, segments);
        outcome.check = check(outcome.keys);
        ++outcome.attempts;
        const std::vector<size_t> refused = Refused(outcome.check, outcome.keys, segments, samples, components);
        if (refused.empty()) return outcome;
        if (barred.empty()) barred.assign(samples.count - 1, false);
        // After the repair rounds, or when a round bars nothing new, no Hermite key at all.
        if (round >= kRepairRounds || !BarMissedSegments(segments, refused, barred)) {
            if (std::all_of(barred.begin(), barred.end(), [](bool b) { return b; })) break;
            barred.assign(samples.count - 1, true);
        }
    }
    outcome.keys = ConstantKeysAtEverySample(samples);
    outcome.check = check(outcome.keys);
    ++outcome.attempts;
    return outcome;
}

}  // namespace envhost
