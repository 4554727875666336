/*
 * Collects broken rules of an envelope's key list as texts. The first pass checks each key by
 * itself and notes which keys are Hermite and which keys reference which triple. The passes after
 * it, over neighbours, shared triples and the evaluation layout, rely on those notes and must
 * follow it. A key that is null, listed twice or without an interpolator of the channel is
 * reported and skipped with its Hermite flag left false, so the neighbour pass does not touch its
 * arrays. The remaining functions compare addresses gathered in sets, not the contents behind
 * them.
 */
#include "checks/KeyListInvariants.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "checks/CheckArena.h"
#include "envelope/internal/EnvelopeInspector.h"

namespace {

// The cast is unchecked and a null entry stays null, so callers test the result unless an earlier
// pass has shown that the key exists.
const EnvelopeKey* KeyOf(const Tov_List& keys, int index) {
    return static_cast<const EnvelopeKey*>(keys.GetItem(index));
}

struct Reference {
    int key;
    bool right;  // false: the key's left triple
};

// The records' own addresses go in beside their arrays, and a triple shared by two neighbours
// counts once: two Hermite keys in order give 2 records, 2 pairs and 3 triples, 7 addresses. Nulls
// stay out, or two envelopes would seem to share them.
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

// By bytes, a NaN equals itself and 0.0 differs from -0.0; the operator == would say the opposite
// in both cases.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// An evaluation layout in step holds, for every key, its value and type, and for a Hermite key
// with a key after it the tangent pair's leaving entry and the arriving one where the key after
// is Hermite, else 0.0.
void LayoutViolations(const EnvelopeInspector& inspector, const checks::Vector<bool>& hermite,
                      std::vector<std::string>& broken) {
    // A layout out of step is no violation; its entries are simply not compared.
    if (!inspector.LayoutInStep()) return;
    const Tov_List& keys = inspector.Keys();
    const int n = keys.GetItemCount();
    if (inspector.Frames().Count() != n) return;  // reported with the frame cache
    for (int i = 0; i < n; ++i) {
        const EnvelopeKey* key = KeyOf(keys, i);
        const LayoutKey& entry = inspector.LayoutKeys()[i];
        if (key == nullptr || !SameBits(entry.value, key->params.value)) {
            broken.push_back("key " + std::to_string(i) + ": layout value differs from the record");
            continue;
        }
        // The flag from the first pass decides, not the type code. A key with another channel's
        // Hermite interpolator therefore has a false flag and is expected here as Constant.
        const bool isHermite = hermite[static_cast<size_t>(i)];
        const auto type = static_cast<uint8_t>(key->pInterpolation != nullptr ? key->pInterpolation->GetType() : 0);
        const SegmentKind kind = isHermite             ? SegmentKind::Hermite
                                 : type == kTypeLinear ? SegmentKind::Linear
                                                       : SegmentKind::Constant;
        if (entry.Kind() != kind) broken.push_back("key " + std::to_string(i) + ": layout kind differs from the type");
        if (!isHermite || i + 1 == n || key->params.pPrecalc == nullptr) continue;
        // With keys Hermite, Linear the expected arriving entry is 0.0 whatever the pair holds;
        // with Hermite, Hermite it is the pair's second float. The line above has ruled out the
        // last key, so i + 1 is in range.
        const float arriving = hermite[static_cast<size_t>(i) + 1] ? key->params.pPrecalc[1] : 0.0f;
        if (!SameBits(entry.leaving, key->params.pPrecalc[0]) || !SameBits(entry.arriving, arriving)) {
            broken.push_back("key " + std::to_string(i) + ": layout tangents differ from the pair");
        }
    }
}

}  // namespace

std::vector<std::string> KeyListViolations(const Kel_EnvelopeChannel& envelope, KeyListCheckOptions options) {
    const EnvelopeInspector inspector(envelope);
    const Tov_List& keys = inspector.Keys();
    const int n = keys.GetItemCount();
    std::vector<std::string> broken;
    const auto report = [&broken](int key, const char* rule) {
        broken.push_back("key " + std::to_string(key) + ": " + rule);
    };
    // The bookkeeping lives in one arena: the fuzzers run this check after every call.
    alignas(std::max_align_t) std::byte buffer[32768];
    // The arena stands before the containers so that it is destroyed after them. A monotonic
    // resource gives nothing back until then; once the 32768 bytes are used up it takes more from
    // the default resource, so a long list still works.
    checks::Arena arena(buffer, sizeof buffer);
    checks::Set<const EnvelopeKey*> seenKeys(&arena);
    checks::Set<const float*> seenPairs(&arena);
    checks::Map<const KeyParams*, checks::Vector<Reference>> references(&arena);
    // Whether each key is Hermite by the channel's own interpolator; a key without one of the
    // channel's interpolators counts as no type at all, and its arrays are not examined.
    checks::Vector<bool> hermite(static_cast<size_t>(n), false, &arena);

    for (int i = 0; i < n; ++i) {
        const EnvelopeKey* key = KeyOf(keys, i);
        if (key == nullptr) {
            report(i, "null entry");
            continue;
        }
        // Going on with a repeated record would enter its pair and triples a second time and
        // report them as shared.
        if (!seenKeys.insert(key).second) {
            report(i, "key listed twice");
            continue;
        }
        const EnvelopeKey* before = i > 0 ? KeyOf(keys, i - 1) : nullptr;
        if (before != nullptr && options.checkFrameOrder) {
            // Frames 5, 5 fail the strict test and pass the other. A NaN makes both comparisons
            // false, so it fails the strict test too but passes the loose one.
            const bool ordered = options.strictFrameOrder ? before->frame < key->frame : !(before->frame > key->frame);
            if (!ordered) report(i, "frame out of order");
        }
        // The pointer must be one that the channel holds, and the interpolator must report the
        // type under which the channel holds it. The same type from another channel's object is
        // not enough.
        bool ownInterpolator = false;
        for (uint8_t type = 0; type < kTypeCount; ++type) {
            if (key->pInterpolation != nullptr && key->pInterpolation == inspector.InterpolatorFor(type))
                ownInterpolator = type == key->pInterpolation->GetType();
        }
        if (!ownInterpolator) {
            report(i, "interpolator is not the channel's own of its type");
            continue;
        }

        const InterpolationParams& params = key->params;
        if (key->pInterpolation->GetType() != kTypeHermite) {
            if (params.pPrecalc != nullptr || params.pKeyParamsLeft != nullptr || params.pKeyParamsRight != nullptr) {
                report(i, "non-Hermite key holds arrays");
            }
            continue;
        }
        // Set before the arrays are tested, so that a Hermite key lacking one still takes part in
        // the neighbour pass as Hermite.
        hermite[static_cast<size_t>(i)] = true;
        if (params.pPrecalc == nullptr || params.pKeyParamsLeft == nullptr || params.pKeyParamsRight == nullptr) {
            report(i, "Hermite key lacks an array");
            continue;
        }
        if (!seenPairs.insert(params.pPrecalc).second) report(i, "tangent pair shared");
        if (params.pPrecalc != EnvelopeInspector::PairRoomOf(*key)) report(i, "tangent pair not in the key's slot");
        // Left goes in before right and keys come in ascending order, so a triple between keys 1
        // and 2 is listed as key 1 right, key 2 left. The test of shared triples below relies on
        // that order.
        references[params.pKeyParamsLeft].push_back({i, false});
        references[params.pKeyParamsRight].push_back({i, true});
    }

    for (int i = 0; i + 1 < n; ++i) {
        if (!hermite[static_cast<size_t>(i)] || !hermite[static_cast<size_t>(i) + 1]) continue;
        if (KeyOf(keys, i)->params.pKeyParamsRight != KeyOf(keys, i + 1)->params.pKeyParamsLeft) {
            report(i, "does not share its right triple with the Hermite key after it");
        }
    }
    // The pass above demands sharing between Hermite neighbours; this one forbids any other. A
    // single reference is an outer triple, as the first key's left. One triple used as both sides
    // of the same key gives two references but fails, since the key numbers do not differ by 1.
    for (const auto& [triple, refs] : references) {
        if (refs.size() == 1) continue;
        const bool neighbours = refs.size() == 2 && refs[0].right && !refs[1].right && refs[1].key == refs[0].key + 1;
        if (!neighbours) report(refs[0].key, "triple shared other than by two neighbouring Hermite keys");
    }

    if (options.checkSlots) {
        // The census also counts triples of keys that the first pass skipped, which the map of
        // references lacks; without them such triples would look left behind. Four records in use
        // for three distinct keys give "slots: 4 records in use, 3 referenced".
        const ArrayCensus census = CountArrays(envelope);
        const auto slots = [&broken](const char* what, std::size_t inUse, std::size_t referenced) {
            if (inUse == referenced) return;
            broken.push_back(std::string("slots: ") + std::to_string(inUse) + " " + what + " in use, " +
                             std::to_string(referenced) + " referenced");
        };
        slots("records", inspector.RecordsInUse(), seenKeys.size());
        slots("triples", inspector.TriplesInUse(), static_cast<std::size_t>(census.triples));
    }
    const FrameCache& cache = inspector.Frames();
    if (cache.Vouched()) {
        if (cache.Count() != n) {
            broken.push_back("frame cache: " + std::to_string(cache.Count()) + " frames for " + std::to_string(n) +
                             " keys");
        } else {
            for (int i = 0; i < n; ++i) {
                const EnvelopeKey* key = KeyOf(keys, i);
                const float cached = cache.Frame(i);
                // The order test after this one lets equal frames pass but reports a NaN, and it
                // runs whatever the frame order options say.
                if (key == nullptr || std::memcmp(&cached, &key->frame, sizeof cached) != 0) {
                    report(i, "frame cache differs from the record");
                } else if (i > 0 && !(cache.Frame(i - 1) <= cached)) {
                    report(i, "frame cache out of order");
                }
            }
        }
    }
    LayoutViolations(inspector, hermite, broken);
    return broken;
}

// Types are not looked at, so arrays on a non-Hermite key count as well. Three Hermite keys in
// order give 3 pairs and 4 triples: two outer ones and two shared.
ArrayCensus CountArrays(const Kel_EnvelopeChannel& envelope) {
    const EnvelopeInspector inspector(envelope);
    const Tov_List& keys = inspector.Keys();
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
    // Interpolators must be separate too, across types as well as within one. An envelope compared
    // with itself therefore gives false even when it has no keys.
    for (uint8_t type = 0; type < kTypeCount; ++type) {
        for (uint8_t other = 0; other < kTypeCount; ++other) {
            if (EnvelopeInspector(a).InterpolatorFor(type) == EnvelopeInspector(b).InterpolatorFor(other)) return false;
        }
    }
    return true;
}
