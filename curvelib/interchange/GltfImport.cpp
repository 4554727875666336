#include "curvelib/interchange/GltfImport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "curvelib/CurveFile.h"
#include "curvelib/CurveSampling.h"
#include "curvelib/FloatText.h"
#include "curvelib/TextEscape.h"
#include "curvelib/ToolError.h"
#include "curvelib/interchange/GltfAsset.h"
#include "curvelib/interchange/GltfExport.h"
#include "curvelib/interchange/GltfInput.h"
#include "curvelib/interchange/GltfKeyRecord.h"

namespace envhost {
namespace {

using Json = nlohmann::json;

// The largest byteStride glTF allows.
constexpr size_t kMaxStride = 252;

// The little-endian 32-bit float at the bytes.
float FloatAt(const uint8_t* at) {
    const uint32_t bits = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                          static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof bits);
    return value;
}

class AssetReader {
public:
    explicit AssetReader(const GltfInput& assetInput) : input(assetInput), source(assetInput.Source()) {}

    [[noreturn]] void Fail(const std::string& reason) const { throw InputError(source + ": " + reason); }

    // Element `index` of the top-level array `name`, which must be an object.
    const Json& Element(const Json& holder, const char* name, size_t index, const std::string& owner) const {
        const auto array = holder.find(name);
        if (array == holder.end() || !array->is_array() || array->empty()) Fail(owner + " has no \"" + name + "\"");
        if (index >= array->size()) {
            // "1 sampler", "2 samplers": the member's name is a plural.
            const std::string what = array->size() == 1 ? std::string(name).substr(0, std::strlen(name) - 1) : name;
            Fail(owner + " has " + std::to_string(array->size()) + " " + what + "; there is no " +
                 std::to_string(index));
        }
        const Json& element = (*array)[index];
        if (!element.is_object()) Fail(std::string(name) + " " + std::to_string(index) + " is not an object");
        return element;
    }

    // A member that must be a non-negative integer; `fallback` when it is absent and allowed to be.
    size_t Index(const Json& object, const char* name, const std::string& owner,
                 std::optional<size_t> fallback = std::nullopt) const {
        const auto member = object.find(name);
        if (member == object.end()) {
            if (!fallback) Fail(owner + " has no \"" + name + "\"");
            return *fallback;
        }
        if (!member->is_number_unsigned()) Fail(owner + ": \"" + name + "\" is not a non-negative integer");
        const uint64_t value = member->get<uint64_t>();
        if (value > (uint64_t{1} << 40)) Fail(owner + ": \"" + name + "\" is out of range");
        return static_cast<size_t>(value);
    }

    // The count of an accessor, before anything else of it is read.
    size_t Count(size_t accessorIndex) const {
        const Json& accessor = Element(input.Json(), "accessors", accessorIndex, "the asset");
        return Index(accessor, "count", "accessor " + std::to_string(accessorIndex));
    }

    // The floats of a SCALAR float accessor, bounds checked against its buffer view and buffer.
    std::vector<float> Floats(size_t accessorIndex) const {
        const std::string owner = "accessor " + std::to_string(accessorIndex);
        const Json& accessor = Element(input.Json(), "accessors", accessorIndex, "the asset");
        if (accessor.contains("sparse")) Fail(owner + " is sparse, which envhost does not read");
        const auto type = accessor.find("type");
        if (type == accessor.end() || !type->is_string()) Fail(owner + " has no \"type\" that is a string");
        if (*type != "SCALAR") {
            Fail(owner + " is of type " + EscapedText(type->get_ref<const std::string&>()) +
                 ", not SCALAR: the animation gives more than one number per key");
        }
        if (Index(accessor, "componentType", owner) != kComponentFloat) {
            Fail(owner + " does not hold 32-bit floats (componentType 5126), which envhost reads alone");
        }
        const size_t count = Index(accessor, "count", owner);
        const size_t offset = Index(accessor, "byteOffset", owner, 0);
        const size_t viewIndex = Index(accessor, "bufferView", owner);
        const std::string viewName = "buffer view " + std::to_string(viewIndex);
        const Json& view = Element(input.Json(), "bufferViews", viewIndex, "the asset");
        const size_t bufferIndex = Index(view, "buffer", viewName);
        const size_t viewOffset = Index(view, "byteOffset", viewName, 0);
        const size_t viewLength = Index(view, "byteLength", viewName);
        const size_t stride = Index(view, "byteStride", viewName, sizeof(float));
        const auto buffers = input.Json().find("buffers");
        if (buffers == input.Json().end() || !buffers->is_array() || bufferIndex >= buffers->size()) {
            Fail(viewName + " names buffer " + std::to_string(bufferIndex) + ", which the asset lacks");
        }
        const uint64_t bufferLength = input.BufferLength(bufferIndex);
        if (count == 0) Fail(owner + " holds no values");
        if (stride < sizeof(float)) Fail(viewName + ": a byteStride below 4");
        if (stride > kMaxStride)
            Fail(viewName + ": a byteStride above " + std::to_string(kMaxStride) + ", glTF's most");
        if (viewOffset > bufferLength || viewLength > bufferLength - viewOffset) {
            Fail(viewName + " reaches beyond buffer " + std::to_string(bufferIndex));
        }
        // The last value ends within the view: offset + (count - 1) * stride + 4 <= viewLength.
        const size_t room = offset <= viewLength ? viewLength - offset : 0;
        if (room < sizeof(float) || count - 1 > (room - sizeof(float)) / stride) {
            Fail(owner + " reaches beyond " + viewName);
        }
        // Only the bytes from the first value to the end of the last are read, piece by piece
        // into the floats.
        std::vector<float> floats(count);
        size_t next = 0;
        input.ReadBuffer(bufferIndex, viewOffset + offset, (count - 1) * stride + sizeof(float), stride,
                         [&](const uint8_t* piece, size_t size) {
                             for (size_t at = 0; at + sizeof(float) <= size && next < count; at += stride) {
                                 floats[next] = FloatAt(piece + at);
                                 if (!std::isfinite(floats[next])) {
                                     Fail(owner + ": value " + std::to_string(next) + " is not a finite number");
                                 }
                                 ++next;
                             }
                         });
        return floats;
    }

    // A number that envhost records in the asset's extras, or nothing where the member is
    // absent; one that is not a finite number is refused, not passed over.
    std::optional<double> Extra(const char* name) const {
        const auto asset = input.Json().find("asset");
        if (asset == input.Json().end() || !asset->is_object()) return std::nullopt;
        const auto extras = asset->find("extras");
        if (extras == asset->end() || !extras->is_object()) return std::nullopt;
        const auto member = extras->find(name);
        if (member == extras->end()) return std::nullopt;
        if (!member->is_number() || !std::isfinite(member->get<double>()))
            Fail(std::string("the asset's extras give \"") + name + "\" as something other than a finite number");
        return member->get<double>();
    }

private:
    const GltfInput& input;
    std::string source;
};

// The glTF cubic spline between samples k and k + 1 at time t, in double, rounded once.
float CubicValue(const std::vector<float>& times, const std::vector<float>& output, size_t k, double t) {
    const double duration = static_cast<double>(times[k + 1]) - times[k];
    const double p = std::clamp((t - times[k]) / duration, 0.0, 1.0);
    const double p2 = p * p;
    const double p3 = p2 * p;
    const double value = (2 * p3 - 3 * p2 + 1) * output[3 * k + 1] + (p3 - 2 * p2 + p) * duration * output[3 * k + 2] +
                         (-2 * p3 + 3 * p2) * output[3 * k + 4] + (p3 - p2) * duration * output[3 * k + 3];
    return static_cast<float>(value);
}

// The frame of a time in seconds: of the floats within two float steps of
// seconds * fps + frameAtZero, those whose own time in seconds, rounded to float, is this time,
// and of those the one with the shortest decimal form (then the nearest). So a frame that
// envhost exported comes back as it was, unless a shorter frame shares its time.
float FrameOfTime(float seconds, double frameAtZero, double fps) {
    const double exact = FrameOf(seconds, frameAtZero, fps);
    const auto nearest = static_cast<float>(exact);
    if (!std::isfinite(nearest)) return nearest;
    std::vector<float> candidates = {nearest};
    for (const float direction : {-INFINITY, INFINITY}) {
        float step = nearest;
        for (int i = 0; i < 2; ++i) candidates.push_back(step = std::nextafter(step, direction));
    }
    float best = nearest;
    size_t bestLength = std::string::npos;
    for (const float candidate : candidates) {
        if (static_cast<float>(SecondsOf(candidate, frameAtZero, fps)) != seconds) continue;
        const size_t length = FormatFloat(candidate).size();
        if (length < bestLength || (length == bestLength && std::fabs(candidate - exact) < std::fabs(best - exact))) {
            best = candidate;
            bestLength = length;
        }
    }
    return best;
}

constexpr const char* kCubicRefusal =
    " is CUBICSPLINE: its tangents are free at every key, while TCB keys take theirs from the neighbouring keys, so "
    "no envelope holds it in general; --resample STEP bakes it into linear keys every STEP frames";

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

// Whether exporting the keys gives exactly this sampler: its interpolation, times, values and
// tangents bit for bit, and its frame at time zero.
bool ExportGives(const std::vector<KeyRecord>& keys, const std::string& kind, const std::vector<float>& times,
                 const std::vector<float>& output, double frameAtZero, double fps) {
    GltfSampler made;
    try {
        made = SamplerOfKeys(keys, fps);
    } catch (const InputError&) {
        return false;  // keys that no asset holds at this rate
    }
    return made.interpolation == kind && SameBits(made.input, times) && SameBits(made.output, output) &&
           made.frameAtZero == frameAtZero;
}

// What the sampler holds, read from the asset: once it is read, the asset's bytes and its
// document are no longer held.
struct Samples {
    std::string kind;  // "STEP", "LINEAR" or "CUBICSPLINE"
    std::string samplerName;
    std::vector<float> times;
    std::vector<float> output;
    double fps = kDefaultFps;
    double frameAtZero = 0.0;
    std::optional<Curve> recorded;  // the keys envhost recorded in the sampler
};

// Refuses, where the curve file bounds the keys (GltfImportOptions::curveFileBound), more times
// than a curve file can hold keys: each time of a STEP or LINEAR sampler is a key, and so is each
// time of a resampled CUBICSPLINE sampler, besides the steps between; a CUBICSPLINE sampler read
// from envhost's record has at most two times a key (one of them a hold key).
void RequireKeyCount(const Samples& samples, size_t times, const std::string& source,
                     const GltfImportOptions& options) {
    if (!options.curveFileBound) return;
    const size_t timesPerKey = samples.kind == "CUBICSPLINE" && !options.resampleStep ? 2 : 1;
    const size_t most = MaxCurveFileKeys();
    if (times <= most * timesPerKey) return;
    throw InputError(source + ": " + samples.samplerName + ": " + std::to_string(times) + " times make at least " +
                     std::to_string((times + timesPerKey - 1) / timesPerKey) +
                     " keys, more than a curve file can hold (at most " + std::to_string(most) + " keys in " +
                     SizeText(kMaxCurveFileSize) + ")");
}

Samples ReadSamples(std::string bytes, const std::string& source, const std::optional<std::string>& folder,
                    const GltfImportOptions& options) {
    const GltfInput input(std::move(bytes), source, folder);
    const AssetReader reader(input);
    const std::string animationName = "animation " + std::to_string(options.animation);
    const Json& animation = reader.Element(input.Json(), "animations", options.animation, "the asset");
    const std::string channelName = animationName + ", channel " + std::to_string(options.channel);
    const Json& channel = reader.Element(animation, "channels", options.channel, animationName);
    const size_t samplerIndex = reader.Index(channel, "sampler", channelName);
    Samples samples;
    samples.samplerName = animationName + ", sampler " + std::to_string(samplerIndex);
    const Json& sampler = reader.Element(animation, "samplers", samplerIndex, animationName);
    const auto interpolation = sampler.find("interpolation");
    samples.kind = interpolation == sampler.end() ? "LINEAR"
                   : interpolation->is_string()   ? interpolation->get<std::string>()
                                                  : "";
    if (samples.kind != "STEP" && samples.kind != "LINEAR" && samples.kind != "CUBICSPLINE") {
        reader.Fail(samples.samplerName + ": unknown interpolation (expected \"STEP\", \"LINEAR\" or \"CUBICSPLINE\")");
    }
    const bool cubic = samples.kind == "CUBICSPLINE";
    if (options.resampleStep && !(*options.resampleStep > 0.0 && std::isfinite(*options.resampleStep))) {
        throw InputError("--resample must be a positive number of frames");
    }
    // The keys envhost recorded when it wrote the asset, unless a resampling is asked for.
    if (!options.resampleStep) samples.recorded = RecordedCurve(sampler, source + ": " + samples.samplerName);
    if (cubic && !options.resampleStep && !samples.recorded) reader.Fail(samples.samplerName + kCubicRefusal);

    const size_t timesIndex = reader.Index(sampler, "input", samples.samplerName);
    const size_t outputIndex = reader.Index(sampler, "output", samples.samplerName);
    // The counts are checked before a sample is read, so that an asset claiming more samples
    // than it is worth (a small one naming a large sparse file) costs nothing.
    const size_t timeCount = reader.Count(timesIndex);
    const size_t outputCount = reader.Count(outputIndex);
    RequireKeyCount(samples, timeCount, source, options);
    const size_t perKey = cubic ? 3 : 1;
    if (outputCount != timeCount * perKey) {
        reader.Fail(samples.samplerName + ": " + std::to_string(outputCount) + " output values for " +
                    std::to_string(timeCount) + " times: not one number per key" +
                    (cubic ? " (with its two tangents)" : ""));
    }
    samples.times = reader.Floats(timesIndex);
    samples.output = reader.Floats(outputIndex);
    samples.fps = options.fps ? *options.fps : reader.Extra(kFpsExtra).value_or(kDefaultFps);
    if (!(samples.fps > 0.0) || !std::isfinite(samples.fps)) {
        if (options.fps) throw InputError("the frame rate must be a positive number");
        reader.Fail(std::string("the asset's extras give \"") + kFpsExtra +
                    "\" as a number that is not positive, and a frame rate is; give the rate with --fps");
    }
    samples.frameAtZero = reader.Extra(kFrameAtZeroExtra).value_or(0.0);
    return samples;
}

// The frames of the sampler's times, made in place of them: ascending, each a 32-bit frame of
// its own.
std::vector<float> FramesOf(const Samples& samples, std::vector<float> times, const std::string& source) {
    const auto fail = [&](const std::string& reason) {
        throw InputError(source + ": " + samples.samplerName + ": " + reason);
    };
    float previous = 0.0f;
    for (size_t k = 0; k < times.size(); ++k) {
        const float time = times[k];
        if (k > 0 && !(previous < time)) {
            fail("time " + std::to_string(k) + " does not follow time " + std::to_string(k - 1));
        }
        previous = time;
        times[k] = FrameOfTime(time, samples.frameAtZero, samples.fps);
        if (!std::isfinite(times[k])) fail("time " + std::to_string(k) + " is beyond the frames");
        if (k > 0 && !(times[k - 1] < times[k])) {
            fail("times " + std::to_string(k - 1) + " and " + std::to_string(k) + " fall on the same 32-bit frame at " +
                 FormatFloat(static_cast<float>(samples.fps)) + " frames per second");
        }
    }
    return times;
}

// The keys of a STEP or LINEAR sampler, made once a curve file is known to hold them where it
// must (GltfImportOptions::curveFileBound).
Curve SampledKeys(const Samples& samples, const std::vector<float>& frames, const std::string& source,
                  bool curveFileBound) {
    const uint8_t type = samples.kind == "STEP" ? kConstant : kLinear;
    const auto keyAt = [&](size_t k) {
        CurveKey key;
        key.frame = frames[k];
        key.value = samples.output[k];
        key.type = type;
        return key;
    };
    Curve curve;
    if (curveFileBound) RequireCurveFileFits(CurveTextSize(curve, frames.size(), keyAt), frames.size(), source);
    curve.keys.reserve(frames.size());
    for (size_t k = 0; k < frames.size(); ++k) curve.keys.push_back(keyAt(k));
    return curve;
}

// A CUBICSPLINE sampler baked into linear keys at every key and every step between.
Curve ResampledKeys(const Samples& samples, const std::vector<float>& frames, double resampleStep,
                    const std::string& source) {
    const std::vector<float>& times = samples.times;
    const std::vector<float>& output = samples.output;
    constexpr size_t kMaxKeys = 1000000;
    if ((static_cast<double>(frames.back()) - frames.front()) / resampleStep >= static_cast<double>(kMaxKeys)) {
        throw InputError(source + ": --resample " + FormatFloat(static_cast<float>(resampleStep)) +
                         " makes more than a million keys over frames " + FormatFloat(frames.front()) + " to " +
                         FormatFloat(frames.back()) + "; choose a larger step");
    }
    std::vector<float> at = SampleTimes(frames.front(), frames.back(), resampleStep, kMaxKeys);
    at.insert(at.end(), frames.begin(), frames.end());
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    Curve curve;
    size_t k = 0;
    for (float frame : at) {
        while (k + 1 < frames.size() && frames[k + 1] <= frame) ++k;
        CurveKey key;
        key.frame = frame;
        key.type = kLinear;
        key.value = frame == frames[k] || k + 1 == frames.size()
                        ? output[3 * k + 1]
                        : CubicValue(times, output, k, SecondsOf(frame, samples.frameAtZero, samples.fps));
        if (!std::isfinite(key.value)) {
            throw InputError(source + ": " + samples.samplerName + ": the spline leaves the range of a float");
        }
        curve.keys.push_back(key);
    }
    return curve;
}

}  // namespace

Curve ImportGltf(std::string bytes, const std::string& source, const std::optional<std::string>& folder,
                 const GltfImportOptions& options) {
    if (!options.moduleKeys) throw std::invalid_argument("ImportGltf: GltfImportOptions::moduleKeys is required");
    Samples samples = ReadSamples(std::move(bytes), source, folder, options);
    const bool cubic = samples.kind == "CUBICSPLINE";
    if (samples.recorded) {
        if (ExportGives(options.moduleKeys(*samples.recorded), samples.kind, samples.times, samples.output,
                        samples.frameAtZero, samples.fps)) {
            return *std::move(samples.recorded);
        }
        if (cubic) {
            throw InputError(source + ": " + samples.samplerName + kCubicRefusal +
                             " (the keys envhost recorded in it no longer match it: the asset was changed since)");
        }
    }
    // A spline's times are needed beside its frames; other samplers' become the frames.
    std::vector<float> frames = FramesOf(samples, cubic ? samples.times : std::move(samples.times), source);
    if (!cubic) return SampledKeys(samples, frames, source, options.curveFileBound);
    return ResampledKeys(samples, frames, *options.resampleStep, source);
}

}  // namespace envhost
