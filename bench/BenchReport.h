// The console report of envelope_bench: Google Benchmark's own lines while the run goes, then
// the tables of the run's ratios and the goals each is held against, built from the times of
// this one run; with repetitions, each benchmark's fastest. The benchmarks are named
// "Eval/<variant>/<Random|Sequential>/<keys>", "Batch/<variant>/<keys>" and
// "<operation>/<keys>".
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

class BenchReport : public benchmark::ConsoleReporter {
public:
    // The key counts of the evaluations, and the smaller and larger count of the editing runs.
    BenchReport(std::vector<long> evaluationSizes, long smaller, long larger);

    // The key counts of the batch evaluations ("Batch/<variant>/<keys>") and their times.
    void SetBatch(std::vector<long> keyCounts, long timeCount) {
        batchSizes = std::move(keyCounts);
        batchTimes = timeCount;
    }

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    // Nanoseconds per iteration of the named benchmark; NaN when it did not run.
    double Time(const std::string& name) const;
    // The faster of the two flat bounds, and its name.
    double BestFlat(const std::string& mode, long n, std::string* which = nullptr) const;
    void PrintEvaluation() const;
    void PrintEditing() const;
    void PrintBatch() const;
    void PrintGoals() const;

    std::vector<long> evaluationSizes;
    long smaller;
    long larger;
    std::vector<long> batchSizes;
    long batchTimes = 0;
    std::map<std::string, double> times;
};
