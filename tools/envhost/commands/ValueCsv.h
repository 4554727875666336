// The CSV of `eval` and `sample`: a row of time and value for each time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <vector>

#include "curvelib/CurveSampling.h"
#include "curvelib/FloatText.h"

namespace envhost {

// The envelope's value at `count` times, each made by `timeAt` when its row is written.
template <typename TimeAt>
void WriteValueCsv(Kel_EnvelopeChannel& envelope, size_t count, TimeAt timeAt, bool header, std::ostream& out) {
    TimeSource source(envelope);
    if (header) out << "time,value\n";
    // The times are made and evaluated a chunk at a time, so that a long range takes no memory.
    constexpr size_t kChunk = 4096;
    std::vector<float> times(std::min(count, kChunk));
    std::vector<float> values(times.size());
    for (size_t done = 0; done < count; done += kChunk) {
        const size_t n = std::min(kChunk, count - done);
        for (size_t i = 0; i < n; ++i) times[i] = timeAt(done + i);
        source.ValuesAt(times.data(), values.data(), n);
        for (size_t i = 0; i < n; ++i) out << FormatFloat(times[i]) << ',' << FormatFloat(values[i]) << '\n';
    }
}

}  // namespace envhost
