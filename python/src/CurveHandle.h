// The envelope behind a Python curve: made by the module's InitDLL and driven only through its
// virtual interface, as a host drives it. The operations check their arguments and throw
// std::out_of_range for an index outside the keys and std::invalid_argument for an argument the
// envelope would ignore or refuse, so that nothing is ignored silently. A handle is not locked
// by itself: the bindings hold its mutex around every operation (CurveLock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "curvelib/Curve.h"
#include "python/src/Runtime.h"

namespace envelope_python {

class CurveHandle {
public:
    // A new, empty envelope.
    explicit CurveHandle(RuntimePtr shared);
    // An envelope made elsewhere (a project file's), through the same runtime.
    CurveHandle(RuntimePtr shared, envhost::EnvelopePtr loaded);
    CurveHandle(const CurveHandle&) = delete;
    CurveHandle& operator=(const CurveHandle&) = delete;

    // A new envelope built from the curve as envhost builds it (BuildEnvelope).
    static std::shared_ptr<CurveHandle> FromCurve(const envhost::Curve& curve);
    // A new envelope of the keys (ascending, distinct frames) and nothing else, loaded from
    // their blocks (KeyBlocks.h): the envelope FromCurve builds from them, made in one load.
    static std::shared_ptr<CurveHandle> FromKeys(const std::vector<envhost::CurveKey>& keys);
    // The keys, insert type, timer and name (where it is not a new envelope's).
    envhost::Curve ToCurve();

    int KeyCount() { return envelope->GetKeyCount(); }
    // The key at the index; a negative index counts from the end.
    envhost::CurveKey Key(int index);
    // The index a (possibly negative) index stands for; throws std::out_of_range.
    int Resolve(int index);

    void SetFrame(int index, float frame);
    void SetValue(int index, float value);
    void SetType(int index, uint8_t type);
    // Component 0 tension, 1 bias, 2 continuity of a Hermite key; recomputes its tangents.
    void SetParameter(int index, uint8_t component, float value);
    // Adds a key at the frame, or takes the key already there; without a value the key takes
    // the curve's value at the frame before the key was added, without a type the insert type.
    // Answers its index.
    int AddKey(float frame, std::optional<float> value, std::optional<uint8_t> type);
    void DeleteKey(int index);

    // The edits that added or deleted keys so far, and where the key at `index` after `seen` of
    // them is now: std::nullopt when it was deleted since, or when more edits came than the
    // handle remembers (kRemembered). Key views follow their keys with it.
    uint64_t KeyEdits() const { return editCount; }
    std::optional<int> Follow(int index, uint64_t seen) const;
    static constexpr size_t kRemembered = 4096;

    // The curve at each time as envhost eval answers it: GetFloat with the time on "Value".
    float ValueAt(float time);
    void Evaluate(const float* times, float* values, size_t count);

    std::optional<std::string> Name();
    void SetName(const std::optional<std::string>& name);
    uint8_t InsertType() { return envelope->GetInsertType(); }
    void SetInsertType(uint8_t type);
    std::optional<std::string> Timer();
    void SetTimer(const std::string& name);

    Kel_EnvelopeChannel& Envelope() { return *envelope; }
    Runtime& Shared() { return *runtime; }
    std::mutex& Mutex() { return mutex; }

private:
    RuntimePtr runtime;  // declared first: the module outlives the envelope
    envhost::EnvelopePtr envelope;
    std::mutex mutex;
    struct KeyEdit {
        int index;
        bool added;
    };
    void Remember(KeyEdit edit);
    std::vector<KeyEdit> edits;  // the last edits, at least kRemembered of them where there were
    uint64_t editCount = 0;
};

using CurvePtr = std::shared_ptr<CurveHandle>;

// A type code from a name; throws std::invalid_argument naming the three types.
uint8_t TypeCodeOf(const std::string& name);

}  // namespace envelope_python
