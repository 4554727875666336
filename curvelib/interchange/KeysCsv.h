// The key CSV: one row per key, written by `export --format csv --keys` and read back by
// `import`, so that a curve goes through a spreadsheet and back unchanged; import also reads
// the sampled CSV and the plainer CSVs users have.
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

#include <optional>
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

// The keys of a CSV: the key CSV that export --keys writes, the sampled CSV that export
// writes, or one of the same kind from elsewhere. The header names frame and value first
// ("time" for frame too), then any of type, tension, bias, continuity, leaving_tangent,
// arriving_tangent and seconds, each once, in any letter case; the type is named in any letter
// case too. Without a type column the keys are linear; a missing or empty TCB cell of a Hermite
// key is 0; the tangent cells are checked (empty or a number) and not read. A seconds column
// needs `fps`, and `fps` a seconds column: each row's seconds, where given, must be its frame /
// fps rounded to float, as export writes them. Numbers are read by the command line's rule
// (ParseFiniteFloat). Rows hold ascending frames, each frame once; empty lines, a byte order
// mark, CR LF line ends, spaces around a cell and double quotes around it are accepted. Throws
// InputError naming `source`, the line and the column. With `curveFileBound` (import, which
// writes a curve file), the rows are refused at the one where the curve file of the keys so far
// would pass kMaxCurveFileSize (RequireCurveFileFits), before any key is stored.
Curve ParseKeysCsv(const std::string& text, const std::string& source, std::optional<double> fps = std::nullopt,
                   bool curveFileBound = false);

}  // namespace envhost
