// A curve of the JavaScript library: an envelope made by the module's InitDLL and driven only
// through its virtual interface, as a host drives it, with a float channel on its "Value" link
// that gives the time. Edits answer an empty text when the module took them, else why not.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "curvelib/Curve.h"
#include "host/Kel_FloatChannel.h"
#include "web/bindings/WebHost.h"

namespace web {

class WebCurve {
public:
    // A curve without keys; throws envhost::Failure when the module makes no envelope.
    WebCurve();
    // A curve of the keys, built as envhost builds a curve file's; throws as BuildEnvelope.
    explicit WebCurve(const envhost::Curve& curve);
    ~WebCurve();  // disconnects the time channel, then ends the envelope
    WebCurve(const WebCurve&) = delete;
    WebCurve& operator=(const WebCurve&) = delete;

    int KeyCount() const;
    // The new key's index, the index of the key already at the frame, or -1 when the module
    // added none (a frame that is not a number, or no memory).
    int AddKey(float frame);
    std::string DeleteKey(int index);

    float Frame(int index) const;
    float Value(int index) const;
    int Type(int index) const;
    // A TCB component (0 tension, 1 bias, 2 continuity); 0 for a key that is not Hermite.
    float Parameter(int index, int component) const;
    // A Hermite key's tangent (0 incoming, 1 outgoing); 0 for other keys.
    float Tangent(int index, int which) const;

    std::string SetFrame(int index, float frame);
    std::string SetValue(int index, float value);
    std::string SetType(int index, int type);
    // Sets the component and recomputes the tangents around the key, as a host does after it.
    std::string SetParameter(int index, int component, float value);
    // Sets all three components, then recomputes the tangents once.
    std::string SetParameters(int index, float tension, float bias, float continuity);

    int InsertType() const;
    std::string SetInsertType(int type);
    std::string Name() const;
    void SetName(const std::string& name);
    // The named timer the envelope reads its time from without a channel on "Value"; "" for none.
    std::string Timer() const;
    void SetTimer(const std::string& name);

    // The curve at the time, as GetFloat answers it with the time on "Value".
    float Evaluate(float time);
    // Evaluate over `count` times at `times`, into `values` (addresses in the module's memory).
    void EvaluateMany(uintptr_t times, uintptr_t values, int count);

    // The envelope itself, for the library's readers and writers.
    Kel_EnvelopeChannel& Envelope() { return *envelope; }
    // The curve as envhost reads an envelope back: keys, insert type, timer, and the channel's
    // name where it is not that of a new envelope.
    envhost::Curve ToCurve();

private:
    // Why the index names no key, or "".
    std::string CheckIndex(int index) const;

    EnvelopePtr envelope;
    Kel_FloatChannel time;
};

}  // namespace web
