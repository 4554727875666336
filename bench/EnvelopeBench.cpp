// Benchmarks of the envelope against the flat structure-of-arrays bound of FlatCurve.h, in one
// binary and one run, so that the figures can be given as ratios: evaluation (CalculateFloat,
// and GetFloat through a float channel on "Value") at random and at sequential times; building
// and deleting keys; saving, loading (beside a memcpy of the same bytes) and copying. After the
// run a table gives every ratio and the goal it is held against.
//
// --envelope_smoke keeps the editing sizes small, for a check that everything runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench/FlatCurve.h"
#include "envelope/Envelope.h"
#include "envelope/EnvelopeInspector.h"
#include "host/Kel_FloatChannel.h"
#include "host/TovFileLoader.h"
#include "host/TovFileSaver.h"

namespace {

constexpr size_t kTimeCount = 1u << 16;
constexpr float kSequentialStep = 0.01f;

// n Hermite keys at frames 0, 1, ..., n - 1 with pseudo-random values, added in frame order.
std::unique_ptr<Kel_EnvelopeChannel> BuildInOrder(int n) {
    auto envelope = std::make_unique<Kel_EnvelopeChannel>();
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> value(-10.0f, 10.0f);
    for (int i = 0; i < n; ++i) envelope->SetKeyValue(envelope->AddKey(static_cast<float>(i)), value(random));
    return envelope;
}

// The same keys loaded from a save: the load creates all key records before their arrays.
std::unique_ptr<Kel_EnvelopeChannel> Reloaded(Kel_EnvelopeChannel& source) {
    TovFileSaver saver;
    source.SaveChannel(saver);
    TovFileLoader loader(saver.GetBlocks());
    auto envelope = std::make_unique<Kel_EnvelopeChannel>();
    envelope->LoadChannel(loader, nullptr);
    return envelope;
}

// A lever measured beside CalculateFloat: its steps over the same key records and list, but
// with the list read directly rather than through the virtual accessors, and the bisection's
// bounds moved without a branch. The probes are the same, so the answer is too.
float BranchFreeCalculate(const Tov_List& keys, float time) {
    const int n = keys.GetItemCount();
    const auto key = [&keys](int i) { return static_cast<const EnvelopeKey*>(keys.GetItem(i)); };
    if (n == 0) return 0.0f;
    if (key(0)->frame >= time) return key(0)->params.value;
    if (time >= key(n - 1)->frame) return key(n - 1)->params.value;
    int left = -2;
    if (n > 25) {
        int lo = 0;
        int hi = n - 1;
        while (hi - lo > 1) {
            const int mid = static_cast<int>((static_cast<unsigned>(lo) + static_cast<unsigned>(hi)) / 2u);
            const bool above = key(mid)->frame > time;
            hi = above ? mid : hi;
            lo = above ? lo : mid;
        }
        left = lo;
    } else {
        for (int i = 0; i + 1 < n; ++i) {
            if (time >= key(i)->frame && key(i + 1)->frame > time) {
                left = i;
                break;
            }
        }
    }
    if (left == -2) return 0.0f;
    const EnvelopeKey* from = key(left);
    const EnvelopeKey* to = key(left + 1);
    const float position = (time - from->frame) / (to->frame - from->frame);
    return from->pInterpolation->CalculateValue(left, const_cast<Tov_List*>(&keys), position);
}

struct Fixture {
    std::unique_ptr<Kel_EnvelopeChannel> added;
    std::unique_ptr<Kel_EnvelopeChannel> loaded;
    FlatCurve flat;
    std::vector<float> times;
    bool same = true;  // the flat bound answers as CalculateFloat does
};

Fixture& FixtureFor(int n) {
    static std::map<int, Fixture> fixtures;
    auto found = fixtures.find(n);
    if (found != fixtures.end()) return found->second;
    Fixture& fixture = fixtures[n];
    fixture.added = BuildInOrder(n);
    fixture.loaded = Reloaded(*fixture.added);
    fixture.flat = FlatCurve::From(*fixture.added);
    std::mt19937 random(777);
    std::uniform_real_distribution<float> time(0.0f, static_cast<float>(n - 1));
    fixture.times.resize(kTimeCount);
    for (float& t : fixture.times) t = time(random);
    for (size_t i = 0; i < 4096; ++i) {
        const float t = fixture.times[i];
        const float a = fixture.flat.Evaluate(t);
        const float b = fixture.added->CalculateFloat(t);
        const float c = BranchFreeCalculate(EnvelopeInspector(*fixture.added).Keys(), t);
        fixture.same = fixture.same && std::memcmp(&a, &b, sizeof a) == 0 && std::memcmp(&a, &c, sizeof a) == 0;
    }
    return fixture;
}

enum class Impl { Flat, CalculateFloat, CalculateFloatLoaded, GetFloat, BranchFree };
enum class Mode { Random, Sequential };

void Evaluation(benchmark::State& state, Impl impl, Mode mode) {
    const int n = static_cast<int>(state.range(0));
    Fixture& fixture = FixtureFor(n);
    if (!fixture.same) {
        state.SkipWithError("the flat bound does not answer as CalculateFloat");
        return;
    }
    Kel_EnvelopeChannel& envelope = impl == Impl::CalculateFloatLoaded ? *fixture.loaded : *fixture.added;
    Kel_FloatChannel child;
    if (impl == Impl::GetFloat) envelope.SetChild(0, &child);
    const float* times = fixture.times.data();
    const float last = static_cast<float>(n - 1);
    size_t i = 0;
    float sequential = 0.0f;
    float sum = 0.0f;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        float t;
        if (mode == Mode::Random) {
            t = times[i++ & (kTimeCount - 1)];
        } else {
            sequential += kSequentialStep;
            if (sequential >= last) sequential = 0.0f;
            t = sequential;
        }
        switch (impl) {
            case Impl::Flat: sum += fixture.flat.Evaluate(t); break;
            case Impl::CalculateFloat:
            case Impl::CalculateFloatLoaded: sum += envelope.CalculateFloat(t); break;
            case Impl::BranchFree: sum += BranchFreeCalculate(EnvelopeInspector(envelope).Keys(), t); break;
            case Impl::GetFloat:
                child.floatValue = t;
                sum += envelope.GetFloat();
                break;
        }
    }
    benchmark::DoNotOptimize(sum);
    envelope.SetChild(0, nullptr);
}

// Editing and persistence: each iteration handles all n keys.
void AddInOrder(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        auto envelope = std::make_unique<Kel_EnvelopeChannel>();
        for (int i = 0; i < n; ++i) envelope->AddKey(static_cast<float>(i));
        state.PauseTiming();
        envelope.reset();
        state.ResumeTiming();
    }
}

void AddAtRandom(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(99));
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        auto envelope = std::make_unique<Kel_EnvelopeChannel>();
        for (const int frame : order) envelope->AddKey(static_cast<float>(frame));
        state.PauseTiming();
        envelope.reset();
        state.ResumeTiming();
    }
}

void DeleteFromLast(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        state.PauseTiming();
        auto envelope = BuildInOrder(n);
        state.ResumeTiming();
        for (int i = n - 1; i >= 0; --i) envelope->DelKey(i);
    }
}

void DeleteFromFirst(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        state.PauseTiming();
        auto envelope = BuildInOrder(n);
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) envelope->DelKey(0);
    }
}

uint64_t BlockBytes(const TovFileSaver& saver) {
    uint64_t bytes = 0;
    for (const TovFileBlock& block : saver.GetBlocks()) bytes += block.size;
    return bytes;
}

void Save(benchmark::State& state) {
    auto envelope = BuildInOrder(static_cast<int>(state.range(0)));
    uint64_t bytes = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        TovFileSaver saver;
        envelope->SaveChannel(saver);
        bytes = BlockBytes(saver);
        benchmark::DoNotOptimize(saver);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

void Load(benchmark::State& state) {
    auto source = BuildInOrder(static_cast<int>(state.range(0)));
    TovFileSaver saver;
    source->SaveChannel(saver);
    TovFileLoader loader(saver.GetBlocks());
    Kel_EnvelopeChannel envelope;
    for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        envelope.LoadChannel(loader, nullptr);
    state.SetBytesProcessed(static_cast<int64_t>(BlockBytes(saver)) * state.iterations());
}

// A memcpy of as many bytes as the save of n keys writes.
void Memcpy(benchmark::State& state) {
    auto source = BuildInOrder(static_cast<int>(state.range(0)));
    TovFileSaver saver;
    source->SaveChannel(saver);
    const uint64_t bytes = BlockBytes(saver);
    std::vector<uint8_t> from(bytes, 1);
    std::vector<uint8_t> to(bytes);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

void Copy(benchmark::State& state) {
    auto source = BuildInOrder(static_cast<int>(state.range(0)));
    Kel_EnvelopeChannel target;
    for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        target.DeepCopy(source.get());
}

// Collects every run's time per iteration; after the run prints the ratios and goals.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const double ns = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
            std::string name = run.benchmark_name();
            const size_t fixed = name.find("/iterations:");
            if (fixed != std::string::npos) name.erase(fixed);
            times[name] = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatios (time / time of the reference)\n");
        std::printf("%-44s %-30s %9s  %s\n", "figure", "reference", "ratio", "goal");
        for (const auto& [name, ns] : times) {
            if (name.rfind("Eval/", 0) != 0 || name.rfind("Eval/Flat/", 0) == 0) continue;
            const std::string rest = name.substr(name.find('/', 5));  // "/<mode>/<n>"
            const std::string reference = "Eval/Flat" + rest;
            const auto flat = times.find(reference);
            if (flat == times.end()) continue;
            const long n = std::stol(rest.substr(rest.rfind('/') + 1));
            const bool random = rest.find("Random") != std::string::npos;
            const double goal = n <= 1000 ? 1.5 : (random ? 4.0 : 0.0);
            Print(name, reference, ns / flat->second, goal);
        }
        for (const auto& [name, ns] : times) {
            const size_t slash = name.rfind('/');
            const std::string base = name.substr(0, slash);
            if (base.rfind("Eval/", 0) == 0) continue;
            const long n = std::stol(name.substr(slash + 1));
            const auto smaller = times.find(base + "/" + std::to_string(n / 10));
            if (smaller != times.end() && base != "Memcpy") Print(name, smaller->first, ns / smaller->second, 12.0);
            if (base == "Save" || base == "Load") {
                const auto copy = times.find("Memcpy/" + std::to_string(n));
                if (copy != times.end()) Print(name, copy->first, ns / copy->second, 0.0);
            }
            if (base != "Memcpy") {
                std::printf("%-44s %-30s %9.1f  %s\n", (name + " ns/key").c_str(), "-", ns / static_cast<double>(n),
                            base == "Load" && n >= 1000000
                                ? (ns / static_cast<double>(n) <= 50.0 ? "<= 50 met" : "<= 50 MISSED")
                                : "-");
            }
        }
    }

private:
    static void Print(const std::string& name, const std::string& reference, double ratio, double goal) {
        char goalText[32] = "-";
        if (goal > 0.0) std::snprintf(goalText, sizeof goalText, "<= %.1f %s", goal, ratio <= goal ? "met" : "MISSED");
        std::printf("%-44s %-30s %9.2f  %s\n", name.c_str(), reference.c_str(), ratio, goalText);
    }

    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    bool smoke = false;
    std::vector<char*> arguments;
    for (int a = 0; a < argc; ++a) {
        if (std::strcmp(argv[a], "--envelope_smoke") == 0) {
            smoke = true;
        } else {
            arguments.push_back(argv[a]);
        }
    }
    const struct {
        const char* name;
        Impl impl;
    } impls[] = {{"Flat", Impl::Flat},
                 {"CalculateFloat", Impl::CalculateFloat},
                 {"CalculateFloatLoaded", Impl::CalculateFloatLoaded},
                 {"GetFloat", Impl::GetFloat},
                 {"LeverBranchFree", Impl::BranchFree}};
    for (const Mode mode : {Mode::Random, Mode::Sequential}) {
        for (const auto& impl : impls) {
            const std::string name =
                std::string("Eval/") + impl.name + (mode == Mode::Random ? "/Random" : "/Sequential");
            auto* b = benchmark::RegisterBenchmark(name.c_str(), Evaluation, impl.impl, mode);
            for (const int n : {4, 25, 26, 1000, 1000000}) b->Arg(n);
        }
    }
    const std::vector<int> sizes = smoke ? std::vector<int>{1000, 10000} : std::vector<int>{100000, 1000000};
    const struct {
        const char* name;
        void (*function)(benchmark::State&);
        bool quadratic;  // moves the list's pointers at every call
    } edits[] = {{"AddInOrder", AddInOrder, false},
                 {"AddAtRandom", AddAtRandom, true},
                 {"DeleteFromLast", DeleteFromLast, false},
                 {"DeleteFromFirst", DeleteFromFirst, true},
                 {"Save", Save, false},
                 {"Memcpy", Memcpy, false},
                 {"Load", Load, false},
                 {"DeepCopy", Copy, false}};
    for (const auto& edit : edits) {
        auto* b = benchmark::RegisterBenchmark(edit.name, edit.function)->Unit(benchmark::kMillisecond);
        for (const int n : sizes) b->Arg(n);
        if (edit.quadratic) b->Iterations(1);
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
