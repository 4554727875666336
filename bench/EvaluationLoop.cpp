// The loop that Python's curve(times) runs, in C++ alone: the curve of a curve file in an
// envelope of the module, loaded as envhost loads it, evaluated with the time on "Value" at
// COUNT ascending float32 times from FROM to TO. Prints the best of REPEATS runs' seconds and a
// checksum of the values, for bench/python_bench.py to set beside the package's figure.
// Usage: envelope_eval_loop CURVE COUNT FROM TO [REPEATS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "curvelib/CurveEnvelope.h"
#include "curvelib/CurveFile.h"
#include "curvelib/CurveSampling.h"
#include "curvelib/ModuleFolder.h"
#include "curvelib/ToolHost.h"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s CURVE COUNT FROM TO [REPEATS]\n", argv[0]);
        return 2;
    }
    envhost::ToolHost host;
    envhost::ModuleRegistry modules;
    envhost::ScanFolder(modules, envhost::ModuleFolder::ExecutableFolder());
    envhost::EnvelopePtr envelope = modules.CreateEnvelope();
    envhost::BuildEnvelope(envhost::ReadCurveFile(argv[1]), *envelope, host.Timers());

    const size_t count = std::strtoull(argv[2], nullptr, 10);
    const double from = std::atof(argv[3]), to = std::atof(argv[4]);
    const int repeats = argc > 5 ? std::atoi(argv[5]) : 3;
    std::vector<float> times(count), values(count);
    for (size_t i = 0; i < count; ++i) {
        times[i] = static_cast<float>(from + (to - from) * static_cast<double>(i) / static_cast<double>(count));
    }
    double best = 1e300;
    for (int run = 0; run < repeats; ++run) {
        const auto start = std::chrono::steady_clock::now();
        envhost::TimeSource source(*envelope);
        for (size_t i = 0; i < count; ++i) values[i] = source.ValueAt(times[i]);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    double sum = 0.0;
    for (float value : values) sum += value;
    std::printf("%.6f %.9g\n", best, sum);
    return 0;
}
