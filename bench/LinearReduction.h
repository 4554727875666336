// The reference for the key fitter: a Ramer-Douglas-Peucker reduction of samples to linear keys,
// with the vertical distance as its error, so that its tolerance means what the fitter's does.
// Answers how many keys it keeps.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

#include "curvelib/fit/FitTypes.h"

inline size_t LinearReductionKeys(envhost::SampleSpan s, double tolerance) {
    if (s.count < 3) return s.count;
    size_t kept = 2;
    std::vector<std::pair<size_t, size_t>> pending{{0, s.count - 1}};
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
        const double f0 = s.frames[a], v0 = s.values[a];
        const double slope = (static_cast<double>(s.values[b]) - v0) / (static_cast<double>(s.frames[b]) - f0);
        double farthest = -1.0;
        size_t at = a;
        for (size_t j = a + 1; j < b; ++j) {
            const double d = std::fabs(v0 + slope * (s.frames[j] - f0) - s.values[j]);
            if (d > farthest) farthest = d, at = j;
        }
        if (farthest > tolerance) {
            ++kept;
            pending.push_back({a, at});
            pending.push_back({at, b});
        }
    }
    return kept;
}
