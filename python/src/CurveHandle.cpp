/*
 * Carries out a Python curve's operations on one envelope object, checking arguments before they
 * reach it. Curves come in either built from a description or loaded from key blocks, and go out
 * again as a description. Edits that add or delete a key are also written to a bounded log, which
 * is replayed to find where a key seen earlier has moved to. Callers hold the handle's mutex
 * around each operation, since the envelope, the log and its count must change together.
 */
#include "python/src/CurveHandle.h"

#include <cmath>
#include <stdexcept>

#include "curvelib/CurveEnvelope.h"
#include "curvelib/CurveSampling.h"
#include "curvelib/FloatText.h"
#include "curvelib/ToolError.h"
#include "host/TovFileLoader.h"
#include "python/src/Arguments.h"
#include "python/src/KeyBlocks.h"

namespace envelope_python {

using envhost::Curve;
using envhost::CurveKey;

// The envelope is made through the member runtime, as the parameter has already been moved from.
// This relies on runtime being declared before envelope.
CurveHandle::CurveHandle(RuntimePtr shared) : runtime(std::move(shared)), envelope(runtime->CreateEnvelope()) {}

CurveHandle::CurveHandle(RuntimePtr shared, envhost::EnvelopePtr loaded)
    : runtime(std::move(shared)), envelope(std::move(loaded)) {}

std::shared_ptr<CurveHandle> CurveHandle::FromCurve(const Curve& curve) {
    auto handle = std::make_shared<CurveHandle>(CurrentRuntime());
    envhost::BuildEnvelope(curve, *handle->envelope, handle->runtime->Host().Timers());
    return handle;
}

std::shared_ptr<CurveHandle> CurveHandle::FromKeys(const std::vector<CurveKey>& keys) {
    auto handle = std::make_shared<CurveHandle>(CurrentRuntime());
    // An envelope without keys saves the base channel's blocks alone; the keys' blocks follow.
    TovFileSaver saver;
    if (!handle->envelope->SaveChannel(saver)) throw envhost::Failure("the envelope did not save its channel");
    std::vector<TovFileBlock> blocks = saver.GetBlocks();
    for (TovFileBlock& block : KeyBlocks(keys)) blocks.push_back(std::move(block));
    // The new envelope's own channel blocks come first and the key blocks after them, and the load
    // reads both back into the same envelope. The edit log stays empty, which is right because no
    // view of this handle can exist yet.
    TovFileLoader loader(std::move(blocks));
    // With both blocks present the load fails only when memory runs out.
    if (!handle->envelope->LoadChannel(loader, nullptr)) throw std::bad_alloc();
    return handle;
}

Curve CurveHandle::ToCurve() {
    Curve curve = envhost::ReadEnvelope(*envelope, runtime->Host().Timers());
    // Replaces the name with Name()'s answer, so a channel that still has the default name yields
    // a curve without one.
    curve.name = Name();
    return curve;
}

// With 5 keys, -1 becomes 4, while -6 becomes -1 and is refused. An empty curve refuses any index.
// The message gives the index as the caller wrote it.
int CurveHandle::Resolve(int index) {
    const int count = KeyCount();
    const int resolved = index < 0 ? index + count : index;
    if (resolved < 0 || resolved >= count) {
        throw std::out_of_range("key index " + std::to_string(index) + " is outside the " + std::to_string(count) +
                                " keys");
    }
    return resolved;
}

CurveKey CurveHandle::Key(int index) { return envhost::KeyOf(*envelope, Resolve(index)); }

void CurveHandle::SetFrame(int index, float frame) {
    const int at = Resolve(index);
    // Checked before the envelope is touched. A NaN would also differ from itself in the
    // comparison below and be reported as a frame out of order.
    RequireFinite(frame, "key " + std::to_string(at), "frame");
    envelope->SetKeyFrame(at, frame);
    // The envelope refuses a frame at or beyond a neighbour's; the keys keep their order.
    if (envelope->GetKeyFrame(at) != frame) {
        throw std::invalid_argument("frame " + envhost::FormatFloat(frame) + " is not between the frames of key " +
                                    std::to_string(at) +
                                    "'s neighbours: keys keep their order (delete the key and "
                                    "add it anew to move it past another)");
    }
}

void CurveHandle::SetValue(int index, float value) {
    const int at = Resolve(index);
    RequireFinite(value, "key " + std::to_string(at), "value");
    envelope->SetKeyValue(at, value);
}

void CurveHandle::SetType(int index, uint8_t type) {
    const int at = Resolve(index);
    if (type >= 3) throw std::invalid_argument("type code " + std::to_string(type) + " names no interpolator");
    envelope->SetKeyType(at, type);
}

void CurveHandle::SetParameter(int index, uint8_t component, float value) {
    const int at = Resolve(index);
    if (envelope->GetKeyType(at) != envhost::kHermite) {
        throw std::invalid_argument("key " + std::to_string(at) + " is " + envhost::TypeName(envelope->GetKeyType(at)) +
                                    ": only Hermite keys have tension, bias and continuity");
    }
    static const char* const kNames[] = {"tension", "bias", "continuity"};
    // The remainder keeps the name lookup within the three entries.
    RequireFinite(value, "key " + std::to_string(at), kNames[component % 3]);
    envelope->SetKeyParameter(at, component, value);
    // Comes after the parameter is stored, so the tangents are worked out from the new value.
    envelope->UpdateTangents(at);
}

// The arguments are checked before the key is added, so a refusal leaves the curve as it was. When
// a key already stands at the frame, the envelope answers that key's index, and its value is then
// overwritten.
int CurveHandle::AddKey(float frame, std::optional<float> value, std::optional<uint8_t> type) {
    RequireFinite(frame, "the new key", "frame");
    if (type && *type >= 3)
        throw std::invalid_argument("type code " + std::to_string(*type) + " names no interpolator");
    // Read before the key exists, so that the new key lies on the old curve: between linear keys
    // of value 0 at frame 0 and 20 at frame 10, a key added at frame 5 takes 10.
    const float onCurve = value ? *value : ValueAt(frame);
    RequireFinite(onCurve, "the new key", "value");
    const int count = KeyCount();
    const int index = envelope->AddKey(frame);
    if (index < 0) throw std::bad_alloc();  // the module adds no key only when memory runs out
    // An unchanged count means an existing key was taken. No index shifted, and recording an
    // addition would push views off their keys.
    if (KeyCount() != count) Remember({index, true});
    if (type && *type != envelope->GetKeyType(index)) envelope->SetKeyType(index, *type);
    envelope->SetKeyValue(index, onCurve);
    return index;
}

void CurveHandle::DeleteKey(int index) {
    const int at = Resolve(index);
    envelope->DelKey(at);
    // Records the resolved index, not the caller's, because Follow compares it with indexes
    // counted from the start.
    Remember({at, false});
}

// The log holds the newest edits, and editCount counts them all, forgotten ones included, so the
// last entry is always edit number editCount. At 8192 entries the first 4096 go, and the new one
// makes 4097.
void CurveHandle::Remember(KeyEdit edit) {
    // Forgetting the older half at twice the remembered count keeps the cost constant per edit.
    if (edits.size() == 2 * kRemembered) edits.erase(edits.begin(), edits.begin() + kRemembered);
    edits.push_back(edit);
    ++editCount;
}

// Replays the edits made since seen, oldest first, as each index is in terms of the keys at that
// moment. A view at 3 moves to 4 when a key is added at 1, or at 3 itself, and back to 3 when key
// 0 is then deleted. With no edits since, the index comes back unchanged.
std::optional<int> CurveHandle::Follow(int index, uint64_t seen) const {
    const uint64_t since = editCount - seen;
    if (since > edits.size()) return std::nullopt;
    for (size_t i = edits.size() - static_cast<size_t>(since); i < edits.size(); ++i) {
        const KeyEdit& edit = edits[i];
        if (edit.added && edit.index <= index) ++index;
        if (!edit.added && edit.index == index) return std::nullopt;
        if (!edit.added && edit.index < index) --index;
    }
    return index;
}

float CurveHandle::ValueAt(float time) {
    envhost::TimeSource source(*envelope);
    return source.ValueAt(time);
}

// One time source serves the whole batch. Both arrays must have room for count floats; a count of
// 0 touches neither.
void CurveHandle::Evaluate(const float* times, float* values, size_t count) {
    envhost::TimeSource source(*envelope);
    for (size_t i = 0; i < count; ++i) values[i] = source.ValueAt(times[i]);
}

std::optional<std::string> CurveHandle::Name() {
    std::string name = envelope->GetChannelName();
    // The default name reads as no name, even where it was set explicitly.
    if (name == runtime->DefaultName()) return std::nullopt;
    return name;
}

void CurveHandle::SetName(const std::optional<std::string>& name) {
    // The name is handed over as a C string, which would end at an embedded NUL. Passing no name
    // puts the default back, so Name() then answers std::nullopt.
    if (name) RefuseNul(*name, "a channel's name");
    envelope->SetChannelName(name ? name->c_str() : runtime->DefaultName().c_str());
}

void CurveHandle::SetInsertType(uint8_t type) {
    if (type >= 3) throw std::invalid_argument("type code " + std::to_string(type) + " names no interpolator");
    envelope->SetInsertType(type);
}

// The envelope holds a timer's ID only; its name is looked up in the host's timers. An ID without
// a name there gives std::nullopt.
std::optional<std::string> CurveHandle::Timer() {
    if (const char* name = runtime->Host().Timers().GetTimerName(envelope->GetTimerID())) return std::string(name);
    return std::nullopt;
}

void CurveHandle::SetTimer(const std::string& name) {
    if (name.empty()) throw std::invalid_argument("a timer's name must not be empty");
    RefuseNul(name, "a timer's name");
    // The host's timers turn the name into the ID the envelope keeps, the reverse of the lookup in
    // Timer().
    envelope->SetTimerID(runtime->Host().Timers().CreateTimer(name.c_str()));
}

uint8_t TypeCodeOf(const std::string& name) {
    if (const auto code = envhost::TypeCode(name)) return *code;
    throw std::invalid_argument("unknown key type '" + name + "': use 'constant', 'linear' or 'hermite'");
}

}  // namespace envelope_python
