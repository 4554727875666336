// Evaluating an envelope as a host does: a float channel on its "Value" link gives the time,
// and GetFloat answers the curve there.
#pragma once

#include <string>
#include <vector>

#include "curvelib/ModuleRegistry.h"
#include "curvelib/SvgPlot.h"
#include "host/Kel_FloatChannel.h"

namespace envhost {

// Connects a float channel to the envelope's "Value" link for its lifetime.
class TimeSource {
public:
    // Throws Failure when the envelope refuses the connection.
    explicit TimeSource(Kel_EnvelopeChannel& channel);
    ~TimeSource();  // disconnects
    TimeSource(const TimeSource&) = delete;
    TimeSource& operator=(const TimeSource&) = delete;

    // The envelope's float with the time on "Value".
    float ValueAt(float time);
    // What ValueAt answers at each of the count times, by the envelope's batch evaluation where
    // that answers the same (keys to evaluate, times that are numbers), else one by one; the
    // envelope and the time are left as ValueAt at the last time leaves them.
    void ValuesAt(const float* times, float* values, size_t count);

private:
    Kel_EnvelopeChannel& envelope;
    Kel_FloatChannel time;
};

// The most times that one range gives: `sample`, `export --format csv` and the Python package's
// sampling hold to it.
inline constexpr size_t kMaxSampleTimes = 100000000;

// The times from `first` to `last` in steps of `stepSize`: time i is first + i * stepSize,
// formed in double and rounded to float. `last` itself is the last time when (last - first) /
// stepSize is a whole number up to rounding. Each time is made when asked for, so that a long
// range takes no memory.
class SampleSteps {
public:
    // Throws InputError for a step that is not positive, a range that runs backwards or is not
    // finite, or more than `limit` times.
    SampleSteps(double first, double last, double stepSize, size_t limit = kMaxSampleTimes);

    size_t Count() const { return count; }
    float At(size_t index) const;

private:
    double from, to, step;
    size_t count = 0;
    bool endsOnTo = false;  // the last time is `last` itself
};

// All the times of SampleSteps(from, to, step, limit).
std::vector<float> SampleTimes(double from, double to, double step, size_t limit = kMaxSampleTimes);

// Times for a plot: `count` evenly spaced times from `from` to `to`, plus, for at most
// `keyLimit` key frames inside the range, each frame and the float just below it, so that
// corners and steps are drawn where they are. Ascending, without repeats.
std::vector<float> PlotTimes(const std::vector<float>& keyFrames, float from, float to, size_t count, size_t keyLimit);

// The frames of the envelope's keys, in key order.
std::vector<float> KeyFrames(Kel_EnvelopeChannel& envelope);

// The envelope as a curve of a plot from `from` to `to`: its keys, and its value (GetFloat with
// the time on "Value") at the PlotTimes of `count` samples and the key frames, up to
// kMaxMarkedKeys keys.
PlotCurve PlotEnvelope(Kel_EnvelopeChannel& envelope, const std::string& name, float from, float to, size_t count);

}  // namespace envhost
