/*
 * Evaluates an envelope at chosen times and makes the lists of times to use. TimeSource links a
 * float channel to the envelope as child 0, so a value is obtained by writing a time there and
 * reading the envelope's float. The link lasts as long as the TimeSource, which the envelope must
 * therefore outlive. PlotEnvelope joins the parts: it copies the keys, links the time channel,
 * merges an even grid with the key frames, and evaluates the whole list.
 */
#include "curvelib/CurveSampling.h"

#include <algorithm>
#include <cmath>

#include "curvelib/ToolError.h"

namespace envhost {

TimeSource::TimeSource(Kel_EnvelopeChannel& channel) : envelope(channel) {
    if (!envelope.SetChild(0, &time)) throw Failure("the envelope refused a float channel on its \"Value\" link");
}

// Leaves child 0 empty, so that the envelope holds no link to the time channel once this object is
// gone.
TimeSource::~TimeSource() { envelope.SetChild(0, nullptr); }

float TimeSource::ValueAt(float t) {
    time.SetFloat(t);
    return envelope.GetFloat();
}

// GetFloat and CalculateFloat differ only without keys (GetFloat keeps the stored float) and at
// a time that is not a number (which may meet a segment of zero length).
void TimeSource::ValuesAt(const float* times, float* values, size_t count) {
    const bool batch =
        envelope.GetKeyCount() > 0 && std::none_of(times, times + count, [](float t) { return std::isnan(t); });
    if (!batch) {
        for (size_t i = 0; i < count; ++i) values[i] = ValueAt(times[i]);
        return;
    }
    constexpr size_t kChunk = size_t{1} << 30;  // what an int counts
    for (size_t done = 0; done < count; done += kChunk) {
        envelope.CalculateFloats(times + done, values + done, static_cast<int>(std::min(kChunk, count - done)));
    }
    // Leaves the time channel at the last time, as the one-by-one loop does; the value is already
    // stored, so the result is dropped.
    if (count > 0) static_cast<void>(ValueAt(times[count - 1]));
}

SampleSteps::SampleSteps(double first, double last, double stepSize, size_t limit)
    : from(first), to(last), step(stepSize) {
    if (!std::isfinite(from) || !std::isfinite(to)) throw InputError("--from and --to must be finite numbers");
    // Written as !(step > 0.0) so that NaN is refused too.
    if (!(step > 0.0) || !std::isfinite(step)) throw InputError("--step must be a positive number");
    if (to < from) throw InputError("--to must not be below --from");
    const double ratio = (to - from) / step;
    // A ratio within a few ulps of a whole number counts as whole, so that 0 to 1 by 0.1
    // ends at 1.
    const bool whole = std::fabs(ratio - std::round(ratio)) <= 1e-9 * std::max(1.0, std::fabs(ratio));
    const double steps = whole ? std::round(ratio) : std::floor(ratio);
    // Compared as doubles before the cast below: a huge or infinite ratio would not fit a size_t.
    if (steps + 1.0 > static_cast<double>(limit)) {
        throw InputError("the range holds more than " + std::to_string(limit) + " steps");
    }
    // Both ends count: 0 to 1 by 0.1 gives 11 times, while 0 to 1 by 0.3 gives 4 and stops at 0.9.
    count = static_cast<size_t>(steps) + 1;
    endsOnTo = count > 1 && whole;
}

// Multiplies rather than adds up steps, so rounding errors do not accumulate; a whole range
// returns its end exactly.
float SampleSteps::At(size_t index) const {
    if (endsOnTo && index + 1 == count) return static_cast<float>(to);
    return static_cast<float>(from + static_cast<double>(index) * step);
}

std::vector<float> SampleTimes(double from, double to, double step, size_t limit) {
    const SampleSteps steps(from, to, step, limit);
    std::vector<float> times(steps.Count());
    for (size_t i = 0; i < times.size(); ++i) times[i] = steps.At(i);
    return times;
}

}  // namespace envhost

namespace envhost {

std::vector<float> PlotTimes(const std::vector<float>& keyFrames, float from, float to, size_t count, size_t keyLimit) {
    std::vector<float> times;
    // At least two points, or n - 1 below would divide by zero.
    const size_t n = std::max<size_t>(count, 2);
    times.reserve(n + 2 * std::min(keyFrames.size(), keyLimit));
    for (size_t i = 0; i < n; ++i) {
        const double t = from + (static_cast<double>(to) - from) * static_cast<double>(i) / static_cast<double>(n - 1);
        times.push_back(static_cast<float>(t));
    }
    if (keyFrames.size() <= keyLimit) {
        for (float frame : keyFrames) {
            if (!(frame >= from && frame <= to)) continue;
            times.push_back(frame);
            // The nearest float under the key gives a jump at the key two samples, one on each
            // side. With 0 to 10, count 3 and a key at 4, the times are 0, just under 4, 4, 5 and
            // 10.
            const float below = std::nextafter(frame, -INFINITY);
            if (below >= from) times.push_back(below);
        }
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

std::vector<float> KeyFrames(Kel_EnvelopeChannel& envelope) {
    const int keys = envelope.GetKeyCount();
    std::vector<float> frames;
    frames.reserve(static_cast<size_t>(std::max(keys, 0)));
    for (int i = 0; i < keys; ++i) frames.push_back(envelope.GetKeyFrame(i));
    return frames;
}

PlotCurve PlotEnvelope(Kel_EnvelopeChannel& envelope, const std::string& name, float from, float to, size_t count) {
    const int keys = envelope.GetKeyCount();
    PlotCurve plot;
    plot.name = name;
    plot.keys.reserve(static_cast<size_t>(std::max(keys, 0)));
    for (int i = 0; i < keys; ++i) {
        plot.keys.push_back({envelope.GetKeyFrame(i), envelope.GetKeyValue(i), envelope.GetKeyType(i)});
    }
    TimeSource source(envelope);
    const std::vector<float> times = PlotTimes(KeyFrames(envelope), from, to, count, kMaxMarkedKeys);
    std::vector<float> values(times.size());
    source.ValuesAt(times.data(), values.data(), times.size());
    for (size_t i = 0; i < times.size(); ++i) plot.samples.push_back({times[i], values[i]});
    return plot;
}

}  // namespace envhost
