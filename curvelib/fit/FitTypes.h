// What the key fitter takes and gives: samples of a curve (frames in ascending order, values)
// and keys of the three interpolation types, with the TCB components of Hermite keys.
#pragma once

#include <cstddef>
#include <cstdint>

namespace envhost {

// The interpolation type codes as the module numbers them.
inline constexpr uint8_t kFitConstant = 0;
inline constexpr uint8_t kFitLinear = 1;
inline constexpr uint8_t kFitHermite = 2;

// A view of the samples: `count` frames and values, owned by the caller.
struct SampleSpan {
    const float* frames = nullptr;
    const float* values = nullptr;
    size_t count = 0;
};

// One fitted key. The components are used by Hermite keys only and are 0 on the others.
struct FitKey {
    float frame = 0.0f;
    float value = 0.0f;
    uint8_t type = kFitLinear;
    float tension = 0.0f;
    float bias = 0.0f;
    float continuity = 0.0f;
};

// What a fit may give Hermite keys: components within -1 to 1, the range an animator edits
// them in (the default), or any components, which may save keys where a segment's tangents
// point against the value changes to both neighbour keys.
enum class ComponentRange : uint8_t { kUsual, kAny };

}  // namespace envhost
