// Curve files: JSON text <-> Curve.
//
//   {"insertType": "hermite", "timer": "main",
//    "keys": [{"frame": 0, "value": 1, "type": "linear"},
//             {"frame": 10, "value": 2, "type": "hermite", "tension": 0.5, "bias": 0, "continuity": 0}]}
//
// "keys" is required; "insertType" (default "hermite") and "timer" are optional. Each key needs
// "frame", "value" and "type"; "tension", "bias" and "continuity" (default 0) belong to Hermite
// keys only. Numbers are read as 32-bit floats, correctly rounded. Keys may stand in any
// order; they come back sorted by frame.
#pragma once

#include <string>

#include "tools/envhost/Curve.h"

namespace envhost {

// Parses curve text. Throws InputError naming `source`, then the line and column of a syntax
// error or the index of the offending key, and the reason.
Curve ParseCurve(const std::string& text, const std::string& source);

// Reads and parses the file ("-" for standard input). Throws InputError.
Curve ReadCurveFile(const std::string& path);

// The canonical text: two-space indentation, one key per line, members in the order above,
// all three TCB components on every Hermite key and none on other keys, and each float in the
// shortest form that reads back to the same float. Parsing it gives the same curve, and
// writing that gives the same text.
std::string FormatCurve(const Curve& curve);

// The 1-based line and column of the byte at `offset` (0-based) in the text.
struct TextPosition {
    size_t line = 1;
    size_t column = 1;
};
TextPosition PositionOf(const std::string& text, size_t offset);

}  // namespace envhost
