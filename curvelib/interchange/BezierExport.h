// `export --format bezier`: each segment as the four control points of a cubic Bezier curve in
// (frame, value), the form in which graph editors hold handles.
//
//   {
//     "first": {"frame": 0, "value": 0},
//     "last": {"frame": 20, "value": 2.5},
//     "segments": [
//       {"keys": [0, 1], "type": "hermite", "points": [[0, 0], [3.3333333, 1.3333334], [6.6666665, 3], [10, 4]]},
//       ...
//     ]
//   }
//
// A segment from key k (frame f0, value p0) to key k + 1 (f1, p1), leaving with tangent m0
// and arriving with m1 (EnvelopeKeys.h: per whole segment), has the points (f0, p0),
// (f0 + (f1 - f0) / 3, p0 + m0 / 3), (f1 - (f1 - f0) / 3, p1 - m1 / 3) and (f1, p1): with the
// frames at the thirds, the Bezier curve at parameter u is the segment at normalised position
// u. A constant segment holds p0 at all four points, up to the next key, where the curve jumps.
// Before the first key the curve holds the first key's value, after the last the last key's.
// Each coordinate is computed in double and written as the nearest float.
#pragma once

#include <ostream>
#include <vector>

#include "curvelib/interchange/EnvelopeKeys.h"

namespace envhost {

// Throws InputError for no keys, or a control point beyond the range of a float.
void WriteBezier(const std::vector<KeyRecord>& keys, std::ostream& out);

}  // namespace envhost
