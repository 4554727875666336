// Bytes per key at 10^6 Hermite keys: the growth of this process's peak resident set while it
// builds them (by AddKey in frame order), against the sum of the sizes of what each key needs:
// its record, its list entry, its tangent pair and one triple (neighbours share the other).
// Usage: bench_memory [keys]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "envelope/Envelope.h"

namespace {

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
    const double needed = sizeof(EnvelopeKey) + sizeof(void*) + 2 * sizeof(float) + sizeof(KeyParams);
    std::printf(
        "keys %d: peak resident set grew by %.1f bytes per key; record %zu + list entry %zu + tangent pair %zu"
        " + triple %zu = %.0f bytes; ratio %.2f\n",
        n, measured, sizeof(EnvelopeKey), sizeof(void*), 2 * sizeof(float), sizeof(KeyParams), needed,
        measured / needed);
    return 0;
}
