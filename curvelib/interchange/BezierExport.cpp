/*
 * Prints keys as JSON, one line of four control points for each segment, with the first and last
 * keys ahead of them. WriteBezier computes in double from the tangents that TangentsOf gives, and
 * Point narrows and checks each pair. The text goes out as it is made, so an InputError from Point
 * leaves the output cut short.
 */
#include "curvelib/interchange/BezierExport.h"

#include <cmath>
#include <string>

#include "curvelib/Curve.h"
#include "curvelib/FloatText.h"
#include "curvelib/ToolError.h"

namespace envhost {
namespace {

std::string Point(double frame, double value, size_t segment) {
    // Narrowing comes before the check, because a value that is finite as a double can be infinite
    // as a float.
    const auto x = static_cast<float>(frame);
    const auto y = static_cast<float>(value);
    if (!std::isfinite(x) || !std::isfinite(y)) {
        throw InputError("segment " + std::to_string(segment) +
                         ": a control point lies beyond the range of a float (the tangents are too steep)");
    }
    return "[" + FormatFloat(x) + ", " + FormatFloat(y) + "]";
}

std::string KeyObject(const KeyRecord& key) {
    return "{\"frame\": " + FormatFloat(key.frame) + ", \"value\": " + FormatFloat(key.value) + "}";
}

}  // namespace

void WriteBezier(const std::vector<KeyRecord>& keys, std::ostream& out) {
    if (keys.empty()) throw InputError("the curve has no keys, so no segments to write");
    out << "{\n  \"first\": " << KeyObject(keys.front()) << ",\n  \"last\": " << KeyObject(keys.back()) << ",\n";
    if (keys.size() == 1) {
        out << "  \"segments\": []\n}\n";
        return;
    }
    out << "  \"segments\": [\n";
    for (size_t k = 0; k + 1 < keys.size(); ++k) {
        const KeyRecord& left = keys[k];
        const KeyRecord& right = keys[k + 1];
        const SegmentTangents tangents = TangentsOf(keys, k);
        const double f0 = left.frame;
        const double f1 = right.frame;
        const double third = (f1 - f0) / 3.0;
        const double p0 = left.value;
        // A constant segment ends at its own value; the next key's value starts the next segment.
        const double p1 = left.type == kConstant ? p0 : static_cast<double>(right.value);
        // Tangents are per whole segment, so a third of each gives the handle. A linear segment
        // from (0, 0) to (10, 4) has tangents 4 and 4, and its inner points are about (3.33, 1.33)
        // and (6.67, 2.67).
        out << "    {\"keys\": [" << k << ", " << k + 1 << "], \"type\": \"" << TypeName(left.type)
            << "\", \"points\": [" << Point(f0, p0, k) << ", " << Point(f0 + third, p0 + tangents.leaving / 3.0, k)
            << ", " << Point(f1 - third, p1 - tangents.arriving / 3.0, k) << ", " << Point(f1, p1, k) << "]}"
            << (k + 2 < keys.size() ? ",\n" : "\n");
    }
    out << "  ]\n}\n";
}

}  // namespace envhost
