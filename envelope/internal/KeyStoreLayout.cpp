// The key store's upkeep of the evaluation layout (EvaluationLayout.h): an entry made from the
// records, the entries around a change made again, and the whole layout built by an evaluation.
#include <algorithm>
#include <cstring>

#include "envelope/internal/KeyStore.h"
#include "envelope/interpolation/SegmentEdge.h"
#include "envelope/interpolation/SegmentRules.h"

// The entry says what the evaluation of the records computes for the segment from the key
// (EnvelopeEvaluation.cpp, SegmentValue): a key of the channel's own constant or linear
// interpolator, or of its Hermite one with its arrays and a right key of the channel's own;
// any other segment goes to its interpolator, which the layout cannot stand for. The last key
// starts no segment: only its value and type count.
bool KeyStore::LayoutEntryOf(int index, LayoutKey& entry) const {
    const EnvelopeKey* key = KeyAt(index);
    if (key == nullptr) return false;
    const Interpolation* const interpolation = key->pInterpolation;
    const float value = key->params.value;
    if (interpolation == Interpolator(kTypeConstant)) {
        entry = LayoutKey::Of(value, SegmentKind::Constant);
        return true;
    }
    if (interpolation == Interpolator(kTypeLinear)) {
        entry = LayoutKey::Of(value, SegmentKind::Linear);
        return true;
    }
    if (interpolation != Interpolator(kTypeHermite)) return false;
    entry = LayoutKey::Of(value, SegmentKind::Hermite);
    if (index + 1 >= Count()) return true;
    const EnvelopeKey* next = KeyAt(index + 1);
    if (next == nullptr || !segment_edge::HasHermiteArrays(*key)) return false;
    uint8_t endType = kTypeCount;
    for (uint8_t type = 0; type < kTypeCount; ++type) {
        if (next->pInterpolation == Interpolator(type)) endType = type;
    }
    if (endType == kTypeCount) return false;
    entry = LayoutKey::Of(value, SegmentKind::Hermite, key->params.pPrecalc[0],
                          segment_rules::ArrivingTangent(key->params.pPrecalc[1], endType));
    return true;
}

void KeyStore::RefreshLayout(int from, int to) {
    if (!LayoutInStep()) return;
    const int last = std::min(to, Count() - 1);
    for (int i = std::max(from, 0); i <= last; ++i) {
        LayoutKey entry;
        if (!LayoutEntryOf(i, entry)) {
            layout.Drop(false);
            return;
        }
        LayoutEntries()[i] = entry;
    }
}

// The build reads every record, and checks the frame cache against the records' frames on the
// way: a cache found out of step is given up, as the search gives it up.
bool KeyStore::PrepareLayout(int evaluations) {
    const int n = Count();
    if (n < 2 || !frameCache.Vouched() || frameCache.Count() != n || !layout.BuildPays(n, evaluations)) return false;
    LayoutKey* entries = LayoutEntries();
    for (int i = 0; i < n; ++i) {
        const float cached = frameCache.Frame(i);
        if (!LayoutEntryOf(i, entries[i])) {
            layout.Refuse();
            return false;
        }
        if (std::memcmp(&cached, &KeyAt(i)->frame, sizeof cached) != 0) {
            frameCache.GiveUp();
            layout.Refuse();
            return false;
        }
    }
    layout.SetInStep();
    return true;
}
