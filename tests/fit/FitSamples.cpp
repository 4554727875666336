/*
 * Produces repeatable input for the fitter: curves of named shapes sampled once per frame, and
 * random key lists. ShapeSamples seeds a generator, has Fill compute the shape in double and
 * rounds the result to float; RandomKeys draws its keys directly. Results depend on the order of
 * the draws, so adding or moving one changes what follows for the same seed. The standard does not
 * fix the distributions' algorithms, so another standard library may give other values.
 */
#include "tests/fit/FitSamples.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A smooth random function: a few sines of random phases, amplitudes falling with frequency.
void FilteredNoise(std::mt19937& random, size_t count, std::vector<double>& out) {
    std::uniform_real_distribution<double> phase(0.0, 2.0 * kPi);
    out.assign(count, 0.0);
    for (int cycles = 1; cycles <= 6; ++cycles) {
        const double p = phase(random);
        for (size_t i = 0; i < count; ++i) {
            // Whole cycles over the count, so the curve would repeat without a jump. Amplitudes
            // run 1, 1/2, 1/3 down to 1/6, which keeps the sum within 2.45.
            out[i] += std::sin(2.0 * kPi * cycles * static_cast<double>(i) / static_cast<double>(count) + p) / cycles;
        }
    }
}

float At(const std::vector<double>& v, size_t i) { return static_cast<float>(v[i]); }

void Fill(const std::string& shape, size_t count, std::mt19937& random, std::vector<double>& v) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    v.assign(count, 0.0);
    if (shape == "sine") {
        // Three full cycles of amplitude 5.
        for (size_t i = 0; i < count; ++i)
            v[i] = 5.0 * std::sin(6.0 * kPi * static_cast<double>(i) / static_cast<double>(count));
    } else if (shape == "filtered-noise") {
        FilteredNoise(random, count, v);
    } else if (shape == "motion") {
        // Eased moves between held poses, as a baked animation has them.
        double from = 0.0, to = unit(random) * 10.0;
        // The added 1 keeps the length from being zero, as it is a divisor below.
        size_t start = 0, length = 1 + count / 12;
        for (size_t i = 0; i < count; ++i) {
            if (i - start >= length) {
                // The new move starts from the pose the last one aimed at. The comma expressions
                // run in order, so from takes the old to before it is redrawn.
                start = i, from = to, to = unit(random) * 10.0;
                length = 1 + static_cast<size_t>(unit(random) * static_cast<double>(count) / 8.0);
            }
            // The move takes two thirds of its length and then holds: at length 12 it arrives
            // after 8 frames. The cubic below has zero slope at both ends. Lengths 1 and 2 end
            // before x reaches 1, so the next move starts with a jump.
            const double x = std::min(1.0, 1.5 * static_cast<double>(i - start) / static_cast<double>(length));
            v[i] = from + (to - from) * x * x * (3.0 - 2.0 * x);
        }
    } else if (shape == "steps" || shape == "constant-runs") {
        const bool steps = shape == "steps";
        double level = 0.0;
        for (size_t i = 0; i < count; ++i) {
            // A level lasts 20 frames on average. Steps take whole levels 0 to 7, runs any level
            // from -50 to 50; the second draw happens only on a change.
            if (unit(random) < 0.05) level = steps ? std::floor(unit(random) * 8.0) : unit(random) * 100.0 - 50.0;
            v[i] = level;
        }
    } else if (shape == "spikes") {
        for (size_t i = 0; i < count; ++i) {
            v[i] = std::sin(2.0 * kPi * static_cast<double>(i) / static_cast<double>(count)) +
                   (unit(random) < 0.03 ? 40.0 : 0.0);
        }
    } else if (shape == "noise") {
        for (double& x : v) x = unit(random) * 2.0 - 1.0;
    } else if (shape == "line") {
        for (size_t i = 0; i < count; ++i) v[i] = 0.25 * static_cast<double>(i) - 3.0;
    } else {
        // Names listed in ShapeNames each need a branch above, or they end here.
        throw std::invalid_argument("no shape " + shape);
    }
}

}  // namespace

double Samples::Range() const {
    // Without samples minmax_element returns end iterators, which must not be read.
    if (values.empty()) return 0.0;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return static_cast<double>(*high) - *low;
}

std::vector<envhost::FitKey> RandomKeys(uint32_t seed, size_t count) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-10.0f, 10.0f), component(-1.0f, 1.0f), unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> gap(4, 30);
    std::vector<envhost::FitKey> keys(count);
    float frame = 0.0f;
    for (envhost::FitKey& key : keys) {
        key.frame = frame;
        key.value = value(random);
        const float kind = unit(random);
        // About 15 % constant, 20 % linear and 65 % Hermite keys.
        key.type = kind < 0.15f ? envhost::kFitConstant : kind < 0.35f ? envhost::kFitLinear : envhost::kFitHermite;
        if (key.type == envhost::kFitHermite) {
            key.tension = component(random);
            key.bias = component(random);
            key.continuity = component(random);
        }
        // Gaps are whole and at least 4, so frames rise strictly.
        frame += static_cast<float>(gap(random));
    }
    return keys;
}

Samples ShapeSamples(const std::string& shape, size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<double> v;
    Fill(shape, count, random, v);
    Samples samples;
    samples.frames.resize(count);
    samples.values.resize(count);
    for (size_t i = 0; i < count; ++i) {
        samples.frames[i] = static_cast<float>(i);
        samples.values[i] = At(v, i);
    }
    return samples;
}

const std::vector<std::string>& ShapeNames() {
    static const std::vector<std::string> names{"sine",   "filtered-noise", "motion", "steps",
                                                "spikes", "constant-runs",  "noise",  "line"};
    return names;
}
