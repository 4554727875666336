// Saving an envelope as the blocks "ENV1", "TCBS", "TCCF" and "NAME", and loading it back; the
// blocks' layout is in EnvelopeBlockLayout.h.
//
// Tangents are never stored: a load rebuilds the keys through ChangeInterpolation and
// UpdateTangents, which also restores the sharing of triples between neighbouring Hermite keys.
#include <climits>
#include <cstddef>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "envelope/BlockBytes.h"
#include "envelope/Envelope.h"
#include "envelope/EnvelopeBlockLayout.h"
#include "envelope/internal/EnvelopeInternals.h"
#include "envelope/internal/KeyStore.h"
#include "envelope/internal/SlabMemory.h"
#include "host/TovFileLoader.h"
#include "host/TovFileSaver.h"
#include "host/Tov_UniqueTimers.h"

namespace {

using namespace envelope_blocks;

void WriteBlock(TovFileSaver& saver, const char* tag, const void* data, uint64_t size) {
    saver.SaveTag(tag);
    saver.SaveBlockSize(size);
    saver.SaveDataToFile(data, size);
}

// A block written into the saver as it is made, in pieces of a small buffer, after its tag and
// its size: the saver makes room for the whole block once, and no copy of it is assembled
// first.
class BlockStream {
public:
    BlockStream(TovFileSaver& saver_, const char* tag, uint64_t size) : saver(saver_) {
        saver.SaveTag(tag);
        saver.SaveBlockSize(size);
    }
    BlockStream(const BlockStream&) = delete;
    BlockStream& operator=(const BlockStream&) = delete;

    void PutFloat(float value) {
        if (used + 4 > sizeof buffer) Flush();
        block_bytes::PutFloat(buffer + used, value);
        used += 4;
    }
    void PutByte(uint8_t value) {
        if (used + 1 > sizeof buffer) Flush();
        buffer[used++] = value;
    }
    // Hands the buffered bytes to the saver; the block's last piece must be flushed.
    void Flush() {
        saver.SaveDataToFile(buffer, used);
        used = 0;
    }

private:
    TovFileSaver& saver;
    uint8_t buffer[4096] = {};
    size_t used = 0;
};

// A block's bytes, copied out of the loader into a buffer that is not cleared first. The
// buffer is slab memory (SlabMemory.h): a large block is written once over all its pages, which
// huge pages fault in a 2 MiB at a time.
struct BlockCopy {
    struct Release {
        size_t room;
        void operator()(uint8_t* memory) const { slab_memory::Free(memory, room, alignof(std::max_align_t)); }
    };
    std::unique_ptr<uint8_t[], Release> bytes{nullptr, Release{0}};
    size_t size = 0;
    const uint8_t* data() const { return bytes.get(); }
    const uint8_t& operator[](size_t i) const { return bytes[i]; }
};

// The current block, whole. Its size is that of data the loader already holds.
BlockCopy ReadCurrentBlock(TovFileLoader& loader) {
    const uint64_t size = loader.GetSizeDataBlock(false);
    if (size >= std::numeric_limits<size_t>::max()) throw std::bad_alloc();  // beyond any buffer
    const size_t room = size > 0 ? static_cast<size_t>(size) : 1;
    BlockCopy block;
    block.bytes = std::unique_ptr<uint8_t[], BlockCopy::Release>(
        static_cast<uint8_t*>(slab_memory::Allocate(room, alignof(std::max_align_t))), BlockCopy::Release{room});
    block.size = static_cast<size_t>(size);
    loader.CopyTagDataToPointer(block.bytes.get());
    return block;
}

// Triple t of the m in the block.
void CopyTriple(KeyParams* destination, const uint8_t* block, size_t t, size_t m) {
    for (size_t c = 0; c < 3; ++c) destination->component[c] = block_bytes::GetFloat(block + ComponentOffset(m, t, c));
}

// What one pass over the keys collects for the blocks "ENV1" and "TCBS" beyond the frames: the
// values, the type codes and the stored triples' components, each field an array of its own
// in the order of the layout.
struct SavedFields {
    std::unique_ptr<float[]> values;
    std::unique_ptr<uint8_t[]> types;
    std::unique_ptr<float[]> components;  // the m triples, three components each
    size_t m = 0;
};

// One pass over the keys: an envelope that is exactly an envelope reads its records directly,
// a derived channel through its accessors. The stored triples' components are collected triple
// by triple, at most two for each key, and laid out component by component as the block is
// written.
void CollectFields(Kel_EnvelopeChannel& envelope, SavedFields& fields) {
    const KeyStore& store = KeyStore::Of(envelope);
    const auto n = static_cast<size_t>(store.CountKeys());
    const bool direct = store.IsExactlyEnvelope();
    fields.values.reset(new float[n]);
    fields.types.reset(new uint8_t[n]);
    fields.components.reset(new float[6 * n]);
    auto typeAt = [&](size_t i) { return store.KeyType(static_cast<int>(i)); };
    size_t t = 0;
    auto store3 = [&](const KeyParams* triple) {
        for (size_t c = 0; c < 3; ++c) fields.components[3 * t + c] = triple != nullptr ? triple->component[c] : 0.0f;
        ++t;
    };
    uint8_t type = n > 0 ? typeAt(0) : kTypeConstant;
    for (size_t i = 0; i < n; ++i) {
        const auto index = static_cast<int>(i);
        const bool last = i + 1 == n;
        const uint8_t next = last ? kTypeConstant : typeAt(i + 1);
        fields.types[i] = type;
        if (direct) {
            const EnvelopeKey* key = store.KeyAt(index);
            fields.values[i] = key != nullptr ? key->params.value : 0.0f;
        } else {
            fields.values[i] = envelope.GetKeyValue(index);
        }
        if (type == kTypeHermite) {
            const InterpolationParams& params = store.KeyAt(index)->params;
            store3(params.pKeyParamsLeft);
            if (StoresRightTriple(last, next == kTypeHermite)) store3(params.pKeyParamsRight);
        }
        type = next;
    }
    fields.m = t;
}

// The frames (from the frame cache while it is vouched for), the values, the type codes.
void WriteKeyBlock(Kel_EnvelopeChannel& envelope, TovFileSaver& saver, const SavedFields& fields) {
    const KeyStore& store = KeyStore::Of(envelope);
    const int n = store.CountKeys();
    const bool direct = store.IsExactlyEnvelope();
    const bool cached = direct && store.Frames().Vouched();
    BlockStream block(saver, kKeysTag, kKeyRecordSize * static_cast<uint64_t>(n));
    for (int i = 0; i < n; ++i) {
        block.PutFloat(cached   ? store.Frames().Frame(i)
                       : direct ? envelope.Kel_EnvelopeChannel::GetKeyFrame(i)
                                : envelope.GetKeyFrame(i));
    }
    for (int i = 0; i < n; ++i) block.PutFloat(fields.values[static_cast<size_t>(i)]);
    for (int i = 0; i < n; ++i) block.PutByte(fields.types[static_cast<size_t>(i)]);
    block.Flush();
}

void WriteTripleBlock(TovFileSaver& saver, const SavedFields& fields) {
    BlockStream block(saver, kTriplesTag, kTripleRecordSize * fields.m);
    for (size_t c = 0; c < 3; ++c) {
        for (size_t t = 0; t < fields.m; ++t) block.PutFloat(fields.components[3 * t + c]);
    }
    block.Flush();
}

void WriteTimerBlock(const Kel_EnvelopeChannel& envelope, TovFileSaver& saver) {
    const char* name = EnvelopeInternals::TimerName(envelope);
    if (name == nullptr) return;
    WriteBlock(saver, kTimerTag, name, std::strlen(name) + 1);
}

bool SaveBlocks(Kel_EnvelopeChannel& envelope, TovFileSaver& saver) {
    if (!envelope.Tov_Channel::SaveChannel(saver)) return false;
    if (KeyStore::Of(envelope).CountKeys() == 0) return true;
    SavedFields fields;
    CollectFields(envelope, fields);
    WriteKeyBlock(envelope, saver, fields);
    WriteTripleBlock(saver, fields);
    envelope.floatValue = envelope.GetFloat();
    uint8_t current[kFloatBlockSize];
    block_bytes::PutFloat(current, envelope.floatValue);
    WriteBlock(saver, kFloatTag, current, sizeof current);
    WriteTimerBlock(envelope, saver);
    return true;
}

// The keys as the ascending ChangeInterpolation pass leaves them, made directly: a Hermite key
// takes its tangent pair and a zero right triple of its own, and shares the right triple of a
// Hermite key before it as its left triple, else takes a zero left triple of its own; a type
// that names no interpolator leaves the key constant. Each key is in the list, constant,
// before it takes its arrays, so that running out of memory leaves a list Release frees whole.
// The stored triples fill the keys' triples in the order that ReadTriples reads them.
void BuildLoadedKeys(KeyStore& store, const uint8_t* keys, int n, const uint8_t* triples, size_t m) {
    const auto stride = static_cast<size_t>(n);
    size_t t = 0;
    auto fill = [&](KeyParams* triple) {
        if (t < m) CopyTriple(triple, triples, t, m);
        ++t;
    };
    auto typeAt = [&](size_t i) { return LoadedType(keys[TypeOffset(stride, i)]); };
    store.StartBuilding(n);
    bool beforeIsHermite = false;
    for (size_t i = 0; i < stride; ++i) {
        store.Append(block_bytes::GetFloat(&keys[FrameOffset(stride, i)]),
                     block_bytes::GetFloat(&keys[ValueOffset(stride, i)]));
        const uint8_t type = typeAt(i);
        if (type == kTypeHermite) {
            store.MakeLastHermite(beforeIsHermite);
            const InterpolationParams& params = store.KeyAt(static_cast<int>(i))->params;
            const bool last = i + 1 == stride;
            fill(params.pKeyParamsLeft);
            if (StoresRightTriple(last, !last && typeAt(i + 1) == kTypeHermite)) fill(params.pKeyParamsRight);
        } else {
            store.TypeLast(type);
        }
        beforeIsHermite = type == kTypeHermite;
    }
    store.FinishBuilding();
}

// For a channel derived from the envelope: the keys made constant, then typed through the
// virtual ChangeInterpolation in ascending order.
void TypeLoadedKeys(Kel_EnvelopeChannel& envelope, const uint8_t* keys, int n) {
    KeyStore& store = KeyStore::Of(envelope);
    const auto stride = static_cast<size_t>(n);
    store.StartBuilding(n);
    for (size_t i = 0; i < stride; ++i) {
        store.Append(block_bytes::GetFloat(&keys[FrameOffset(stride, i)]),
                     block_bytes::GetFloat(&keys[ValueOffset(stride, i)]));
    }
    store.FinishBuilding();
    // Ascending order: each key is typed while the keys after it are still constant, so that
    // neighbouring Hermite keys come to share one triple.
    for (int i = 0; i < n; ++i) {
        const uint8_t type = keys[TypeOffset(stride, static_cast<size_t>(i))];
        EnvelopeInternals::ChangeInterpolation(envelope, i, type);
        // A type the key did not take, though it names an interpolator: memory ran out.
        if (type < kTypeCount && envelope.GetKeyType(i) != type) throw std::bad_alloc();
    }
}

// Fills the Hermite keys' triples in the order the save stored them. A block with fewer
// triples than the keys take is never read past: the keys beyond it keep their zero triples.
void ReadTriples(const KeyStore& store, TovFileLoader& loader) {
    const BlockCopy block = ReadCurrentBlock(loader);
    const auto m = static_cast<size_t>(TripleCount(block.size));
    const int n = store.CountKeys();
    size_t t = 0;
    for (int i = 0; i < n; ++i) {
        if (!store.IsHermite(i)) continue;
        const InterpolationParams& params = store.KeyAt(i)->params;
        if (t < m) CopyTriple(params.pKeyParamsLeft, block.data(), t, m);
        ++t;
        if (StoresRightTriple(i == n - 1, store.SharesRightTriple(i))) {
            if (t < m) CopyTriple(params.pKeyParamsRight, block.data(), t, m);
            ++t;
        }
    }
}

void ReadTimerName(Kel_EnvelopeChannel& envelope, TovFileLoader& loader) {
    if (EnvelopeInternals::TimerService(envelope) == nullptr || !loader.GetInfoIfTag(kTimerTag)) return;
    const uint64_t size = loader.GetSizeDataBlock(false);
    if (size < 1) return;
    if (size >= std::numeric_limits<size_t>::max()) throw std::bad_alloc();  // beyond any buffer
    // One byte more than the block, zero, ends a name stored without its zero byte.
    std::vector<char> name(static_cast<size_t>(size) + 1, '\0');
    loader.CopyTagDataToPointer(name.data());
    EnvelopeInternals::AcquireTimer(envelope, name.data());
}

bool LoadBlocks(Kel_EnvelopeChannel& envelope, TovFileLoader& loader, Tov_ChannelGroup* group, bool& rebuilding) {
    EnvelopeInternals::Stamp(envelope);
    if (!envelope.Tov_Channel::LoadChannel(loader, group)) return false;
    if (!loader.GetInfoIfTag(kKeysTag)) return true;
    const BlockCopy keys = ReadCurrentBlock(loader);
    const uint64_t records = KeyCount(keys.size);
    if (records > static_cast<uint64_t>(INT_MAX)) return false;  // more keys than a list can index
    const auto n = static_cast<int>(records);
    KeyStore& store = KeyStore::Of(envelope);

    // Tangents are computed once all triples are in place. Computing them after the typing and
    // again around each filled key, as UpdateTangents over each index would, ends with the same
    // tangents: each key's last computation comes after its triples are final.
    rebuilding = true;
    if (store.IsExactlyEnvelope()) {
        // "TCBS" is read before the keys are built, so that they take their triples as they
        // are made; the loader is asked for the blocks in the same order.
        const bool withTriples = loader.GetInfoIfTag(kTriplesTag);
        const BlockCopy triples = withTriples ? ReadCurrentBlock(loader) : BlockCopy{};
        envelope.Release();
        BuildLoadedKeys(store, keys.data(), n, triples.data(), static_cast<size_t>(TripleCount(triples.size)));
        EnvelopeInternals::UpdateAllTangents(envelope);
        if (!withTriples) return false;
    } else {
        envelope.Release();
        TypeLoadedKeys(envelope, keys.data(), n);
        if (!loader.GetInfoIfTag(kTriplesTag)) {
            EnvelopeInternals::UpdateAllTangents(envelope);
            return false;
        }
        ReadTriples(store, loader);
        EnvelopeInternals::UpdateAllTangents(envelope);
    }

    if (loader.GetInfoIfTag(kFloatTag) && loader.GetSizeDataBlock(false) == kFloatBlockSize) {
        envelope.floatValue = block_bytes::GetFloat(ReadCurrentBlock(loader).data());
    }
    ReadTimerName(envelope, loader);
    return true;
}

}  // namespace

// Memory running out while the blocks are assembled makes the save fail; nothing escapes.
bool Kel_EnvelopeChannel::SaveChannel(TovFileSaver& saver) noexcept {
    try {
        return SaveBlocks(*this, saver);
    } catch (const std::exception&) {
        return false;
    }
}

// A file may describe more keys than memory holds: the load then fails, leaving the envelope
// without keys once it had begun to rebuild them, and nothing escapes.
bool Kel_EnvelopeChannel::LoadChannel(TovFileLoader& loader, Tov_ChannelGroup* group) noexcept {
    bool rebuilding = false;
    try {
        return LoadBlocks(*this, loader, group, rebuilding);
    } catch (const std::exception&) {
        if (rebuilding) Release();
        return false;
    }
}
