// The key fitter's goals, measured: keys recovered from samples of random envelopes against the
// keys that made them, keys against a linear Ramer-Douglas-Peucker reduction at the same
// tolerance on smooth samples, and the time and memory of fits from 10^4 to 10^6 samples. Each
// fit is checked through the module at every sample, as `envhost fit` checks it; the times
// include that check. Prints markdown tables.
// Usage: bench_fit [--smoke]   (--smoke: small sizes, to show that it runs)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <string>

#include "bench/LinearReduction.h"
#include "tests/fit/FitHost.h"

namespace {

using namespace envhost;
using Clock = std::chrono::steady_clock;

// The processor time of this thread: the fit's time on one core, whatever else the machine runs.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Whole seconds plus nanoseconds scaled by 1e-9: tv_sec 2 and tv_nsec 500000000 give 2.5. Only
    // the difference between two readings on the same thread is meaningful.
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The kernel's high-water mark of this process's resident memory, which it reports in KiB. The
// mark does not fall when memory is freed, so callers subtract an earlier reading to see growth.
long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The offset 6 skips "VmHWM:"; atol then passes over the blanks and stops at the unit
        // after the digits.
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    // Reached when the status file cannot be opened or has no such line.
    return -1;
}

size_t UnusualKeys(const std::vector<FitKey>& keys) {
    // Written as a negated range test so that a NaN component, which fails both comparisons,
    // counts as unusual too. Exactly -1 and 1 are still usual.
    const auto unusual = [](float c) { return !(c >= -1.0f && c <= 1.0f); };
    return static_cast<size_t>(std::count_if(keys.begin(), keys.end(), [&](const FitKey& k) {
        // One component out of range is enough, and a key with several is still counted once.
        return unusual(k.tension) || unusual(k.bias) || unusual(k.continuity);
    }));
}

// Each public method prints one table and a goal line, and returns whether its goal was met. The
// goals are judged by the worst row, not an average, so a single bad case misses them.
class Bench {
public:
    bool RecoveredKeys(size_t keys, int seeds);
    bool AgainstLinearReduction(size_t count);
    bool Times(const std::vector<size_t>& counts);

private:
    FitOutcome Fit(const Samples& s, double tolerance) { return host.Fit(s, tolerance); }
    // The keys of the fit that allows any components, beside the default one's.
    size_t KeysWithAnyComponents(const Samples& s, double tolerance) {
        // A second, complete fit of the same samples, so a call costs as much as a fit and belongs
        // outside any timed stretch.
        return host.Fit(s, tolerance, ComponentRange::kAny).keys.size();
    }
    Samples SampleEveryFrame(const std::vector<FitKey>& keys) { return host.SampleEveryFrame(keys); }

    FitHost host;
};

bool Bench::RecoveredKeys(size_t keys, int seeds) {
    std::printf(
        "\n| random envelope | keys made | keys fitted | ratio | largest error / tolerance | keys with any "
        "components |\n");
    std::printf("|---|---|---|---|---|---|\n");
    double worst = 0.0;
    for (int seed = 1; seed <= seeds; ++seed) {
        const std::vector<FitKey> made = RandomKeys(static_cast<uint32_t>(seed), keys);
        const Samples s = SampleEveryFrame(made);
        // The tolerance scales with the spread of the values, so envelopes of different heights
        // are held to the same relative error: a range of 20 allows 0.002.
        const double tolerance = 1e-4 * s.Range();
        const FitOutcome fit = Fit(s, tolerance);
        // With 300 keys made, 330 fitted give 1.100 and meet the goal, while 361 give 1.203 and
        // miss it.
        const double ratio = static_cast<double>(fit.keys.size()) / static_cast<double>(made.size());
        worst = std::max(worst, ratio);
        std::printf("| seed %d, %zu samples | %zu | %zu | %.3f | %.3f | %zu |\n", seed, s.frames.size(), made.size(),
                    fit.keys.size(), ratio, fit.check.largestError / tolerance, KeysWithAnyComponents(s, tolerance));
    }
    std::printf("\nGoal: at most 1.2 keys fitted per key made: worst %.3f, %s\n", worst,
                worst <= 1.2 ? "met" : "MISSED");
    return worst <= 1.2;
}

bool Bench::AgainstLinearReduction(size_t count) {
    std::printf(
        "\n| smooth samples (%zu) | tolerance / range | keys fitted | linear reduction | ratio | keys with components "
        "outside -1 to 1 | keys with any components |\n",
        count);
    std::printf("|---|---|---|---|---|---|---|\n");
    double worst = 0.0;
    for (const char* shape : {"sine", "filtered-noise", "motion"}) {
        for (double relative : {1e-2, 1e-3, 1e-4}) {
            const Samples s = ShapeSamples(shape, count, 7);
            const double tolerance = relative * s.Range();
            const FitOutcome fit = Fit(s, tolerance);
            // The reduction gets the very tolerance the fit had, so the ratio compares key counts
            // at equal allowed error: 40 fitted keys against 100 linear ones give 0.400.
            const size_t linear = LinearReductionKeys(s.Span(), tolerance);
            const double ratio = static_cast<double>(fit.keys.size()) / static_cast<double>(linear);
            worst = std::max(worst, ratio);
            std::printf("| %s | %g | %zu | %zu | %.3f | %zu | %zu |\n", shape, relative, fit.keys.size(), linear, ratio,
                        UnusualKeys(fit.keys), KeysWithAnyComponents(s, tolerance));
        }
    }
    std::printf("\nGoal: at most half the keys of the linear reduction: worst %.3f, %s\n", worst,
                worst <= 0.5 ? "met" : "MISSED");
    return worst <= 0.5;
}

bool Bench::Times(const std::vector<size_t>& counts) {
    std::printf(
        "\n| samples | shape | keys | fit and check, s (processor time) | wall time, s | per sample, us | peak "
        "resident growth, MiB | keys with any components |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    bool met = true, measured = false;
    for (size_t count : counts) {
        // The goal is stated for 100000 samples only; other sizes fill rows but do not decide it.
        measured = measured || count == 100000;
        for (const char* shape : {"filtered-noise", "motion", "noise"}) {
            const Samples s = ShapeSamples(shape, count, 11);
            // Read before the clocks start, and again after both have been read, so that parsing
            // the status file is not timed.
            const long before = PeakResidentKiB();
            const auto start = Clock::now();
            const double processorStart = ThreadSeconds();
            const FitOutcome fit = Fit(s, 1e-4 * s.Range());
            const double seconds = ThreadSeconds() - processorStart;
            const double wall = std::chrono::duration<double>(Clock::now() - start).count();
            // Growth above the highest mark so far in the whole process: a fit that stays below an
            // earlier peak shows 0.0, which does not mean it used no memory.
            const long growth = PeakResidentKiB() - before;
            if (count == 100000 && seconds > 1.0) met = false;
            // The fit with any components runs while these arguments are evaluated, after the
            // times and the growth were taken, so it adds to neither. Per sample, 0.5 s over
            // 100000 samples prints as 5.00 us.
            std::printf("| %zu | %s | %zu | %.3f | %.3f | %.2f | %.1f | %zu |\n", count, shape, fit.keys.size(),
                        seconds, wall, 1e6 * seconds / static_cast<double>(count), static_cast<double>(growth) / 1024.0,
                        KeysWithAnyComponents(s, 1e-4 * s.Range()));
        }
    }
    // Without a run of 100000 samples, as with the smoke sizes, this prints "not measured" and the
    // method still returns true.
    std::printf("\nGoal: 10^5 samples in at most 1 s: %s\n", !measured ? "not measured" : met ? "met" : "MISSED");
    return met;
}

}  // namespace

int main(int argc, char** argv) {
    // The flag is recognised only as the first argument; anything else there runs the full sizes.
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    try {
        Bench bench;
        bench.RecoveredKeys(smoke ? 20 : 300, smoke ? 2 : 10);
        bench.AgainstLinearReduction(smoke ? 500 : 10000);
        bench.Times(smoke ? std::vector<size_t>{1000, 10000} : std::vector<size_t>{10000, 100000, 1000000});
    } catch (const std::exception& e) {
        // Status 1 stands for an exception that ended the run; a missed goal is told in the
        // printed text alone.
        std::fprintf(stderr, "bench_fit: %s\n", e.what());
        return 1;
    }
    return 0;
}
