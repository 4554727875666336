/*
 * Gathers one time per benchmark while the run goes and turns them into Markdown tables once it
 * ends. ReportRuns writes the map of times, keyed by benchmark name and held in nanoseconds per
 * iteration; Finalize then calls the four printers, which read it through Time. The printers
 * rebuild each name from fixed strings and key counts, so these must match the names the
 * benchmarks are registered under. A name that isn't found yields NaN, which passes through every
 * ratio and ends as "not run" in the goals. SetBatch must come before the run ends, or the batch
 * table has no rows and the batch goals are left out.
 */
#include "bench/BenchReport.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace {

// Spelled as in the registered benchmark names, since they become part of the key looked up.
constexpr const char* kModes[] = {"Random", "Sequential"};
// The envelope's figures measured beside the references.
constexpr const char* kEnvelopeVariants[] = {"CalculateFloat", "GetFloat", "CalculateFloatWritten",
                                             "CalculateFloatDerived"};
// Operations whose time must grow linearly with the key count, and those measured as they are.
constexpr const char* kLinearOperations[] = {"AddInOrder", "DeleteFromLast", "DeleteFromFirst", "Save",
                                             "Load",       "LoadUsed",       "DeepCopy"};
// These get a row in the editing table but no growth goal; some serve as the reference in another
// operation's goal.
constexpr const char* kOtherOperations[] = {"FlatAppend",  "AddInOrderUsed", "FlatAppendUsed",
                                            "AddAtRandom", "ReadRecords",    "Memcpy",
                                            "MemcpyFresh", "FlatLoad",       "FlatLoadUsed"};

// Assumes the larger count is ten times the smaller: linear growth then gives about 10, quadratic
// about 100.
constexpr double kLinearLimit = 12.0;     // time(10 n) / time(n)
// The labels in PrintGoals spell out this limit and those for GetFloat, the batch and the append,
// so a changed number needs its label changed too.
constexpr double kCalculateLimit = 1.2;   // CalculateFloat / the best flat bound, every size
constexpr double kGetLimit = 1.4;         // GetFloat / the best flat bound, every size
constexpr double kLoadNsPerKey = 50.0;    // at the larger count
constexpr double kLoadToFlatLimit = 1.2;  // LoadChannel / FlatLoad
constexpr double kBatchLimit = 1.2;       // CalculateFloats / the flat sweep
constexpr double kAppendLimit = 1.5;      // AddKey in frame order / the flat append

// Name("Peer", "Random", 1000) gives "Eval/Peer/Random/1000"; the last part is the argument that
// Google Benchmark appends to the registered name.
std::string Name(const std::string& variant, const std::string& mode, long n) {
    return "Eval/" + variant + "/" + mode + "/" + std::to_string(n);
}

// NaN is tested first because it compares false with any limit and would otherwise read as
// "MISSED". A value equal to the limit is met.
const char* Verdict(double value, double limit) {
    if (std::isnan(value)) return "not run";
    return value <= limit ? "met" : "MISSED";
}

}  // namespace

BenchReport::BenchReport(std::vector<long> evaluationSizes_, long smaller_, long larger_)
    : benchmark::ConsoleReporter(OO_Tabular),  // no colours: the output goes to files and logs
      evaluationSizes(std::move(evaluationSizes_)),
      smaller(smaller_),
      larger(larger_) {}

void BenchReport::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // Aggregates such as mean and median are not measurements of their own, and a run stopped
        // by SkipWithError has no valid time. A benchmark that failed its check thus stays out of
        // the map and its goals show "not run".
        if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
        std::string name = run.benchmark_name();
        // A fixed iteration count adds a suffix to the name:
        // "AddAtRandom/100000/iterations:1/repeats:1" is cut to "AddAtRandom/100000", the form the
        // printers look up.
        const size_t fixed = name.find("/iterations:");
        if (fixed != std::string::npos) name.erase(fixed);
        // The adjusted time is per iteration in the benchmark's own unit, and the multiplier is
        // units per second: 2.5 ms / 1e3 * 1e9 = 2.5e6 ns. Evaluations and millisecond benchmarks
        // so share one unit.
        const double ns = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
        const auto known = times.find(name);
        // Repetitions arrive under the same name; the smallest time is kept.
        times[name] = known == times.end() || ns < known->second ? ns : known->second;
    }
    ConsoleReporter::ReportRuns(runs);
}

// Runs after the last ReportRuns, when the times are complete.
void BenchReport::Finalize() {
    ConsoleReporter::Finalize();
    PrintEvaluation();
    PrintBatch();
    PrintEditing();
    PrintGoals();
}

double BenchReport::Time(const std::string& name) const {
    const auto found = times.find(name);
    return found != times.end() ? found->second : std::numeric_limits<double>::quiet_NaN();
}

double BenchReport::BestFlat(const std::string& mode, long n, std::string* which) const {
    const double bisection = Time(Name("FlatBisection", mode, n));
    const double upperBound = Time(Name("FlatUpperBound", mode, n));
    // Written as a negation so that a tie, or an upper bound that did not run, gives bisection.
    const bool bisectionFaster = !(upperBound < bisection);
    if (which != nullptr) *which = bisectionFaster ? "bisection" : "upper_bound";
    return bisectionFaster ? bisection : upperBound;
}

void BenchReport::PrintEvaluation() const {
    std::printf("\nEvaluation: ns per call; in brackets the ratio to the best flat bound and to the peer\n");
    std::printf("| times | keys | best flat | peer |");
    for (const char* variant : kEnvelopeVariants) std::printf(" %s |", variant);
    std::printf("\n|---|---|---|---|");
    for (size_t v = 0; v < std::size(kEnvelopeVariants); ++v) std::printf("---|");
    std::printf("\n");
    for (const char* mode : kModes) {
        for (const long n : evaluationSizes) {
            std::string which;
            const double flat = BestFlat(mode, n, &which);
            const double peer = Time(Name("Peer", mode, n));
            std::printf("| %s | %ld | %.1f (%s) | %.1f |", mode, n, flat, which.c_str(), peer);
            for (const char* variant : kEnvelopeVariants) {
                const double ns = Time(Name(variant, mode, n));
                std::printf(" %.1f (%.2f, %.2f) |", ns, ns / flat, ns / peer);
            }
            std::printf("\n");
        }
    }
}

void BenchReport::PrintBatch() const {
    std::printf("\nBatch evaluation of %ld ascending times: ns per time; in brackets the ratio to the flat sweep\n",
                batchTimes);
    std::printf("| keys | flat sweep | CalculateFloats | CalculateFloat each |\n|---|---|---|---|\n");
    // One iteration evaluates the whole batch, so its time is divided by the number of times: 5 ms
    // for 1,000,000 times is 5 ns each.
    const auto perTime = static_cast<double>(batchTimes);
    for (const long n : batchSizes) {
        const std::string keys = "/" + std::to_string(n);
        const double sweep = Time("Batch/FlatSweep" + keys) / perTime;
        const double batch = Time("Batch/CalculateFloats" + keys) / perTime;
        const double each = Time("Batch/CalculateFloatEach" + keys) / perTime;
        std::printf("| %ld | %.2f | %.2f (%.2f) | %.2f (%.2f) |\n", n, sweep, batch, batch / sweep, each, each / sweep);
    }
}

void BenchReport::PrintEditing() const {
    std::printf("\nEditing, persistence and copying: ms for all keys\n");
    std::printf("| operation | %ld keys | %ld keys | ratio | ns per key at %ld |\n", smaller, larger, larger);
    std::printf("|---|---|---|---|---|\n");
    // Times are in nanoseconds, hence 1e6 for milliseconds. With 4 ms at 100,000 keys and 44 ms at
    // 1,000,000, the ratio is 11.00 and the cost 44.0 ns per key.
    auto row = [&](const std::string& operation) {
        const double few = Time(operation + "/" + std::to_string(smaller));
        const double many = Time(operation + "/" + std::to_string(larger));
        std::printf("| %s | %.2f | %.2f | %.2f | %.1f |\n", operation.c_str(), few / 1e6, many / 1e6, many / few,
                    many / static_cast<double>(larger));
    };
    for (const char* operation : kLinearOperations) row(operation);
    for (const char* operation : kOtherOperations) row(operation);
}

void BenchReport::PrintGoals() const {
    std::printf("\nGoals\n| goal | figure | measured | limit | status |\n|---|---|---|---|---|\n");
    // The verdict uses the unrounded figure: 1.204 against 1.2 prints as 1.20 and still counts as
    // missed.
    auto goal = [](const std::string& what, const std::string& figure, double measured, double limit) {
        std::printf("| %s | %s | %.2f | %.2f | %s |\n", what.c_str(), figure.c_str(), measured, limit,
                    Verdict(measured, limit));
    };
    const struct {
        const char* variant;
        const char* bound;
        double limit;
    } evaluations[] = {{"CalculateFloat", "within 1.2x of the best flat bound", kCalculateLimit},
                       {"GetFloat", "within 1.4x of the best flat bound", kGetLimit}};
    for (const auto& evaluation : evaluations) {
        for (const char* mode : kModes) {
            for (const long n : evaluationSizes) {
                const std::string figure = Name(evaluation.variant, mode, n);
                const double ns = Time(figure);
                // A ratio to the peer of at most 1.0 meets the goal, so an equal time passes.
                goal("faster than the peer", figure, ns / Time(Name("Peer", mode, n)), 1.0);
                goal(evaluation.bound, figure, ns / BestFlat(mode, n), evaluation.limit);
            }
        }
    }
    for (const long n : batchSizes) {
        const std::string keys = "/" + std::to_string(n);
        goal("within 1.2x of the flat sweep", "Batch/CalculateFloats" + keys,
             Time("Batch/CalculateFloats" + keys) / Time("Batch/FlatSweep" + keys), kBatchLimit);
    }
    const std::string large = "/" + std::to_string(larger);
    const std::string small = "/" + std::to_string(smaller);
    goal("within 1.5x of the flat append", "AddInOrder" + large,
         Time("AddInOrder" + large) / Time("FlatAppend" + large), kAppendLimit);
    for (const std::string load : {"Load", "LoadUsed"}) {
        const double ns = Time(load + large);
        // Each load is compared with the flat load of its own kind, fresh with fresh and used with
        // used, so that the cost of new memory falls on both sides.
        const std::string flat = load == "Load" ? "FlatLoad" : "FlatLoadUsed";
        goal("ns per key", load + large, ns / static_cast<double>(larger), kLoadNsPerKey);
        goal("ratio to the flat load", load + large, ns / Time(flat + large), kLoadToFlatLimit);
    }
    std::string linear = "linear: time(";
    // Appending from position 1 drops the leading slash: "/1000000" and "/100000" give "linear:
    // time(1000000) / time(100000)".
    linear.append(large, 1).append(") / time(").append(small, 1).append(")");
    for (const std::string operation : kLinearOperations) {
        goal(linear, operation, Time(operation + large) / Time(operation + small), kLinearLimit);
    }
}
