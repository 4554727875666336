// Project file bytes: parse, load every envelope record, evaluate, and round-trip each
// envelope through a save and a load. A file that parses also re-serialises to a fixed point.
#include <string>
#include <vector>

#include "envelope/Envelope.h"
#include "fuzz/FuzzHost.h"
#include "host/ProjectFile.h"

namespace {

// Enough records to reach every part of a file while keeping each input quick.
constexpr size_t kMaxEnvelopes = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    fuzz::FuzzHost host;
    ProjectFile file;
    std::string error;
    if (!file.Parse(bytes.data(), bytes.size(), error)) {
        fuzz::Check(!error.empty(), "Parse failed without a message");
        fuzz::Check(file.Records().empty(), "a failed Parse changed the contents");
        return 0;
    }

    const std::vector<uint8_t> serialized = file.Serialize();
    ProjectFile again;
    fuzz::Check(again.Parse(serialized.data(), serialized.size(), error), "a serialised project does not parse");
    fuzz::Check(again.Serialize() == serialized, "serialising a parsed project is not a fixed point");

    size_t envelopes = 0;
    for (size_t i = 0; i < file.Records().size() && envelopes < kMaxEnvelopes; ++i) {
        if (file.Records()[i].typeGuid != kEnvelopeTypeGuid) continue;
        ++envelopes;
        Kel_EnvelopeChannel envelope;
        TovFileLoader loader = file.LoaderFor(i);
        static_cast<void>(envelope.LoadChannel(loader, nullptr));
        const bool ordered = fuzz::FramesAscend(envelope);
        fuzz::CheckRules(envelope, ordered);
        fuzz::Evaluate(envelope, ordered);
        fuzz::CheckRoundTrip(envelope);
    }
    return 0;
}
