// `import` of a glTF scalar animation: one channel whose sampler gives one float per key.
// STEP samplers become constant keys and LINEAR samplers linear keys, the samples taken
// exactly; a CUBICSPLINE sampler cannot in general be held by TCB keys, so it is refused
// unless resampled, which bakes it into linear keys.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "curvelib/Curve.h"
#include "curvelib/interchange/EnvelopeKeys.h"

namespace envhost {

struct GltfImportOptions {
    size_t animation = 0;
    size_t channel = 0;
    // Frames per second; without it, the asset's recorded rate, else kDefaultFps.
    std::optional<double> fps;
    // For CUBICSPLINE: sample every this many frames (and at every key), up to a million keys.
    std::optional<double> resampleStep;
    // Required: the keys as the module holds the curve, ReadKeys of an envelope built from it
    // (ModuleKeys). The keys envhost recorded in a sampler are taken only when exporting them
    // gives exactly that sampler, bit for bit.
    std::function<std::vector<KeyRecord>(const Curve&)> moduleKeys;
    // Whether the keys of a STEP or LINEAR sampler are refused, before they are made, when their
    // curve file would be larger than a curve file may be (RequireCurveFileFits), so that an
    // asset too large for one costs no more memory than its samples.
    bool curveFileBound = false;
};

// `folder` is the asset's folder, where buffer files are looked for: empty for the current
// folder, else ending in a slash; nothing for an asset from standard input.
// Frames are seconds * fps + the asset's recorded frameAtTimeZero (0 without it), rounded to a
// float that maps back to the same 32-bit time, the shortest such. Throws InputError naming `source` for an asset that
// holds no such animation, a malformed accessor, times that are not ascending, values that are not finite, or a
// CUBICSPLINE sampler without a resampling step.
Curve ImportGltf(std::string bytes, const std::string& source, const std::optional<std::string>& folder,
                 const GltfImportOptions& options);

}  // namespace envhost
