/*
 * Wraps one module envelope whose child 0 is the member `time`: Evaluate writes the time there and
 * reads the envelope's float back. Edits by key check the index first, then hand the change to the
 * envelope; SetFrame and SetType also read the key back to learn whether it was taken. The plain
 * getters pass their index on unchecked, so callers must keep it below KeyCount. Since the
 * envelope is given the address of `time`, the object must stay where it was built and disconnect
 * the two before it ends.
 */
#include "web/bindings/WebCurve.h"

#include <algorithm>
#include <cmath>

#include "curvelib/CurveEnvelope.h"

#include "curvelib/FloatText.h"

namespace web {

namespace {

// Key types are the numbers 0 to 2 and index kTypeNames directly, so a new type needs the count
// and its name changed together.
constexpr int kTypeCount = 3;
constexpr int kHermite = 2;
const char* const kTypeNames[kTypeCount] = {"constant", "linear", "hermite"};
const char* const kComponentNames[3] = {"tension", "bias", "continuity"};

}  // namespace

WebCurve::WebCurve() : envelope(WebHost::Instance().CreateEnvelope()) { envelope->SetChild(0, &time); }

// Delegating first means the object already counts as constructed when BuildEnvelope throws, so
// the destructor still runs and disconnects `time`.
WebCurve::WebCurve(const envhost::Curve& curve) : WebCurve() {
    envhost::BuildEnvelope(curve, *envelope, WebHost::Instance().Timers());
}

envhost::Curve WebCurve::ToCurve() {
    // The name of a fresh envelope, copied once while the temporary envelope is still alive, and
    // kept for every later call.
    static const std::string defaultName = WebHost::Instance().CreateEnvelope()->GetChannelName();
    envhost::Curve curve = envhost::ReadEnvelope(*envelope, WebHost::Instance().Timers());
    // A name equal to the default is left out, even if it was set on purpose, so the Curve then
    // carries no name.
    if (const char* name = envelope->GetChannelName(); name != defaultName) curve.name = name;
    return curve;
}

// Members end in reverse order of declaration, which would destroy `time` while the envelope still
// had it as child 0; disconnecting and resetting here puts the envelope's end first.
WebCurve::~WebCurve() {
    envelope->SetChild(0, nullptr);
    envelope.reset();
}

int WebCurve::KeyCount() const { return envelope->GetKeyCount(); }

int WebCurve::AddKey(float frame) { return envelope->AddKey(frame); }

// The index must lie from 0 to KeyCount() - 1. With 3 keys, index 3 gives "there is no key 3: the
// curve has 3 keys"; on an empty curve every index is refused.
std::string WebCurve::CheckIndex(int index) const {
    const int count = KeyCount();
    if (index >= 0 && index < count) return "";
    return "there is no key " + std::to_string(index) + ": the curve has " + std::to_string(count) +
           (count == 1 ? " key" : " keys");
}

std::string WebCurve::DeleteKey(int index) {
    std::string error = CheckIndex(index);
    if (error.empty()) envelope->DelKey(index);
    return error;
}

float WebCurve::Frame(int index) const { return envelope->GetKeyFrame(index); }
float WebCurve::Value(int index) const { return envelope->GetKeyValue(index); }
int WebCurve::Type(int index) const { return envelope->GetKeyType(index); }

float WebCurve::Parameter(int index, int component) const {
    // Checked before the narrowing cast, which would turn 256 into component 0.
    if (component < 0 || component > 2) return 0.0f;
    return envelope->GetKeyParameter(index, static_cast<uint8_t>(component));
}

float WebCurve::Tangent(int index, int which) const { return envelope->GetKeyPrecalc(index, which); }

std::string WebCurve::SetFrame(int index, float frame) {
    std::string error = CheckIndex(index);
    if (!error.empty()) return error;
    envelope->SetKeyFrame(index, frame);
    // The envelope's answer is found by reading the frame back. NaN never compares equal, so it
    // always gets past this line to the test below.
    if (Frame(index) == frame) return "";
    if (std::isnan(frame)) return "a key's frame must be a number";
    const std::string moved = "key " + std::to_string(index) + " cannot move to frame " + envhost::FormatFloat(frame);
    // With keys at 0, 10 and 20, moving key 1 to 25 passes this test, as 0 is below 25, and the
    // message names key 2 at 20; moving it to 0 stops here and names key 0.
    if (index > 0 && Frame(index - 1) >= frame) {
        return moved + ": it must stay after key " + std::to_string(index - 1) + " at frame " +
               envhost::FormatFloat(Frame(index - 1));
    }
    return moved + ": it must stay before key " + std::to_string(index + 1) + " at frame " +
           envhost::FormatFloat(Frame(index + 1));
}

std::string WebCurve::SetValue(int index, float value) {
    std::string error = CheckIndex(index);
    if (error.empty()) envelope->SetKeyValue(index, value);
    return error;
}

std::string WebCurve::SetType(int index, int type) {
    std::string error = CheckIndex(index);
    if (!error.empty()) return error;
    // Must come before the cast to uint8_t, where 258 would become 2, a valid type.
    if (type < 0 || type >= kTypeCount) return "there is no key type " + std::to_string(type);
    envelope->SetKeyType(index, static_cast<uint8_t>(type));
    if (Type(index) != type) return "the module kept key " + std::to_string(index) + " " + kTypeNames[Type(index)];
    return "";
}

std::string WebCurve::SetParameter(int index, int component, float value) {
    std::string error = CheckIndex(index);
    if (!error.empty()) return error;
    if (component < 0 || component > 2) return "there is no TCB component " + std::to_string(component);
    if (Type(index) != kHermite) {
        return "key " + std::to_string(index) + " is " + kTypeNames[Type(index)] + ": only a hermite key has a " +
               kComponentNames[component];
    }
    envelope->SetKeyParameter(index, static_cast<uint8_t>(component), value);
    // Changing a component is not enough by itself: the tangents have to be recomputed after it,
    // so this call follows the set.
    envelope->UpdateTangents(index);
    return "";
}

// Index and type are both checked before the first component is written, so a refusal leaves the
// key as it was.
std::string WebCurve::SetParameters(int index, float tension, float bias, float continuity) {
    std::string error = CheckIndex(index);
    if (!error.empty()) return error;
    if (Type(index) != kHermite)
        return "key " + std::to_string(index) + " is " + kTypeNames[Type(index)] +
               ": only a hermite key has tension, bias and continuity";
    envelope->SetKeyParameter(index, 0, tension);
    envelope->SetKeyParameter(index, 1, bias);
    envelope->SetKeyParameter(index, 2, continuity);
    envelope->UpdateTangents(index);
    return "";
}

int WebCurve::InsertType() const { return envelope->GetInsertType(); }

std::string WebCurve::SetInsertType(int type) {
    if (type < 0 || type >= kTypeCount) return "there is no key type " + std::to_string(type);
    envelope->SetInsertType(static_cast<uint8_t>(type));
    return "";
}

std::string WebCurve::Name() const { return envelope->GetChannelName(); }

void WebCurve::SetName(const std::string& name) { envelope->SetChannelName(name.empty() ? nullptr : name.c_str()); }

std::string WebCurve::Timer() const {
    const char* name = WebHost::Instance().Timers().GetTimerName(envelope->GetTimerID());
    // Constructing a std::string from a null pointer is undefined, so a missing timer name is
    // turned into "" here.
    return name != nullptr ? name : "";
}

void WebCurve::SetTimer(const std::string& name) {
    // An empty name is ignored, so the envelope keeps the timer it has.
    if (!name.empty()) envelope->SetTimerID(WebHost::Instance().Timers().CreateTimer(name.c_str()));
}

// The time stays in the channel afterwards, so later reads of the envelope see the last time
// given.
float WebCurve::Evaluate(float t) {
    time.SetFloat(t);
    return envelope->GetFloat();
}

// GetFloat answers CalculateFloat's value at every time that is a number (they part only on a
// segment of zero length, which a time that is not a number can reach): such a batch goes to
// the module's batch evaluation in one call, any other one time at a time. The envelope is then
// left as GetFloat leaves it, its time and its float those of the last time.
void WebCurve::EvaluateMany(uintptr_t times, uintptr_t values, int count) {
    if (count <= 0) return;
    const auto* in = reinterpret_cast<const float*>(times);
    auto* out = reinterpret_cast<float*>(values);
    // A single NaN sends the whole batch down the slow path, not just that entry.
    if (std::any_of(in, in + count, [](float t) { return std::isnan(t); })) {
        for (int i = 0; i < count; ++i) out[i] = Evaluate(in[i]);
        return;
    }
    envelope->CalculateFloats(in, out, count);
    // Reads the last time after the values are written, so the two ranges must not overlap;
    // `count` is at least 1 here.
    Evaluate(in[count - 1]);
}

}  // namespace web
