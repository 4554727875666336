// The CSV of a curve's values at times, as `eval`, `sample` and `export --format csv` write it:
//
//   time,value[,seconds]
//
// a row of each time and the envelope's value there (GetFloat with the time on "Value"), and
// with a frame rate the time in seconds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "curvelib/CurveSampling.h"
#include "curvelib/FloatText.h"

namespace envhost {

// The header line, without its line end: the same for every command, since scripts read it.
inline std::string ValueCsvHeader(bool seconds) { return seconds ? "time,value,seconds" : "time,value"; }

// The envelope's value at `count` times, each made by `timeAt` when its row is written; with
// `fps`, a seconds column: time / fps in double, rounded to float.
template <typename TimeAt>
void WriteValueCsv(Kel_EnvelopeChannel& envelope, size_t count, TimeAt timeAt, bool header, std::optional<double> fps,
                   std::ostream& out) {
    TimeSource source(envelope);
    if (header) out << ValueCsvHeader(fps.has_value()) << '\n';
    // The times are made and evaluated a chunk at a time, so that a long range takes no memory.
    constexpr size_t kChunk = 4096;
    std::vector<float> times(std::min(count, kChunk));
    std::vector<float> values(times.size());
    for (size_t done = 0; done < count; done += kChunk) {
        const size_t n = std::min(kChunk, count - done);
        for (size_t i = 0; i < n; ++i) times[i] = timeAt(done + i);
        source.ValuesAt(times.data(), values.data(), n);
        for (size_t i = 0; i < n; ++i) {
            out << FormatFloat(times[i]) << ',' << FormatFloat(values[i]);
            if (fps) out << ',' << FormatFloat(static_cast<float>(static_cast<double>(times[i]) / *fps));
            out << '\n';
        }
    }
}

}  // namespace envhost
