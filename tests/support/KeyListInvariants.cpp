/*
 * Checks how an envelope's keys are ordered and how they own and share their arrays, reading the
 * list through EnvelopeInspector. KeyListHoldsRules walks the keys once for the rules of each key,
 * noting which keys refer to each parameter triple; a second walk requires neighbouring Hermite
 * keys to share one, and a last pass over the notes refuses any other sharing. It stops at the
 * first broken rule. CountArrays and SharesNothing work on addresses alone, to count distinct
 * arrays and to tell whether two envelopes have a key, array or interpolator in common.
 */
#include "tests/support/KeyListInvariants.h"

#include <cmath>
#include <cstddef>
#include <map>
#include <memory_resource>
#include <set>
#include <sstream>
#include <vector>

#include "envelope/EnvelopeInspector.h"

namespace {

const EnvelopeKey* KeyOf(const Tov_List& keys, int index) {
    return static_cast<const EnvelopeKey*>(keys.GetItem(index));
}

bool IsHermiteKey(const EnvelopeKey* key) {
    return key != nullptr && key->pInterpolation != nullptr && key->pInterpolation->GetType() == kTypeHermite;
}

struct Reference {
    int key;
    bool right;  // false: the key's left triple
};

::testing::AssertionResult Broken(int key, const std::string& what) {
    std::ostringstream text;
    text << "key " << key << ": " << what;
    return ::testing::AssertionFailure() << text.str();
}

// Holds the keys' own addresses too. Null arrays stay out, or two envelopes with keys that lack
// arrays would seem to share one.
std::set<const void*> ArraysOf(const Tov_List& keys) {
    std::set<const void*> arrays;
    for (int i = 0; i < keys.GetItemCount(); ++i) {
        const EnvelopeKey* key = KeyOf(keys, i);
        if (key == nullptr) continue;
        arrays.insert(key);
        for (const void* array :
             {static_cast<const void*>(key->params.pPrecalc), static_cast<const void*>(key->params.pKeyParamsLeft),
              static_cast<const void*>(key->params.pKeyParamsRight)}) {
            if (array != nullptr) arrays.insert(array);
        }
    }
    return arrays;
}

}  // namespace

::testing::AssertionResult KeyListHoldsRules(const Kel_EnvelopeChannel& envelope, KeyListCheckOptions options) {
    const EnvelopeInspector inspector(envelope);
    const Tov_List& keys = inspector.Keys();
    const int n = keys.GetItemCount();
    // The bookkeeping lives in one arena: the fuzzers run this check after every call.
    alignas(std::max_align_t) std::byte buffer[32768];
    // Takes heap memory only once the buffer is full and frees nothing until it ends, so it must
    // be declared before the containers that use it.
    std::pmr::monotonic_buffer_resource arena(buffer, sizeof buffer);
    std::pmr::set<const EnvelopeKey*> seenKeys(&arena);
    std::pmr::set<const float*> seenPairs(&arena);
    std::pmr::map<const KeyParams*, std::pmr::vector<Reference>> references(&arena);

    for (int i = 0; i < n; ++i) {
        const EnvelopeKey* key = KeyOf(keys, i);
        if (key == nullptr) return Broken(i, "null entry");
        if (!seenKeys.insert(key).second) return Broken(i, "key listed twice");
        if (i > 0 && options.checkFrameOrder) {
            const float before = KeyOf(keys, i - 1)->frame;
            // The loose form lets equal frames pass, and also a NaN, which compares false either
            // way; the strict form refuses both.
            const bool ordered = options.strictFrameOrder ? before < key->frame : !(before > key->frame);
            if (!ordered) return Broken(i, "frame out of order");
        }
        bool ownInterpolator = false;
        for (uint8_t type = 0; type < kTypeCount; ++type) {
            // The address must be the channel's own, and the object must also report the type it
            // is held under.
            if (key->pInterpolation == inspector.InterpolatorFor(type))
                ownInterpolator = type == key->pInterpolation->GetType();
        }
        if (!ownInterpolator) return Broken(i, "interpolator is not the channel's own of its type");

        const InterpolationParams& params = key->params;
        if (!IsHermiteKey(key)) {
            if (params.pPrecalc != nullptr || params.pKeyParamsLeft != nullptr || params.pKeyParamsRight != nullptr) {
                return Broken(i, "non-Hermite key holds arrays");
            }
            continue;
        }
        if (params.pPrecalc == nullptr || params.pKeyParamsLeft == nullptr || params.pKeyParamsRight == nullptr) {
            return Broken(i, "Hermite key lacks an array");
        }
        if (!seenPairs.insert(params.pPrecalc).second) return Broken(i, "tangent pair shared");
        // Left goes in before right and keys in rising order, which the neighbour test below
        // relies on: keys 2 and 3 sharing a triple leave {2, right}, {3, left}.
        references[params.pKeyParamsLeft].push_back({i, false});
        references[params.pKeyParamsRight].push_back({i, true});
    }

    for (int i = 0; i + 1 < n; ++i) {
        const EnvelopeKey* key = KeyOf(keys, i);
        const EnvelopeKey* next = KeyOf(keys, i + 1);
        // Separate copies would pass the last check, so sharing is required here. A key of another
        // type between two Hermite keys ends it.
        if (IsHermiteKey(key) && IsHermiteKey(next) && key->params.pKeyParamsRight != next->params.pKeyParamsLeft) {
            return Broken(i, "does not share its right triple with the Hermite key after it");
        }
    }
    for (const auto& [triple, refs] : references) {
        // A lone reference is the outer side of a run of Hermite keys.
        if (refs.size() == 1) continue;
        const bool neighbours = refs.size() == 2 && refs[0].right && !refs[1].right && refs[1].key == refs[0].key + 1;
        if (!neighbours) return Broken(refs[0].key, "triple shared other than by two neighbouring Hermite keys");
    }
    return ::testing::AssertionSuccess();
}

// The sets count a shared triple once: three Hermite keys in a row that hold the rules give 3
// pairs and 4 triples, not 6.
ArrayCensus CountArrays(const Kel_EnvelopeChannel& envelope) {
    const Tov_List& keys = EnvelopeInspector(envelope).Keys();
    std::set<const void*> pairs;
    std::set<const void*> triples;
    for (int i = 0; i < keys.GetItemCount(); ++i) {
        const EnvelopeKey* key = KeyOf(keys, i);
        if (key == nullptr) continue;
        if (key->params.pPrecalc != nullptr) pairs.insert(key->params.pPrecalc);
        if (key->params.pKeyParamsLeft != nullptr) triples.insert(key->params.pKeyParamsLeft);
        if (key->params.pKeyParamsRight != nullptr) triples.insert(key->params.pKeyParamsRight);
    }
    return {static_cast<int>(pairs.size()), static_cast<int>(triples.size())};
}

bool SharesNothing(const Kel_EnvelopeChannel& a, const Kel_EnvelopeChannel& b) {
    const std::set<const void*> ofA = ArraysOf(EnvelopeInspector(a).Keys());
    for (const void* array : ArraysOf(EnvelopeInspector(b).Keys())) {
        if (ofA.count(array) != 0) return false;
    }
    for (uint8_t type = 0; type < kTypeCount; ++type) {
        // Crosses every type with every other, since one interpolator could sit under different
        // types in the two envelopes.
        for (uint8_t other = 0; other < kTypeCount; ++other) {
            if (EnvelopeInspector(a).InterpolatorFor(type) == EnvelopeInspector(b).InterpolatorFor(other)) return false;
        }
    }
    return true;
}
