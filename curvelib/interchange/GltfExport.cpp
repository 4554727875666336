#include "curvelib/interchange/GltfExport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "curvelib/Curve.h"
#include "curvelib/FloatText.h"
#include "curvelib/ToolError.h"
#include "curvelib/interchange/GltfAsset.h"
#include "curvelib/interchange/GltfKeyRecord.h"

namespace envhost {
namespace {

// One key of the sampler: a key of the curve or a hold key.
struct Sample {
    float time = 0.0f;
    float in = 0.0f;  // CUBICSPLINE tangents, per second
    float value = 0.0f;
    float out = 0.0f;
};

// The value as a float; what it is, of key or segment `index`, names it when it is too large.
float Checked(double value, const char* what, size_t index) {
    const auto rounded = static_cast<float>(value);
    if (!std::isfinite(rounded)) {
        throw InputError(std::string(what) + " " + std::to_string(index) + " lies beyond the range of a float");
    }
    return rounded;
}

// The key times in seconds, strictly ascending as 32-bit floats.
std::vector<float> KeyTimes(const std::vector<KeyRecord>& keys, double frameAtZero, double fps) {
    std::vector<float> times;
    times.reserve(keys.size());
    for (size_t k = 0; k < keys.size(); ++k) {
        times.push_back(Checked(SecondsOf(keys[k].frame, frameAtZero, fps), "the time in seconds of key", k));
        if (k > 0 && !(times[k - 1] < times[k])) {
            throw InputError("key " + std::to_string(k) + " (frame " + FormatFloat(keys[k].frame) +
                             ") falls on the same 32-bit time in " + "seconds as key " + std::to_string(k - 1) +
                             " (frame " + FormatFloat(keys[k - 1].frame) + ") at " +
                             FormatFloat(static_cast<float>(fps)) + " frames per second");
        }
    }
    return times;
}

// The hold key's time: the earliest float no further than 1/1000 of the segment before its
// end, or one float step before the end where the floats are coarser than that.
float HoldTime(float start, float end, size_t segment) {
    const double target = end - (static_cast<double>(end) - start) / 1000.0;
    float hold = static_cast<float>(target);
    if (static_cast<double>(hold) < target) hold = std::nextafter(hold, INFINITY);
    if (!(hold < end)) hold = std::nextafter(end, -INFINITY);
    if (!(hold > start)) {
        throw InputError("segment " + std::to_string(segment) +
                         " is constant and too short in 32-bit seconds to hold a key inside it");
    }
    return hold;
}

std::vector<Sample> CubicSamples(const std::vector<KeyRecord>& keys, const std::vector<float>& times) {
    std::vector<Sample> samples;
    samples.reserve(keys.size() * 2);
    float in = 0.0f;  // the in-tangent of the next key, set by the segment before it
    for (size_t k = 0; k < keys.size(); ++k) {
        samples.push_back({times[k], in, keys[k].value, 0.0f});
        if (k + 1 == keys.size()) break;
        const char* const tangent = "a tangent, in units per second, of segment";
        if (keys[k].type != kHermite && keys[k].type != kLinear) {
            const float hold = HoldTime(times[k], times[k + 1], k);
            in = Checked(
                (static_cast<double>(keys[k + 1].value) - keys[k].value) / (static_cast<double>(times[k + 1]) - hold),
                tangent, k);
            samples.push_back({hold, 0.0f, keys[k].value, in});
        } else {
            const double duration = static_cast<double>(times[k + 1]) - times[k];
            const SegmentTangents tangents = TangentsOf(keys, k);
            samples.back().out = Checked(tangents.leaving / duration, tangent, k);
            in = Checked(tangents.arriving / duration, tangent, k);
        }
    }
    return samples;
}

void PutFloat(std::vector<uint8_t>& buffer, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int shift = 0; shift < 32; shift += 8) buffer.push_back(static_cast<uint8_t>(bits >> shift));
}

// Appends the floats as a buffer view and an accessor of `type` over it.
class BufferBuilder {
public:
    nlohmann::ordered_json& Add(const std::vector<float>& floats, const char* type, bool vertices) {
        const size_t offset = buffer.size();
        for (float value : floats) PutFloat(buffer, value);
        nlohmann::ordered_json view = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", buffer.size() - offset}};
        if (vertices) view["target"] = kArrayBufferTarget;
        const size_t components = std::string(type) == "VEC3" ? 3 : 1;
        views.push_back(view);
        accessors.push_back({{"bufferView", views.size() - 1},
                             {"componentType", kComponentFloat},
                             {"count", floats.size() / components},
                             {"type", type}});
        return accessors.back();
    }

    std::vector<uint8_t> buffer;
    nlohmann::ordered_json views = nlohmann::ordered_json::array();
    nlohmann::ordered_json accessors = nlohmann::ordered_json::array();
};

// The per-component minimum and maximum of the floats, `components` to an element.
void SetBounds(nlohmann::ordered_json& accessor, const std::vector<float>& floats, size_t components) {
    nlohmann::ordered_json min = nlohmann::ordered_json::array();
    nlohmann::ordered_json max = nlohmann::ordered_json::array();
    for (size_t c = 0; c < components; ++c) {
        float low = floats[c];
        float high = floats[c];
        for (size_t i = c; i < floats.size(); i += components) {
            low = std::min(low, floats[i]);
            high = std::max(high, floats[i]);
        }
        min.push_back(static_cast<double>(low));
        max.push_back(static_cast<double>(high));
    }
    accessor["min"] = min;
    accessor["max"] = max;
}

}  // namespace

GltfSampler SamplerOfKeys(const std::vector<KeyRecord>& keys, double fps) {
    if (keys.empty()) throw InputError("the curve has no keys, so no animation to write");
    if (!(fps > 0.0) || !std::isfinite(fps)) throw InputError("--fps must be a positive number");
    GltfSampler sampler;
    sampler.frameAtZero = std::min(0.0, static_cast<double>(keys.front().frame));
    const std::vector<float> times = KeyTimes(keys, sampler.frameAtZero, fps);

    // Keys 0 to n - 2 decide; the last key governs no segment.
    const auto segments = keys.end() - 1;
    const auto all = [&](uint8_t type) {
        return std::all_of(keys.begin(), segments, [&](const KeyRecord& key) { return key.type == type; });
    };
    sampler.interpolation = keys.size() == 1 || all(kConstant) ? "STEP" : all(kLinear) ? "LINEAR" : "CUBICSPLINE";
    if (sampler.interpolation == "CUBICSPLINE") {
        for (const Sample& sample : CubicSamples(keys, times)) {
            sampler.input.push_back(sample.time);
            sampler.output.insert(sampler.output.end(), {sample.in, sample.value, sample.out});
        }
    } else {
        sampler.input = times;
        for (const KeyRecord& key : keys) sampler.output.push_back(key.value);
    }
    return sampler;
}

GltfAnimation BuildGltfAnimation(const std::vector<KeyRecord>& keys, uint8_t insertType, double fps,
                                 const std::string& name) {
    const GltfSampler sampler = SamplerOfKeys(keys, fps);
    const double frameAtZero = sampler.frameAtZero;
    const std::vector<float>& input = sampler.input;
    const std::vector<float>& output = sampler.output;
    const char* interpolation = sampler.interpolation.c_str();

    // A triangle facing +z whose morph target lifts it by the curve's value over its largest
    // magnitude, so that a viewer shows the motion at a fitting scale.
    float largest = 0.0f;
    for (const KeyRecord& key : keys) largest = std::max(largest, std::fabs(key.value));
    // A largest magnitude below 1 / FLT_MAX (a subnormal) lifts by the largest float instead,
    // so that the positions stay finite.
    const float lift =
        largest > 0.0f ? static_cast<float>(std::min(1.0 / largest, double{std::numeric_limits<float>::max()})) : 1.0f;
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::vector<float> target = {0, lift, 0, 0, lift, 0, 0, lift, 0};

    BufferBuilder data;
    SetBounds(data.Add(positions, "VEC3", true), positions, 3);
    SetBounds(data.Add(target, "VEC3", true), target, 3);
    SetBounds(data.Add(input, "SCALAR", false), input, 1);
    data.Add(output, "SCALAR", false);

    GltfAnimation animation;
    animation.asset = {
        {"asset",
         {{"version", "2.0"},
          {"generator", "envhost"},
          {"extras", {{kFpsExtra, fps}, {kFrameAtZeroExtra, frameAtZero}}}}},
        {"scene", 0},
        {"scenes", {{{"nodes", {0}}}}},
        {"nodes", {{{"name", name}, {"mesh", 0}}}},
        {"meshes",
         {{{"name", name},
           {"primitives",
            {{{"attributes", {{"POSITION", 0}}}, {"targets", {{{"POSITION", 1}}}}, {"mode", kTrianglesMode}}}},
           {"weights", {static_cast<double>(keys.front().value)}}}}},
        {"animations",
         {{{"name", name},
           {"samplers",
            {{{"input", 2},
              {"output", 3},
              {"interpolation", interpolation},
              {"extras", KeyRecordExtra(keys, insertType)}}}},
           {"channels", {{{"sampler", 0}, {"target", {{"node", 0}, {"path", "weights"}}}}}}}}},
        {"accessors", data.accessors},
        {"bufferViews", data.views},
    };
    animation.buffer = std::move(data.buffer);
    return animation;
}

}  // namespace envhost
