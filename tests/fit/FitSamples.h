// Samples for the key fitter's tests and benchmark: curves made of random keys, smooth curves
// (sines, noise filtered to a few cycles, motion-like tracks) and adversarial ones (steps,
// spikes, constant runs, white noise). Deterministic for a seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "curvelib/fit/FitTypes.h"

struct Samples {
    std::vector<float> frames;
    std::vector<float> values;
    envhost::SampleSpan Span() const { return {frames.data(), values.data(), frames.size()}; }
    double Range() const;  // largest value less smallest
};

// `count` keys of random types (mostly Hermite, with TCB components in -1 to 1), values in -10
// to 10, 4 to 30 frames apart, from frame 0.
std::vector<envhost::FitKey> RandomKeys(uint32_t seed, size_t count);

// A shape by name, `count` samples one frame apart: "sine" (three cycles), "filtered-noise",
// "motion" (smooth moves between holds), "steps", "spikes", "constant-runs", "noise", "line".
Samples ShapeSamples(const std::string& shape, size_t count, uint32_t seed);

// The shapes above, for tables of cases.
const std::vector<std::string>& ShapeNames();
