// What the tool's readers promise of a curve that they read.
#pragma once

#include "curvelib/Curve.h"
#include "fuzz/FuzzCheck.h"

namespace fuzz {

// Finite frames in ascending order, each once.
inline void CheckFramesAscend(const envhost::Curve& curve) {
    for (size_t i = 0; i < curve.keys.size(); ++i) {
        Check(curve.keys[i].frame - curve.keys[i].frame == 0.0f, "a frame that read is not finite");
        if (i > 0) Check(curve.keys[i - 1].frame < curve.keys[i].frame, "frames that read do not ascend");
    }
}

}  // namespace fuzz
