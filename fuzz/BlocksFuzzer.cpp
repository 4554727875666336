// Envelope blocks: the input names which of "ENV1", "TCBS", "TCCF", "NAME" and the base
// channel's "CHNM" are present and holds their bytes; LoadChannel reads them from an in-memory
// loader. The loaded keys are checked against the blocks, then evaluated and round-tripped.
//
// Input: one flag byte (bits 0-4: the five blocks in that order; bit 5: the envelope already
// has keys; bit 6: load twice; bit 7: a float channel on "Value"), then for each present block
// a 16-bit little-endian size and that many bytes (fewer when the input ends).
#include <string>
#include <vector>

#include "checks/FloatBits.h"
#include "envelope/BlockBytes.h"
#include "envelope/Envelope.h"
#include "fuzz/FuzzHost.h"
#include "host/Kel_FloatChannel.h"

namespace {

constexpr const char* kTags[] = {"ENV1", "TCBS", "TCCF", "NAME", "CHNM"};
constexpr int kKeys = 0;
constexpr int kTriples = 1;
constexpr int kFloat = 2;

struct Blocks {
    bool present[5] = {};
    std::vector<uint8_t> data[5];
};

Blocks Split(const uint8_t* data, size_t size, uint8_t& flags) {
    Blocks blocks;
    flags = size > 0 ? data[0] : 0;
    size_t at = size > 0 ? 1 : 0;
    for (int b = 0; b < 5; ++b) {
        if ((flags & (1u << b)) == 0) continue;
        blocks.present[b] = true;
        size_t length = 0;
        if (at + 2 <= size) {
            length = static_cast<size_t>(data[at]) | static_cast<size_t>(data[at + 1]) << 8;
            at += 2;
        } else {
            at = size;
        }
        if (length > size - at) length = size - at;
        blocks.data[b].assign(data + at, data + at + length);
        at += length;
    }
    return blocks;
}

std::vector<TovFileBlock> Framed(const Blocks& blocks) {
    std::vector<TovFileBlock> framed;
    for (int b = 0; b < 5; ++b) {
        if (blocks.present[b]) framed.push_back(TovFileBlock{kTags[b], blocks.data[b].size(), blocks.data[b]});
    }
    return framed;
}

// The keys and left triples that the blocks describe, as the load must have built them.
void CheckAgainstBlocks(Kel_EnvelopeChannel& envelope, const Blocks& blocks) {
    const std::vector<uint8_t>& keys = blocks.data[kKeys];
    const size_t n = keys.size() / 9;
    fuzz::Check(static_cast<size_t>(envelope.GetKeyCount()) == n, "the key count is not that of ENV1");
    for (size_t i = 0; i < n; ++i) {
        const int index = static_cast<int>(i);
        const uint8_t code = keys[8 * n + i];
        fuzz::Check(BitsOf(envelope.GetKeyFrame(index)) == BitsOf(block_bytes::GetFloat(&keys[4 * i])),
                    "a loaded frame differs from ENV1");
        fuzz::Check(BitsOf(envelope.GetKeyValue(index)) == BitsOf(block_bytes::GetFloat(&keys[4 * (n + i)])),
                    "a loaded value differs from ENV1");
        fuzz::Check(envelope.GetKeyType(index) == (code < kTypeCount ? code : kTypeConstant),
                    "a loaded type differs from ENV1");
    }
    if (!blocks.present[kTriples]) return;
    const std::vector<uint8_t>& triples = blocks.data[kTriples];
    const size_t m = triples.size() / 12;
    size_t t = 0;
    for (size_t i = 0; i < n; ++i) {
        const int index = static_cast<int>(i);
        if (envelope.GetKeyType(index) != kTypeHermite) continue;
        if (t < m) {
            for (uint8_t c = 0; c < 3; ++c) {
                const float stored = block_bytes::GetFloat(&triples[4 * (c * m + t)]);
                fuzz::Check(BitsOf(envelope.GetKeyParameter(index, c)) == BitsOf(stored),
                            "a loaded left triple differs from TCBS");
            }
        }
        ++t;
        if (i + 1 < n && envelope.GetKeyType(index + 1) != kTypeHermite) ++t;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    uint8_t flags = 0;
    const Blocks blocks = Split(bytes.data(), bytes.size(), flags);
    fuzz::FuzzHost host;
    Kel_FloatChannel child;
    child.floatValue = 2.5f;
    Kel_EnvelopeChannel envelope;
    if ((flags & 0x80u) != 0) envelope.SetChild(0, &child);
    if ((flags & 0x20u) != 0) {
        for (const float frame : {-1.0f, 4.0f, 9.0f}) envelope.SetKeyValue(envelope.AddKey(frame), frame * 2.0f);
        envelope.SetKeyParameter(1, 0, 0.5f);
        envelope.UpdateTangents(1);
    }
    const int countBefore = envelope.GetKeyCount();
    const uint32_t floatBefore = BitsOf(envelope.floatValue);

    const bool expected = !blocks.present[kKeys] || blocks.present[kTriples];
    const int loads = (flags & 0x40u) != 0 ? 2 : 1;
    for (int load = 0; load < loads; ++load) {
        TovFileLoader loader(Framed(blocks));
        fuzz::Check(envelope.LoadChannel(loader, nullptr) == expected, "LoadChannel answered the wrong result");
    }

    if (blocks.present[kKeys]) {
        CheckAgainstBlocks(envelope, blocks);
    } else {
        fuzz::Check(envelope.GetKeyCount() == countBefore, "a load without ENV1 changed the keys");
    }
    const bool floatRead =
        blocks.present[kKeys] && blocks.present[kTriples] && blocks.present[kFloat] && blocks.data[kFloat].size() == 4;
    const uint32_t floatAfter = BitsOf(envelope.floatValue);
    if (floatRead) {
        fuzz::Check(floatAfter == BitsOf(block_bytes::GetFloat(blocks.data[kFloat].data())),
                    "floatValue is not the TCCF block");
    } else {
        fuzz::Check(floatAfter == floatBefore, "floatValue changed without a TCCF block read");
    }

    // The same blocks loaded through the virtual operations and searched as written.
    fuzz::DerivedEnvelope derived;
    TovFileLoader again(Framed(blocks));
    fuzz::Check(derived.LoadChannel(again, nullptr) == expected, "a derived channel's load answered otherwise");
    if (blocks.present[kKeys]) {
        fuzz::CheckSameKeys(envelope, derived, true, true, "a derived channel loaded other keys");
        derived.GetItem(0);
        fuzz::CheckSameAnswers(envelope, derived, "a derived channel answers otherwise");
    }

    const bool ordered = fuzz::FramesAscend(envelope);
    fuzz::CheckRules(envelope, ordered);
    fuzz::Evaluate(envelope, ordered);
    fuzz::CheckRoundTrip(envelope);
    return 0;
}
