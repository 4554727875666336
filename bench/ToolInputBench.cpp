// Benchmarks of envhost's input and output beside their references, in one binary and one run:
//  - reading a curve file of n keys (ReadCurveFile: the file read in chunks, parsed event by
//    event straight into the curve, the keys sorted when they are not in order) beside a no-op
//    SAX pass of nlohmann-json over the same bytes already in memory, once with the keys in
//    frame order (as `show` and `save` write them) and once shuffled;
//  - `show` of a project of n keys (reading the file, inspecting, loading through the module
//    and writing the curve text to /dev/null) beside reading and loading it and writing the same
//    bytes.
// After the run a table gives each ratio and its goal.
//
// --tool_keys=N sets the key count (default 10^6), for a quick check that everything runs. Every
// input is made once, before its first benchmark, and removed at the end.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "curvelib/CurveEnvelope.h"
#include "curvelib/CurveFile.h"
#include "curvelib/ModuleFolder.h"
#include "curvelib/ModuleRegistry.h"
#include "curvelib/ProjectCommands.h"
#include "curvelib/ProjectIO.h"
#include "curvelib/ProjectInput.h"
#include "curvelib/ToolHost.h"

namespace {

// The same JSON type as the curve reader's: numbers with a fraction parsed as floats.
using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

// The number of keys of the inputs: 10^6, or --tool_keys=N.
size_t& KeyCount() {
    static size_t count = 1000000;
    return count;
}

// A SAX handler that does nothing: what the parser costs by itself.
struct NoOpHandler {
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(Json::number_integer_t) { return true; }
    bool number_unsigned(Json::number_unsigned_t) { return true; }
    bool number_float(Json::number_float_t, const std::string&) { return true; }
    bool string(std::string&) { return true; }
    bool binary(Json::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(std::string&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
};

// n keys of all three types, with values of a few digits as people write them, in frame order
// or shuffled.
envhost::Curve MakeCurve(size_t n, bool shuffled) {
    envhost::Curve curve;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(-1000, 1000);
    for (size_t i = 0; i < n; ++i) {
        envhost::CurveKey key;
        key.frame = static_cast<float>(i) * 0.5f;
        key.value = static_cast<float>(value(random)) / 1000.0f;
        key.type = static_cast<uint8_t>(i % 3);
        if (key.type == envhost::kHermite) {
            key.tension = 0.25f;
            key.bias = -0.5f;
            key.continuity = 0.125f;
        }
        curve.keys.push_back(key);
    }
    if (shuffled) std::shuffle(curve.keys.begin(), curve.keys.end(), random);
    return curve;
}

struct CurveInput {
    std::string path;
    std::string text;
};

// The curve file written once into the temporary folder, and its bytes.
const CurveInput& Input(size_t n, bool shuffled) {
    static std::map<std::pair<size_t, bool>, CurveInput> inputs;
    CurveInput& input = inputs[{n, shuffled}];
    if (input.path.empty()) {
        const char* folder = std::getenv("TMPDIR");
        input.path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/envhost-bench-" +
                     std::to_string(::getpid()) + "-" + std::to_string(n) + (shuffled ? "-shuffled" : "") + ".json";
        // The canonical text, with the keys in the order given.
        input.text = envhost::FormatCurve(MakeCurve(n, shuffled));
        std::ofstream(input.path, std::ios::binary) << input.text;
    }
    return input;
}

void NoOpSaxPass(benchmark::State& state, bool shuffled) {
    const CurveInput& input = Input(KeyCount(), shuffled);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        NoOpHandler handler;
        const bool parsed = Json::sax_parse(input.text.data(), input.text.data() + input.text.size(), &handler);
        benchmark::DoNotOptimize(parsed);
        if (!parsed) state.SkipWithError("the no-op pass failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.text.size()));
}

// The same no-op pass after reading the file into memory, as a reader that keeps the bytes does.
void NoOpSaxPassOfFile(benchmark::State& state, bool shuffled) {
    const CurveInput& input = Input(KeyCount(), shuffled);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        std::ifstream file(input.path, std::ios::binary | std::ios::ate);
        std::string text(static_cast<size_t>(file.tellg()), '\0');
        file.seekg(0);
        file.read(text.data(), static_cast<std::streamsize>(text.size()));
        NoOpHandler handler;
        const bool parsed = Json::sax_parse(text.data(), text.data() + text.size(), &handler);
        benchmark::DoNotOptimize(parsed);
        if (!parsed) state.SkipWithError("the no-op pass failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.text.size()));
}

void ReadCurveFile(benchmark::State& state, bool shuffled) {
    const CurveInput& input = Input(KeyCount(), shuffled);
    std::ostringstream warnings;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        const envhost::Curve curve = envhost::ReadCurveFile(input.path, warnings);
        benchmark::DoNotOptimize(curve.keys.data());
        if (curve.keys.size() != KeyCount()) state.SkipWithError("keys lost");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.text.size()));
}

// The module, loaded from the folder of this program as envhost loads it from its own.
struct Host {
    Host() { envhost::ScanFolder(modules, envhost::ModuleFolder::ExecutableFolder()); }
    envhost::ToolHost tool;
    envhost::ModuleRegistry modules;
};

Host& TheHost() {
    static Host host;
    return host;
}

struct ProjectInput {
    std::string path;
    std::string shown;  // what `show` writes for it
};

// The project of the in-order curve, saved once through the module, and its `show` text.
const ProjectInput& Project(size_t n) {
    static std::map<size_t, ProjectInput> projects;
    ProjectInput& project = projects[n];
    if (project.path.empty()) {
        project.path = Input(n, false).path + ".tov";
        std::ostringstream warnings;
        envhost::SaveProject({envhost::ReadCurveFile(Input(n, false).path, warnings)}, project.path, TheHost().modules,
                             TheHost().tool);
        ProjectFile file = envhost::ReadProjectInput(project.path);
        std::ostringstream shown;
        envhost::ShowProject(file, project.path, std::nullopt, TheHost().modules, TheHost().tool, shown, warnings);
        project.shown = shown.str();
    }
    return project;
}

// A stream into /dev/null, buffered as standard output is: what a write costs is the copy into
// the buffer and the system call.
class NullOutput : public std::streambuf {
public:
    NullOutput() : fd(::open("/dev/null", O_WRONLY | O_CLOEXEC)), stream(this) { setp(buffer, buffer + sizeof buffer); }
    ~NullOutput() override { ::close(fd); }
    std::ostream& Stream() { return stream; }

protected:
    int_type overflow(int_type c) override {
        sync();
        if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    int sync() override {
        if (::write(fd, pbase(), static_cast<size_t>(pptr() - pbase())) < 0) return -1;
        setp(buffer, buffer + sizeof buffer);
        return 0;
    }

private:
    int fd;
    char buffer[1 << 16];
    std::ostream stream;
};

void ShowProject(benchmark::State& state) {
    const ProjectInput& input = Project(KeyCount());
    std::ostringstream notes;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        NullOutput out;
        ProjectFile project = envhost::ReadProjectInput(input.path);
        envhost::ShowProject(project, input.path, std::nullopt, TheHost().modules, TheHost().tool, out.Stream(), notes);
        out.Stream().flush();
    }
}

// The reference: the same file read and loaded, and the same bytes written.
void LoadAndWrite(benchmark::State& state) {
    const ProjectInput& input = Project(KeyCount());
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        NullOutput out;
        const ProjectFile project = envhost::ReadProjectInput(input.path);
        envhost::LoadedEnvelope loaded = envhost::LoadEnvelopeRecord(project, 0, TheHost().modules);
        benchmark::DoNotOptimize(loaded.envelope.get());
        out.Stream().write(input.shown.data(), static_cast<std::streamsize>(input.shown.size()));
        out.Stream().flush();
    }
}

// Each benchmark held against its reference, by name: the goal is the highest ratio allowed.
struct Goal {
    const char* measured;
    const char* reference;
    double goal;
};
const Goal kGoals[] = {{"ReadCurveFile", "NoOpSaxPass", 1.5}, {"ShowProject", "LoadAndWrite", 2.0}};

// Collects the times and prints each ratio to its reference after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.error_occurred) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatios\n");
        for (const auto& [name, time] : times) {
            // The spread of repetitions is no time.
            if (name.size() >= 7 &&
                (name.compare(name.size() - 7, 7, "_stddev") == 0 || name.compare(name.size() - 3, 3, "_cv") == 0)) {
                continue;
            }
            for (const auto& [measured, referenceName, goal] : kGoals) {
                if (name.rfind(measured, 0) != 0) continue;
                const std::string reference = referenceName + name.substr(std::strlen(measured));
                const auto found = times.find(reference);
                if (found == times.end()) continue;
                const double ratio = time / found->second;
                std::printf("%-36s %-34s %6.2f  <= %.1f %s\n", name.c_str(), reference.c_str(), ratio, goal,
                            ratio <= goal ? "met" : "MISSED");
            }
        }
    }

private:
    std::map<std::string, double> times;
};

}  // namespace

BENCHMARK_CAPTURE(NoOpSaxPass, InOrder, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NoOpSaxPassOfFile, InOrder, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadCurveFile, InOrder, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NoOpSaxPass, Shuffled, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NoOpSaxPassOfFile, Shuffled, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadCurveFile, Shuffled, true)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadAndWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(ShowProject)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    std::vector<char*> arguments;
    for (int a = 0; a < argc; ++a) {
        if (std::strncmp(argv[a], "--tool_keys=", 12) == 0) {
            KeyCount() = static_cast<size_t>(std::atol(argv[a] + 12));
        } else {
            arguments.push_back(argv[a]);
        }
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const bool shuffled : {false, true}) std::remove(Input(KeyCount(), shuffled).path.c_str());
    std::remove(Project(KeyCount()).path.c_str());
    return 0;
}
