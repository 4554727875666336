/*
 * Walks two key lists side by side and returns at the first difference, so the text names the
 * lowest differing key and, within it, the first of frame, value, type, triples and tangents to
 * differ. Arrays are looked at only once both keys are known to be Hermite. The comparison options
 * loosen what is asked of the last key's right triple and of the tangents.
 */
#include "checks/SameKeys.h"

#include "checks/FloatBits.h"
#include "checks/KeyBuilders.h"

namespace {

// A missing triple counts as a difference even when both are missing, since a Hermite key is
// expected to have one.
bool SameTriple(const KeyParams* a, const KeyParams* b) {
    if (a == nullptr || b == nullptr) return false;
    for (int c = 0; c < 3; ++c) {
        if (BitsOf(a->component[c]) != BitsOf(b->component[c])) return false;
    }
    return true;
}

// Compared by bits, so a component of -0.0 is not zero here.
bool ZeroTriple(const KeyParams* triple) {
    static const KeyParams zero{{0.0f, 0.0f, 0.0f}};
    return SameTriple(triple, &zero);
}

std::string AtKey(int index, const char* what) { return "key " + std::to_string(index) + ": " + what; }

}  // namespace

std::string KeyDifference(Kel_EnvelopeChannel& actual, Kel_EnvelopeChannel& expected, KeyComparison how) {
    const int n = expected.GetKeyCount();
    if (actual.GetKeyCount() != n) {
        return "key count " + std::to_string(actual.GetKeyCount()) + ", expected " + std::to_string(n);
    }
    for (int i = 0; i < n; ++i) {
        if (BitsOf(actual.GetKeyFrame(i)) != BitsOf(expected.GetKeyFrame(i))) return AtKey(i, "frame differs");
        if (BitsOf(actual.GetKeyValue(i)) != BitsOf(expected.GetKeyValue(i))) return AtKey(i, "value differs");
        if (actual.GetKeyType(i) != expected.GetKeyType(i)) return AtKey(i, "type differs");
        if (actual.GetKeyType(i) != kTypeHermite) continue;

        const InterpolationParams& got = KeyRecord(actual, i).params;
        const InterpolationParams& want = KeyRecord(expected, i).params;
        if (!SameTriple(got.pKeyParamsLeft, want.pKeyParamsLeft)) return AtKey(i, "left triple differs");
        const bool last = i == n - 1;
        // The option matters for the last key alone; before it, right triples must be the same.
        const bool rightSame = !last || how.lastRight == KeyComparison::LastRight::Same
                                   ? SameTriple(got.pKeyParamsRight, want.pKeyParamsRight)
                               : how.lastRight == KeyComparison::LastRight::Zero ? ZeroTriple(got.pKeyParamsRight)
                                                                                 : true;
        if (!rightSame) return AtKey(i, "right triple differs");

        if (how.tangents == KeyComparison::Tangents::Any) continue;
        if (got.pPrecalc == nullptr || want.pPrecalc == nullptr) return AtKey(i, "no tangent pair");
        if (BitsOf(got.pPrecalc[0]) != BitsOf(want.pPrecalc[0])) return AtKey(i, "leaving tangent differs");
        // With three keys under SameButLastArriving, keys 0 and 1 compare both tangents and key 2
        // only the leaving one.
        const bool arrivingCounts = !last || how.tangents == KeyComparison::Tangents::Same;
        if (arrivingCounts && BitsOf(got.pPrecalc[1]) != BitsOf(want.pPrecalc[1])) {
            return AtKey(i, "arriving tangent differs");
        }
    }
    return std::string();
}
