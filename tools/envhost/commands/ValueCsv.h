// The CSV of `eval` and `sample`: a row of time and value for each time.
#pragma once

#include <cstddef>
#include <ostream>

#include "curvelib/CurveSampling.h"
#include "curvelib/FloatText.h"

namespace envhost {

// The envelope's value at `count` times, each made by `timeAt` when its row is written.
template <typename TimeAt>
void WriteValueCsv(Kel_EnvelopeChannel& envelope, size_t count, TimeAt timeAt, bool header, std::ostream& out) {
    TimeSource source(envelope);
    if (header) out << "time,value\n";
    for (size_t i = 0; i < count; ++i) {
        const float t = timeAt(i);
        out << FormatFloat(t) << ',' << FormatFloat(source.ValueAt(t)) << '\n';
    }
}

}  // namespace envhost
