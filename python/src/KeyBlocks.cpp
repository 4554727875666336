/*
 * Turns a key list into two blocks, the keys first and the Hermite triples second. One pass over
 * the keys fills the first block and gathers the triples, whose number then sizes the second.
 * Without keys both blocks are still returned, empty.
 */
#include "python/src/KeyBlocks.h"

#include <array>

#include "envelope/BlockBytes.h"
#include "envelope/EnvelopeBlockLayout.h"

namespace envelope_python {

namespace {

TovFileBlock Block(const char* tag, size_t size) {
    TovFileBlock block;
    block.tag = tag;
    block.size = size;
    block.data.resize(size);
    return block;
}

}  // namespace

std::vector<TovFileBlock> KeyBlocks(const std::vector<envhost::CurveKey>& keys) {
    using namespace envelope_blocks;
    const size_t n = keys.size();
    std::vector<std::array<float, 3>> triples;
    TovFileBlock keyBlock = Block(kKeysTag, kKeyRecordSize * n);
    for (size_t i = 0; i < n; ++i) {
        const envhost::CurveKey& key = keys[i];
        block_bytes::PutFloat(&keyBlock.data[FrameOffset(n, i)], key.frame);
        block_bytes::PutFloat(&keyBlock.data[ValueOffset(n, i)], key.value);
        keyBlock.data[TypeOffset(n, i)] = key.type;
        if (key.type != envhost::kHermite) continue;
        triples.push_back({key.tension, key.bias, key.continuity});
        const bool last = i + 1 == n;
        // The right triple directly follows its key's left one. Hermite, Hermite, linear gives
        // three triples: one for the first key, two for the second. Testing last first keeps
        // keys[i + 1] inside the vector.
        if (StoresRightTriple(last, !last && keys[i + 1].type == envhost::kHermite)) triples.push_back({0, 0, 0});
    }
    const size_t m = triples.size();
    TovFileBlock tripleBlock = Block(kTriplesTag, kTripleRecordSize * m);
    for (size_t t = 0; t < m; ++t) {
        for (size_t c = 0; c < 3; ++c)
            block_bytes::PutFloat(&tripleBlock.data[ComponentOffset(m, t, c)], triples[t][c]);
    }
    std::vector<TovFileBlock> blocks;
    blocks.push_back(std::move(keyBlock));
    blocks.push_back(std::move(tripleBlock));
    return blocks;
}

}  // namespace envelope_python
