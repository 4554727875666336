// Times that probe an envelope's keys: on every frame, one ulp either side, three points inside
// each segment, beyond both ends, and times that are not numbers or are infinite.
#pragma once

#include <cmath>
#include <limits>
#include <vector>

#include "envelope/Envelope.h"

inline std::vector<float> TimesAround(Kel_EnvelopeChannel& envelope) {
    std::vector<float> times{std::numeric_limits<float>::quiet_NaN(), HUGE_VALF, -HUGE_VALF, -1000.0f, 1000.0f};
    const int n = envelope.GetKeyCount();
    for (int i = 0; i < n; ++i) {
        const float frame = envelope.GetKeyFrame(i);
        times.insert(times.end(), {frame, std::nextafter(frame, -HUGE_VALF), std::nextafter(frame, HUGE_VALF)});
        if (i + 1 < n) {
            const float next = envelope.GetKeyFrame(i + 1);
            for (const float part : {0.3f, 0.5f, 0.8f}) times.push_back(frame + (next - frame) * part);
        }
    }
    return times;
}
