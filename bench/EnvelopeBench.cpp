// Benchmarks of the envelope beside the flat structure-of-arrays bound of FlatCurve.h and the
// peer of PeerCurve.h, in one binary and one run, so that the figures can be given as ratios:
// evaluation (CalculateFloat, and GetFloat through a float channel on "Value") at random and at
// sequential times; a batch of ascending times (CalculateFloats beside a flat sweep over the
// same arrays); building and deleting keys; saving (beside a memcpy of the same bytes),
// loading into a fresh and into a used envelope (beside the flat load) and copying. After the
// run BenchReport prints the tables of ratios and goals.
//
// Before an evaluation is measured, 4,096 of its times are checked: the flat bounds must
// answer bit for bit as CalculateFloat, the peer, which evaluates in single precision, within
// 1e-5. A load is checked against the flat load in the same way.
//
// --envelope_smoke keeps the editing sizes small, for a check that everything runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchReport.h"
#include "bench/FlatCurve.h"
#include "bench/PeerCurve.h"
#include "envelope/Envelope.h"
#include "host/Kel_FloatChannel.h"
#include "host/TovFileLoader.h"
#include "host/TovFileSaver.h"

namespace {

constexpr size_t kTimeCount = 1u << 16;
constexpr size_t kCheckedTimes = 4096;
constexpr float kSequentialStep = 0.01f;
constexpr double kPeerTolerance = 1e-5;

// An envelope of a type derived from the channel: everything it does goes through the virtual
// operations, as for any channel whose dynamic type is not the envelope's own.
class DerivedEnvelope : public Kel_EnvelopeChannel {};

// n Hermite keys at frames 0, 1, ..., n - 1 with pseudo-random values, added in frame order.
template <typename Envelope = Kel_EnvelopeChannel>
std::unique_ptr<Envelope> BuildInOrder(int n) {
    auto envelope = std::make_unique<Envelope>();
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> value(-10.0f, 10.0f);
    for (int i = 0; i < n; ++i) envelope->SetKeyValue(envelope->AddKey(static_cast<float>(i)), value(random));
    return envelope;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool Near(float peer, float envelope) { return std::fabs(static_cast<double>(peer) - envelope) <= kPeerTolerance; }

struct Fixture {
    std::unique_ptr<Kel_EnvelopeChannel> envelope;
    std::unique_ptr<Kel_EnvelopeChannel> written;  // the same keys, the frame cache given up
    std::unique_ptr<DerivedEnvelope> derived;
    FlatCurve flat;
    std::unique_ptr<PeerCurve> peer;
    std::vector<float> times;
    std::string fault;  // what a check found, empty when all answered as they must
};

Fixture& FixtureFor(int n) {
    static std::map<int, Fixture> fixtures;
    auto found = fixtures.find(n);
    if (found != fixtures.end()) return found->second;
    Fixture& fixture = fixtures[n];
    fixture.envelope = BuildInOrder(n);
    fixture.written = BuildInOrder(n);
    fixture.written->GetItem(0);  // a record handed out: the envelope can no longer vouch for its frame cache
    fixture.derived = BuildInOrder<DerivedEnvelope>(n);
    fixture.flat = FlatCurve::From(*fixture.envelope);
    fixture.peer = std::make_unique<PeerCurve>(fixture.flat);
    std::mt19937 random(777);
    std::uniform_real_distribution<float> time(0.0f, static_cast<float>(n - 1));
    fixture.times.resize(kTimeCount);
    for (float& t : fixture.times) t = time(random);
    if (!PeerCurve::Represents(fixture.flat)) fixture.fault = "the peer does not represent every key";
    for (size_t i = 0; i < kCheckedTimes && fixture.fault.empty(); ++i) {
        const float t = fixture.times[i];
        const float value = fixture.envelope->CalculateFloat(t);
        if (!SameBits(fixture.flat.EvaluateBisection(t), value) || !SameBits(fixture.flat.EvaluateUpperBound(t), value))
            fixture.fault = "a flat bound does not answer as CalculateFloat";
        if (!SameBits(fixture.written->CalculateFloat(t), value) ||
            !SameBits(fixture.derived->CalculateFloat(t), value))
            fixture.fault = "an envelope variant does not answer as CalculateFloat";
        if (!Near(fixture.peer->Evaluate(t), value)) fixture.fault = "the peer is not within 1e-5 of CalculateFloat";
    }
    return fixture;
}

enum class Variant { FlatBisection, FlatUpperBound, Peer, CalculateFloat, GetFloat, Written, Derived };
enum class Mode { Random, Sequential };

void Evaluation(benchmark::State& state, Variant variant, Mode mode) {
    const int n = static_cast<int>(state.range(0));
    Fixture& fixture = FixtureFor(n);
    if (!fixture.fault.empty()) {
        state.SkipWithError(fixture.fault.c_str());
        return;
    }
    Kel_FloatChannel child;
    if (variant == Variant::GetFloat) fixture.envelope->SetChild(0, &child);
    Kel_EnvelopeChannel& envelope = *fixture.envelope;
    Kel_EnvelopeChannel& written = *fixture.written;
    Kel_EnvelopeChannel& derived = *fixture.derived;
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
        switch (variant) {
            case Variant::FlatBisection: sum += fixture.flat.EvaluateBisection(t); break;
            case Variant::FlatUpperBound: sum += fixture.flat.EvaluateUpperBound(t); break;
            case Variant::Peer: sum += fixture.peer->Evaluate(t); break;
            case Variant::CalculateFloat: sum += envelope.CalculateFloat(t); break;
            case Variant::Written: sum += written.CalculateFloat(t); break;
            case Variant::Derived: sum += derived.CalculateFloat(t); break;
            case Variant::GetFloat:
                child.floatValue = t;
                sum += envelope.GetFloat();
                break;
        }
    }
    benchmark::DoNotOptimize(sum);
    fixture.envelope->SetChild(0, nullptr);
}

// A batch of ascending times over the whole curve, as sampling asks: each iteration evaluates
// all of them. The batch's answers are checked bit for bit against CalculateFloat's and the flat
// sweep's first.
enum class BatchVariant { FlatSweep, CalculateFloats, CalculateFloatEach };

struct BatchFixture {
    std::unique_ptr<Kel_EnvelopeChannel> envelope;
    FlatCurve flat;
    std::vector<float> times;
    std::string fault;
};

BatchFixture& BatchFixtureFor(int n, size_t count) {
    static std::map<std::pair<int, size_t>, BatchFixture> fixtures;
    const auto key = std::make_pair(n, count);
    auto found = fixtures.find(key);
    if (found != fixtures.end()) return found->second;
    BatchFixture& fixture = fixtures[key];
    fixture.envelope = BuildInOrder(n);
    fixture.flat = FlatCurve::From(*fixture.envelope);
    const float last = static_cast<float>(n - 1);
    for (size_t i = 0; i < count; ++i) {
        fixture.times.push_back(last * static_cast<float>(i) / static_cast<float>(count));
    }
    std::vector<float> batch(count);
    std::vector<float> sweep(count);
    fixture.envelope->CalculateFloats(fixture.times.data(), batch.data(), static_cast<int>(count));
    fixture.flat.Sweep(fixture.times.data(), sweep.data(), count);
    for (size_t i = 0; i < count && fixture.fault.empty(); i += 7) {
        const float single = fixture.envelope->CalculateFloat(fixture.times[i]);
        if (!SameBits(batch[i], single)) fixture.fault = "CalculateFloats does not answer as CalculateFloat";
        if (!SameBits(sweep[i], single)) fixture.fault = "the flat sweep does not answer as CalculateFloat";
    }
    return fixture;
}

void Batch(benchmark::State& state, BatchVariant variant, size_t count) {
    BatchFixture& fixture = BatchFixtureFor(static_cast<int>(state.range(0)), count);
    if (!fixture.fault.empty()) {
        state.SkipWithError(fixture.fault.c_str());
        return;
    }
    Kel_EnvelopeChannel& envelope = *fixture.envelope;
    const float* times = fixture.times.data();
    std::vector<float> values(count);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        switch (variant) {
            case BatchVariant::FlatSweep: fixture.flat.Sweep(times, values.data(), count); break;
            case BatchVariant::CalculateFloats:
                envelope.CalculateFloats(times, values.data(), static_cast<int>(count));
                break;
            case BatchVariant::CalculateFloatEach:
                for (size_t i = 0; i < count; ++i) values[i] = envelope.CalculateFloat(times[i]);
                break;
        }
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(count) * state.iterations());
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

// The same into an envelope whose keys were released: its pools, list and frame cache keep
// their memory, so that no fresh page is touched.
void AddInOrderUsed(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto envelope = std::make_unique<Kel_EnvelopeChannel>();
    for (int i = 0; i < n; ++i) envelope->AddKey(static_cast<float>(i));
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        state.PauseTiming();
        envelope->Release();
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) envelope->AddKey(static_cast<float>(i));
    }
}

// The flat form of AddInOrder: the same keys appended to the arrays with their tangents.
void FlatAppend(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        auto flat = std::make_unique<FlatCurve>();
        for (int i = 0; i < n; ++i) flat->AppendHermite(static_cast<float>(i), 0.0f);
        state.PauseTiming();
        flat.reset();
        state.ResumeTiming();
    }
}

// The flat form of AddInOrderUsed: arrays emptied, keeping their capacity.
void FlatAppendUsed(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    FlatCurve flat;
    for (int i = 0; i < n; ++i) flat.AppendHermite(static_cast<float>(i), 0.0f);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        state.PauseTiming();
        flat.Clear();
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) flat.AppendHermite(static_cast<float>(i), 0.0f);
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

// Each save goes to a new saver; dropping it is not timed.
void Save(benchmark::State& state) {
    auto envelope = BuildInOrder(static_cast<int>(state.range(0)));
    uint64_t bytes = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        auto saver = std::make_unique<TovFileSaver>();
        envelope->SaveChannel(*saver);
        state.PauseTiming();
        bytes = BlockBytes(*saver);
        saver.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

// What every save reads at the least: each key's record in list order (its value and type),
// summed so that nothing is left out; the frames come from the frame cache. The records are
// reached through an array of their addresses, as the list holds them.
void ReadRecords(benchmark::State& state) {
    auto envelope = BuildInOrder(static_cast<int>(state.range(0)));
    std::vector<const EnvelopeKey*> keys(static_cast<size_t>(envelope->GetKeyCount()));
    for (size_t i = 0; i < keys.size(); ++i) {
        keys[i] = static_cast<const EnvelopeKey*>(envelope->GetItem(static_cast<int>(i)));
    }
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        float sum = 0.0f;
        uintptr_t types = 0;
        for (const EnvelopeKey* key : keys) {
            sum += key->params.value;
            types += reinterpret_cast<uintptr_t>(key->pInterpolation);
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(types);
    }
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

// The saved blocks of n keys, and whether a load of them gives the flat load's keys and tangents.
struct SavedCurve {
    TovFileSaver saver;
    std::string fault;
};

SavedCurve& SavedCurveFor(int n) {
    static std::map<int, SavedCurve> saved;
    auto found = saved.find(n);
    if (found != saved.end()) return found->second;
    SavedCurve& curve = saved[n];
    BuildInOrder(n)->SaveChannel(curve.saver);
    TovFileLoader loader(curve.saver.GetBlocks());
    Kel_EnvelopeChannel envelope;
    FlatCurve flat;
    if (!envelope.LoadChannel(loader, nullptr) || !flat.Load(loader) || flat.frames.size() != static_cast<size_t>(n)) {
        curve.fault = "the blocks do not load";
        return curve;
    }
    for (int i = 0; i < n; ++i) {
        const auto at = static_cast<size_t>(i);
        if (!SameBits(envelope.GetKeyFrame(i), flat.frames[at]) ||
            !SameBits(envelope.GetKeyValue(i), flat.values[at]) || envelope.GetKeyType(i) != flat.types[at] ||
            !SameBits(envelope.GetKeyPrecalc(i, 0), flat.leaving[at]) ||
            !SameBits(envelope.GetKeyPrecalc(i, 1), flat.arriving[at])) {
            curve.fault = "the flat load does not give the envelope's keys and tangents";
            break;
        }
    }
    return curve;
}

// A load into an envelope made for it (dropping it is not timed), or into one that holds the
// keys of the previous load.
template <bool kUsed>
void Load(benchmark::State& state) {
    SavedCurve& curve = SavedCurveFor(static_cast<int>(state.range(0)));
    if (!curve.fault.empty()) {
        state.SkipWithError(curve.fault.c_str());
        return;
    }
    TovFileLoader loader(curve.saver.GetBlocks());
    auto used = std::make_unique<Kel_EnvelopeChannel>();
    used->LoadChannel(loader, nullptr);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        if (kUsed) {
            used->LoadChannel(loader, nullptr);
        } else {
            auto envelope = std::make_unique<Kel_EnvelopeChannel>();
            envelope->LoadChannel(loader, nullptr);
            state.PauseTiming();
            envelope.reset();
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(BlockBytes(curve.saver)) * state.iterations());
}

// The flat load of the same blocks, into fresh arrays or into the arrays of the previous load.
template <bool kUsed>
void FlatLoad(benchmark::State& state) {
    SavedCurve& curve = SavedCurveFor(static_cast<int>(state.range(0)));
    TovFileLoader loader(curve.saver.GetBlocks());
    FlatCurve used;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        if (kUsed) {
            used.Load(loader);
        } else {
            auto flat = std::make_unique<FlatCurve>();
            flat->Load(loader);
            state.PauseTiming();
            flat.reset();
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(BlockBytes(curve.saver)) * state.iterations());
}

// The same bytes copied into memory allocated for each copy, as a new saver's blocks are: the
// pages are the system's to fault in first.
void MemcpyFresh(benchmark::State& state) {
    auto source = BuildInOrder(static_cast<int>(state.range(0)));
    TovFileSaver saver;
    source->SaveChannel(saver);
    const uint64_t bytes = BlockBytes(saver);
    std::vector<uint8_t> from(bytes, 1);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        std::unique_ptr<uint8_t[]> to(new uint8_t[bytes]);
        std::memcpy(to.get(), from.data(), bytes);
        benchmark::DoNotOptimize(to.get());
        state.PauseTiming();
        to.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

// Edits between evaluations: each step an edit, then CalculateFloat at a time among the keys.
// AppendEvaluating: AddKey after the last key, n steps from no keys. InsertDeleteEvaluating: on
// a curve of n keys, a key added between two of the last 64 keys (so that the list moves few
// entries) and deleted again, kEditSteps steps. Neither may cost a pass over the keys per step,
// whatever the evaluations keep of them.
constexpr int kEditSteps = 10000;

void AppendEvaluating(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        auto envelope = std::make_unique<Kel_EnvelopeChannel>();
        float sum = 0.0f;
        for (int i = 0; i < n; ++i) {
            envelope->AddKey(static_cast<float>(i));
            sum += envelope->CalculateFloat(static_cast<float>(i) * 0.618f);
        }
        benchmark::DoNotOptimize(sum);
        state.PauseTiming();
        envelope.reset();
        state.ResumeTiming();
    }
}

void InsertDeleteEvaluating(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto envelope = BuildInOrder(n);
    std::mt19937 random(7);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        float sum = 0.0f;
        for (int step = 0; step < kEditSteps; ++step) {
            const auto near = static_cast<int>(random() % 64u);
            envelope->DelKey(envelope->AddKey(static_cast<float>(n - 2 - near) + 0.5f));
            sum += envelope->CalculateFloat(static_cast<float>(random() % static_cast<unsigned>(n - 1)) + 0.25f);
        }
        benchmark::DoNotOptimize(sum);
    }
}

void Copy(benchmark::State& state) {
    auto source = BuildInOrder(static_cast<int>(state.range(0)));
    Kel_EnvelopeChannel target;
    for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        target.DeepCopy(source.get());
}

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
    const std::vector<long> evaluationSizes = {4, 25, 26, 1000, 1000000};
    const struct {
        const char* name;
        Variant variant;
    } variants[] = {{"FlatBisection", Variant::FlatBisection},
                    {"FlatUpperBound", Variant::FlatUpperBound},
                    {"Peer", Variant::Peer},
                    {"CalculateFloat", Variant::CalculateFloat},
                    {"GetFloat", Variant::GetFloat},
                    {"CalculateFloatWritten", Variant::Written},
                    {"CalculateFloatDerived", Variant::Derived}};
    for (const Mode mode : {Mode::Random, Mode::Sequential}) {
        for (const auto& variant : variants) {
            const std::string name =
                std::string("Eval/") + variant.name + (mode == Mode::Random ? "/Random" : "/Sequential");
            auto* b = benchmark::RegisterBenchmark(name.c_str(), Evaluation, variant.variant, mode);
            for (const long n : evaluationSizes) b->Arg(n);
        }
    }
    const size_t batchTimes = smoke ? 10000 : 1000000;
    const std::vector<long> batchSizes = {10, 1000, smoke ? 10000 : 1000000};
    const struct {
        const char* name;
        BatchVariant variant;
    } batchVariants[] = {{"FlatSweep", BatchVariant::FlatSweep},
                         {"CalculateFloats", BatchVariant::CalculateFloats},
                         {"CalculateFloatEach", BatchVariant::CalculateFloatEach}};
    for (const auto& variant : batchVariants) {
        const std::string name = std::string("Batch/") + variant.name;
        auto* b = benchmark::RegisterBenchmark(name.c_str(), Batch, variant.variant, batchTimes);
        b->Unit(benchmark::kMillisecond);
        for (const long n : batchSizes) b->Arg(n);
    }
    const long smaller = smoke ? 1000 : 100000;
    const long larger = smoke ? 10000 : 1000000;
    const struct {
        const char* name;
        void (*function)(benchmark::State&);
        bool once;  // quadratic: one iteration is long enough
    } edits[] = {{"AddInOrder", AddInOrder, false},
                 {"FlatAppend", FlatAppend, false},
                 {"AddInOrderUsed", AddInOrderUsed, false},
                 {"FlatAppendUsed", FlatAppendUsed, false},
                 {"AddAtRandom", AddAtRandom, true},
                 {"DeleteFromLast", DeleteFromLast, false},
                 {"DeleteFromFirst", DeleteFromFirst, true},
                 {"Save", Save, false},
                 {"Memcpy", Memcpy, false},
                 {"ReadRecords", ReadRecords, false},
                 {"MemcpyFresh", MemcpyFresh, false},
                 {"Load", Load<false>, false},
                 {"LoadUsed", Load<true>, false},
                 {"FlatLoad", FlatLoad<false>, false},
                 {"FlatLoadUsed", FlatLoad<true>, false},
                 {"DeepCopy", Copy, false},
                 {"AppendEvaluating", AppendEvaluating, false},
                 {"InsertDeleteEvaluating", InsertDeleteEvaluating, false}};
    for (const auto& edit : edits) {
        auto* b = benchmark::RegisterBenchmark(edit.name, edit.function)->Unit(benchmark::kMillisecond);
        b->Arg(smaller)->Arg(larger);
        if (edit.once) b->Iterations(1)->Repetitions(1);
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    BenchReport report(evaluationSizes, smaller, larger);
    report.SetBatch(batchSizes, static_cast<long>(batchTimes));
    benchmark::RunSpecifiedBenchmarks(&report);
    benchmark::Shutdown();
    return 0;
}
