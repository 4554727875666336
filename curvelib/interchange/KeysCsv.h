// The key CSV: one row per key, written by `export --format csv --keys` and read back by
// `import`, so that a curve goes through a spreadsheet and back unchanged.
//
//   frame,value,type,tension,bias,continuity,leaving_tangent,arriving_tangent
//   0,0,hermite,0,0,0,4,1.5
//   10,4,linear,,,,,
//
// Numbers are in the shortest form that reads back to the same float. The TCB components and
// the two stored tangents belong to Hermite keys; the cells stay empty for the others. The
// tangents are what the module computed from the keys; reading ignores them, since the module
// computes them again.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "curvelib/Curve.h"
#include "curvelib/interchange/EnvelopeKeys.h"

namespace envhost {

// The header line, without its line end.
inline constexpr const char* kKeysCsvHeader =
    "frame,value,type,tension,bias,continuity,leaving_tangent,arriving_tangent";

void WriteKeysCsv(const std::vector<KeyRecord>& keys, std::ostream& out);

// The keys of a key CSV. The header names the columns: the first six are required, in this
// order; the two tangent columns may be left out. Rows hold ascending frames, each frame once;
// empty lines, a byte order mark and CR LF line ends are accepted, and spaces around a cell.
// An empty TCB cell of a Hermite key is 0. Throws InputError naming `source`, the line and the
// column.
Curve ParseKeysCsv(const std::string& text, const std::string& source);

}  // namespace envhost
