// `export --format gltf|glb`: the curve as a glTF 2.0 scalar animation, the core glTF way to
// animate one number: a mesh (one triangle) with one morph target, a node that uses it, and an
// animation whose one channel drives that node's morph weight with the curve's values.
//
// Times are seconds: (frame - frameAtTimeZero) / fps, as 32-bit floats, where frameAtTimeZero
// is the first key's frame when that is negative (glTF has no negative times) and 0 otherwise;
// the asset's extras record both. Keys 0 to n - 2 choose the sampler (the last key governs no
// segment): all constant, or a single key, gives STEP; all linear gives LINEAR; any other mix
// gives CUBICSPLINE, whose tangents come from the envelope's (EnvelopeKeys.h): out-tangent
// b(k) = m0 / dt and in-tangent a(k + 1) = m1 / dt for the segment's duration dt in seconds,
// the first in-tangent and the last out-tangent 0. A constant segment inside a CUBICSPLINE
// sampler becomes a flat piece up to a hold key at most 1/1000 of the segment before the next
// key (one float step before it where the times are too coarse for that), and a straight ramp
// from there to the next key's value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "curvelib/interchange/EnvelopeKeys.h"

namespace envhost {

// The animation's sampler: its interpolation, input (seconds) and output, and the frame at
// time zero that the asset's extras record.
struct GltfSampler {
    std::string interpolation;
    std::vector<float> input;
    std::vector<float> output;
    double frameAtZero = 0.0;
};

// The sampler that exporting the keys at `fps` writes. Throws as BuildGltfAnimation does.
GltfSampler SamplerOfKeys(const std::vector<KeyRecord>& keys, double fps);

struct GltfAnimation {
    nlohmann::ordered_json asset;  // without "buffers", which the container adds
    std::vector<uint8_t> buffer;   // buffer 0: positions, morph target, sampler input, sampler output
};

// Throws InputError for a curve without keys, an fps that is not a positive finite number, and
// a curve whose times or tangents a glTF asset cannot hold (keys that fall on the same 32-bit
// time, seconds or tangents beyond the range of a float).
// The sampler's extras record the keys and the insert type (GltfKeyRecord.h), so that import
// gives them back exactly.
GltfAnimation BuildGltfAnimation(const std::vector<KeyRecord>& keys, uint8_t insertType, double fps,
                                 const std::string& name);

}  // namespace envhost
