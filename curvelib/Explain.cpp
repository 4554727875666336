/*
 * Retells how an envelope reached its answer by repeating the choice of case from the key frames,
 * while the value itself comes from TimeSource and is not recomputed here. Explain passes one
 * source and the times in order to ExplainOne, which prints the case, the keys involved through
 * KeyText and, inside a segment, the position and what the left key's type makes of it. The
 * printed position and tangents only illustrate; they do not feed the value.
 */
#include "curvelib/Explain.h"

#include <cmath>

#include "curvelib/Curve.h"
#include "curvelib/CurveSampling.h"
#include "curvelib/FloatText.h"

namespace envhost {
namespace {

std::string KeyText(Kel_EnvelopeChannel& envelope, int index) {
    std::string text = "key " + std::to_string(index) + ": frame " + FormatFloat(envelope.GetKeyFrame(index)) +
                       ", value " + FormatFloat(envelope.GetKeyValue(index)) + ", " +
                       TypeName(envelope.GetKeyType(index));
    if (envelope.GetKeyType(index) == kHermite) {
        text += " (tension " + FormatFloat(envelope.GetKeyParameter(index, 0)) + ", bias " +
                FormatFloat(envelope.GetKeyParameter(index, 1)) + ", continuity " +
                FormatFloat(envelope.GetKeyParameter(index, 2)) + ")";
    }
    return text;
}

// The case and the segment, found the way GetFloat finds them.
void ExplainOne(Kel_EnvelopeChannel& envelope, TimeSource& source, float time, std::ostream& out) {
    const int n = envelope.GetKeyCount();
    // Asked before the case is known, since each path prints it, the empty envelope's included.
    const float value = source.ValueAt(time);
    out << "time " << FormatFloat(time) << ": ";
    if (n == 0) {
        out << "no keys: the envelope answers its stored float " << FormatFloat(value) << "\n";
        return;
    }
    const float first = envelope.GetKeyFrame(0);
    const float last = envelope.GetKeyFrame(n - 1);
    // Tested first, so a time equal to the only key's frame counts as the first key's case. A time
    // that is not a number fails this comparison and the next, and goes on to the key search.
    if (first >= time) {
        out << "at or before the first key: the first key's value\n  " << KeyText(envelope, 0) << "\n";
    } else if (time >= last) {
        out << "at or after the last key: the last key's value\n  " << KeyText(envelope, n - 1) << "\n";
    } else {
        const int l = envelope.GetLeftKey(time);
        // -2 is no key index, so it has to be caught before l and l + 1 are used to read keys.
        if (l == -2) {
            out << "the time is not a number and no segment holds it: the answer is 0\n";
        } else {
            const float span = envelope.GetKeyFrame(l + 1) - envelope.GetKeyFrame(l);
            out << "inside the segment from key " << l << " to key " << l + 1 << "\n";
            if (std::isnan(time)) {
                out << "  (the time is not a number: every comparison fails and the key search ends at key " << l
                    << ")\n";
            }
            out << "  " << KeyText(envelope, l) << "\n  " << KeyText(envelope, l + 1) << "\n";
            // Two keys on the same frame give a span of 0, which must not reach the division
            // below.
            if (span == 0.0f) {
                out << "  the segment has zero length: key " << l << "'s value\n";
            } else {
                // With keys at frames 10 and 20, time 15 gives offset 5, span 10 and position 0.5.
                const float offset = time - envelope.GetKeyFrame(l);
                const float position = offset / span;
                out << "  position (" << FormatFloat(time) << " - " << FormatFloat(envelope.GetKeyFrame(l)) << ") / "
                    << "(" << FormatFloat(envelope.GetKeyFrame(l + 1)) << " - " << FormatFloat(envelope.GetKeyFrame(l))
                    << ") = " << FormatFloat(position) << "\n";
                // The left key's type alone selects the kind of segment; the right key's type
                // matters only for a Hermite's arriving tangent.
                switch (envelope.GetKeyType(l)) {
                    case kConstant: out << "  constant: the value of key " << l << " holds\n"; break;
                    case kLinear: out << "  linear: from key " << l << "'s value to key " << l + 1 << "'s\n"; break;
                    case kHermite: {
                        // Both tangents are stored with the left key: index 0 leaves it, index 1
                        // arrives at the next.
                        const bool arriving = envelope.GetKeyType(l + 1) == kHermite;
                        out << "  hermite: tangent leaving key " << l << " "
                            << FormatFloat(envelope.GetKeyPrecalc(l, 0)) << ", tangent arriving at key " << l + 1
                            << " ";
                        if (arriving) {
                            out << FormatFloat(envelope.GetKeyPrecalc(l, 1)) << "\n";
                        } else {
                            out << "0 (key " << l + 1 << " is not hermite; its stored "
                                << FormatFloat(envelope.GetKeyPrecalc(l, 1)) << " is not used)\n";
                        }
                        break;
                    }
                    default: out << "  " << TypeName(envelope.GetKeyType(l)) << "\n";
                }
            }
        }
    }
    out << "  value " << FormatFloat(value) << "\n";
}

}  // namespace

void Explain(Kel_EnvelopeChannel& envelope, const std::vector<float>& times, std::ostream& out) {
    TimeSource source(envelope);
    for (float time : times) ExplainOne(envelope, source, time, out);
}

}  // namespace envhost
