// Bytes per key at 10^6 Hermite keys: the growth of this process's peak resident set while it
// builds them (by AddKey in frame order), against the sum of the sizes of what each key needs at
// the least: its record and its tangent pair, its list entry, one triple (neighbours share the
// other) and its frame in the frame cache. The goal is at most 100 bytes per key. Then the same
// once the keys are evaluated, which builds the evaluation layout (12 bytes a key beside the
// frame).
// Usage: bench_memory [keys]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "envelope/Envelope.h"

namespace {

constexpr double kGoalBytesPerKey = 100.0;

// The peak resident set in bytes, from /proc/self/status.
long PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6) * 1024;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    auto envelope = std::make_unique<Kel_EnvelopeChannel>();
    const long before = PeakResidentBytes();
    for (int i = 0; i < n; ++i) envelope->SetKeyValue(envelope->AddKey(static_cast<float>(i)), 1.0f);
    const long after = PeakResidentBytes();
    if (before < 0 || after < 0 || envelope->GetKeyType(n - 1) != kTypeHermite) {
        std::fprintf(stderr, "cannot read the peak resident set\n");
        return 1;
    }
    const double measured = static_cast<double>(after - before) / n;
    const size_t record = sizeof(EnvelopeKey) + 2 * sizeof(float);
    const double needed = static_cast<double>(record + sizeof(void*) + sizeof(KeyParams) + sizeof(float));
    std::printf(
        "keys %d: peak resident set grew by %.1f bytes per key (goal <= %.0f: %s); record %zu + tangent pair %zu + "
        "list entry %zu + triple %zu + cached frame %zu = %.0f bytes at the least; ratio %.2f\n",
        n, measured, kGoalBytesPerKey, measured <= kGoalBytesPerKey ? "met" : "MISSED", sizeof(EnvelopeKey),
        2 * sizeof(float), sizeof(void*), sizeof(KeyParams), sizeof(float), needed, measured / needed);
    volatile float sink = envelope->CalculateFloat(0.5f);
    static_cast<void>(sink);
    const double evaluated = static_cast<double>(PeakResidentBytes() - before) / n;
    std::printf("evaluated: %.1f bytes per key (goal <= %.0f: %s), with the evaluation layout's 12\n", evaluated,
                kGoalBytesPerKey, evaluated <= kGoalBytesPerKey ? "met" : "MISSED");
    return 0;
}
