// One way of appending n keys in frame order, for instruction counts under callgrind: the
// envelope's AddKey or the flat append of FlatCurve.h, into a new envelope or arrays, or into
// ones emptied after a first fill ("used"). The instructions of the fills with what they call,
// over the keys appended (twice n for "used"), are the count of one append:
//
//     valgrind --tool=callgrind --callgrind-out-file=append.out bench_append_count envelope 200000
//     callgrind_annotate --inclusive=yes append.out | grep Fill
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bench/FlatCurve.h"
#include "envelope/Envelope.h"

namespace {

[[gnu::noinline]] void FillEnvelope(Kel_EnvelopeChannel& envelope, int n) {
    for (int i = 0; i < n; ++i) envelope.AddKey(static_cast<float>(i));
}

[[gnu::noinline]] void FillFlat(FlatCurve& flat, int n) {
    for (int i = 0; i < n; ++i) flat.AppendHermite(static_cast<float>(i), 0.0f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_append_count envelope|envelope-used|flat|flat-used N\n");
        return 2;
    }
    const char* way = argv[1];
    const int n = std::atoi(argv[2]);
    const bool used = std::strstr(way, "-used") != nullptr;
    if (std::strncmp(way, "envelope", 8) == 0) {
        auto envelope = std::make_unique<Kel_EnvelopeChannel>();
        if (used) {
            FillEnvelope(*envelope, n);
            envelope->Release();
        }
        FillEnvelope(*envelope, n);
        std::printf("%d keys\n", envelope->GetKeyCount());
    } else if (std::strncmp(way, "flat", 4) == 0) {
        auto flat = std::make_unique<FlatCurve>();
        if (used) {
            FillFlat(*flat, n);
            flat->Clear();
        }
        FillFlat(*flat, n);
        std::printf("%zu keys\n", flat->frames.size());
    } else {
        std::fprintf(stderr, "unknown way: %s\n", way);
        return 2;
    }
    return 0;
}
