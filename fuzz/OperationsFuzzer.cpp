// Operation scripts: the input is decoded as a sequence of calls on two envelopes, with
// indices, frames, types and components drawn to hit the edges (-2 to the key count, existing
// frames and their neighbouring floats, NaN and infinities, component 3, type 5, 24 to 28
// keys). After every call both envelopes must hold the key list rules; copies and save/load
// round trips in between must give the same keys.
#include <cmath>
#include <cstring>
#include <vector>

#include "envelope/Envelope.h"
#include "fuzz/FuzzHost.h"
#include "host/Kel_FloatChannel.h"

namespace {

// Keeps each call cheap. A copy or a load brings at most what the other envelope holds, so testing
// this where keys are added bounds both.
constexpr int kMaxKeys = 40;
constexpr int kMaxSteps = 64;

// The envelope with its protected retyping reachable, as a derived host channel would have it.
class ScriptEnvelope : public Kel_EnvelopeChannel {
public:
    ScriptEnvelope() = default;
    ScriptEnvelope(const ScriptEnvelope&) = default;
    ScriptEnvelope& operator=(const ScriptEnvelope&) = default;
    using Kel_EnvelopeChannel::ChangeInterpolation;
};

// Reads the input as a stream of draws without owning it. Past the end every byte is 0, so a call
// begun with the last byte still gets its arguments; Done is asked between steps.
class Script {
public:
    Script(const uint8_t* data, size_t size) : bytes(data), count(size) {}

    bool Done() const { return at >= count; }
    uint8_t Byte() { return at < count ? bytes[at++] : 0; }

    float RawFloat() {
        // A braced list is evaluated left to right, so the four bytes keep their order. Any bit
        // pattern may result, NaN included.
        uint8_t raw[4] = {Byte(), Byte(), Byte(), Byte()};
        float value;
        std::memcpy(&value, raw, sizeof value);
        return value;
    }

    // -2 to the key count.
    int Index(Kel_EnvelopeChannel& envelope) { return Byte() % (envelope.GetKeyCount() + 3) - 2; }

    // A frame at, beside or between the keys, or one of the odd values.
    float Frame(Kel_EnvelopeChannel& envelope) {
        // With no keys no byte is spent on the pick, and existing is whatever GetKeyFrame answers
        // for an absent key.
        const int n = envelope.GetKeyCount();
        const int pick = n > 0 ? Byte() % n : 0;
        const float existing = envelope.GetKeyFrame(pick);
        switch (Byte() % 12) {
            case 0: return existing;
            case 1: return std::nextafter(existing, HUGE_VALF);
            case 2: return std::nextafter(existing, -HUGE_VALF);
            case 3: return std::nanf("");
            case 4: return HUGE_VALF;
            case 5: return -HUGE_VALF;
            case 6: return 0.0f;
            case 7: return -0.0f;
            case 8: return static_cast<float>(static_cast<int8_t>(Byte()));
            case 9: return RawFloat();
            // Halfway to the next key, or half a frame past the last: with keys at 10 and 11 the
            // first gives 10.5 and the second 11.5.
            case 10: return pick + 1 < n ? (existing + envelope.GetKeyFrame(pick + 1)) * 0.5f : existing + 0.5f;
            default: return static_cast<float>(Byte()) * 0.25f - 8.0f;
        }
    }

    float Value() {
        switch (Byte() % 6) {
            case 0: return std::nanf("");
            case 1: return HUGE_VALF;
            case 2: return RawFloat();
            case 3: return static_cast<float>(Byte()) / 255.0f;  // a TCB component in 0 to 1
            default: return static_cast<float>(static_cast<int8_t>(Byte()));
        }
    }

private:
    const uint8_t* bytes;
    size_t count;
    size_t at = 0;
};

// The host comes first so that it is built before the envelopes and destroyed after them.
// tangentsCurrent[i] says whether envelope i's tangents are expected to equal freshly computed
// ones; Step keeps it up to date, and the comparisons of copies and saves depend on it.
struct World {
    fuzz::FuzzHost host;
    Kel_FloatChannel child;
    ScriptEnvelope envelopes[2];
    bool tangentsCurrent[2] = {true, true};
    int timers[2] = {0, 0};
};

// The flag is the source's: a copy computes its tangents afresh, so they can be expected to match
// only if the source's are current too.
void CheckCopy(Kel_EnvelopeChannel& source, Kel_EnvelopeChannel& copy, bool tangentsCurrent) {
    fuzz::CheckRules(copy, true);
    fuzz::CheckSameKeys(source, copy, true, tangentsCurrent, "a copy differs from its source");
    fuzz::Check(SharesNothing(source, copy), "a copy shares a key, an array or an interpolator");
}

void AddKeyChecked(ScriptEnvelope& envelope, float frame) {
    const int n = envelope.GetKeyCount();
    if (n >= kMaxKeys) return;
    const int index = envelope.AddKey(frame);
    // NaN has no place in an ascending order, so the call must refuse it and leave the list alone.
    if (std::isnan(frame)) {
        fuzz::Check(index == -1 && envelope.GetKeyCount() == n, "a key was added at NaN");
        return;
    }
    // At most one key is added, so with 3 keys before the call the index may be 0 to 3.
    fuzz::Check(index >= 0 && index <= n, "AddKey answered no place for a number");
    fuzz::Check(envelope.GetKeyFrame(index) == frame, "AddKey answered a key at another frame");
    // An unchanged count is allowed, for a frame that already has a key.
    fuzz::Check(envelope.GetKeyCount() == n || envelope.GetKeyCount() == n + 1, "AddKey changed the count by more");
}

// Runs one call; answers whether it may have changed both envelopes.
bool Step(World& world, Script& script, int& current) {
    ScriptEnvelope& e = world.envelopes[current];
    ScriptEnvelope& other = world.envelopes[1 - current];
    bool& tangents = world.tangentsCurrent[current];
    const uint8_t op = script.Byte() % 30;
    switch (op) {
        case 0: AddKeyChecked(e, script.Frame(e)); break;
        case 1: {
            const int index = script.Index(e);
            const int n = e.GetKeyCount();
            e.DelKey(index);
            // Index runs from -2 to n, so with 5 keys the indices -2, -1 and 5 miss the list and
            // must leave the count as it was.
            fuzz::Check(e.GetKeyCount() == (index >= 0 && index < n ? n - 1 : n), "DelKey changed the count wrongly");
            break;
        }
        case 2: e.SetKeyValue(script.Index(e), script.Value()); break;
        case 3: e.SetKeyFrame(script.Index(e), script.Frame(e)); break;
        case 4: {
            const int index = script.Index(e);
            const uint8_t component = script.Byte() % 5;
            e.SetKeyParameter(index, component, script.Value());
            // Dropped even if the index or component missed: that only weakens later comparisons,
            // while a flag wrongly left true would report a false failure.
            tangents = false;
            break;
        }
        case 5: e.SetKeyType(script.Index(e), script.Byte() % 6); break;
        case 6: {
            const int index = script.Index(e);
            e.ChangeInterpolation(index, script.Byte() % 6);
            tangents = false;
            break;
        }
        // One key's update does not set the flag, since others may still be out of date.
        case 7: e.UpdateTangents(script.Index(e)); break;
        case 8:
            for (int i = 0; i < e.GetKeyCount(); ++i) e.UpdateTangents(i);
            tangents = true;
            break;
        case 9: {
            const int index = script.Index(e);
            const int source = script.Index(e);
            e.CopyKey(index, source);
            tangents = false;  // the components are copied after the tangents are recomputed
            break;
        }
        case 10: {  // grow to 24 to 28 keys around the 25-key boundary of the search
            const int target = 24 + script.Byte() % 5;
            float frame = e.GetKeyCount() > 0 ? e.GetKeyFrame(e.GetKeyCount() - 1) : 0.0f;
            // At a large last frame such as 1e30, adding 1 to 4 changes nothing, so the count may
            // stop growing; the limit on tries then ends the loop.
            for (int tries = 0; e.GetKeyCount() < target && tries < 64; ++tries) {
                // A sum with an infinite frame would stay infinite, so the growth restarts at 0,
                // tries being 0 at that point, and climbs by 1 to 4 from there.
                frame = std::isfinite(frame) ? frame + 1.0f + static_cast<float>(script.Byte() % 4)
                                             : static_cast<float>(tries);
                AddKeyChecked(e, frame);
            }
            break;
        }
        case 11:
            e.Release();
            tangents = true;
            break;
        case 12: e.SetInsertType(script.Byte() % 6); break;
        case 13: e.SetTimeStamp(script.RawFloat() > 0.0f ? 7u : 0u); break;
        case 14: {
            // One time serves all four calls and may be NaN or infinite. The answers are dropped,
            // as the calls only have to cope with it.
            const float time = script.Frame(e);
            static_cast<void>(e.GetLeftKey(time));
            static_cast<void>(e.GetRightKey(time));
            static_cast<void>(e.GetClosestKey(time));
            static_cast<void>(e.CalculateFloat(time));
            break;
        }
        case 15:
            static_cast<void>(e.GetFloat());
            static_cast<void>(e.AtKey());
            break;
        case 16: {
            const int index = script.Index(e);
            const bool inside = index >= 0 && index < e.GetKeyCount();
            fuzz::Check((e.GetItem(index) != nullptr) == inside, "GetItem answered wrongly about the index");
            static_cast<void>(e.GetKeyValue(index));
            static_cast<void>(e.GetKeyFrame(index));
            static_cast<void>(e.GetKeyParameter(index, script.Byte() % 5));
            static_cast<void>(e.GetKeyPrecalc(index, script.Byte() % 4 - 1));
            if (!inside) fuzz::Check(e.GetKeyType(index) == kTypeConstant, "a type outside the list");
            break;
        }
        case 17: {
            // SetFloat may add a key, so it is held to the same limit as AddKeyChecked.
            const int n = e.GetKeyCount();
            if (n < kMaxKeys) e.SetFloat(script.Value());
            break;
        }
        case 18: e.SetTimerID(script.Byte() % 5 - 1); break;
        case 19: world.host.timers.SetTimerValue(world.timers[script.Byte() % 2], script.Frame(e)); break;
        case 20: world.child.floatValue = script.Frame(e); break;
        case 21: e.SetChild(0, script.Byte() % 2 == 0 ? &world.child : nullptr); break;
        case 22: fuzz::CheckRoundTrip(e, tangents); break;
        case 23: {  // the other envelope's save loaded into this one
            TovFileSaver saver;
            other.SaveChannel(saver);
            TovFileLoader loader(saver.GetBlocks());
            e.LoadChannel(loader, nullptr);
            // After an empty save nothing is compared, and the flag keeps its earlier value.
            if (other.GetKeyCount() > 0) {
                fuzz::CheckSameKeys(other, e, false, world.tangentsCurrent[1 - current], "a loaded save differs");
                tangents = true;
            }
            break;
        }
        case 24:
            e.DeepCopy(&other);
            CheckCopy(other, e, world.tangentsCurrent[1 - current]);
            tangents = true;  // a copy computes its tangents afresh
            break;
        case 25: e.DeepCopy(script.Byte() % 2 == 0 ? &e : nullptr); break;
        case 26: {
            // Runs the copy constructor, then the assignment, and compares both results with e.
            // The other envelope is overwritten, so its flag is set as well.
            const ScriptEnvelope copy(e);
            CheckCopy(e, const_cast<ScriptEnvelope&>(copy), tangents);
            other = copy;
            CheckCopy(e, other, tangents);
            world.tangentsCurrent[1 - current] = true;
            break;
        }
        case 27: {  // self-assignment, which must change nothing
            ScriptEnvelope& self = e;
            e = self;  // cppcheck-suppress selfAssignment
            break;
        }
        case 28: current = 1 - current; break;
        default:
            static_cast<void>(e.GetKeyCount());
            static_cast<void>(e.GetInsertType());
            static_cast<void>(e.GetTimerID());
            static_cast<void>(e.GetTimeStamp());
            break;
    }
    // Of these only 26 writes the other envelope; for 23 and 24 the second check shows that the
    // source still holds the rules.
    return op >= 23 && op <= 27;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Script keeps a pointer into this copy, so the copy is declared first and outlives it.
    const std::vector<uint8_t> bytes(data, data + size);
    Script script(bytes.data(), bytes.size());
    World world;
    world.timers[0] = world.host.timers.CreateTimer("first");
    world.timers[1] = world.host.timers.CreateTimer("second");
    int current = 0;
    for (int step = 0; step < kMaxSteps && !script.Done(); ++step) {
        // Step may change current (operation 28), so the envelope it worked on is noted before the
        // call.
        const int touched = current;
        // Only copies, assignments and loads change both envelopes; the others touch one.
        const bool both = Step(world, script, current);
        fuzz::CheckRules(world.envelopes[touched], true);
        if (both) fuzz::CheckRules(world.envelopes[1 - touched], true);
    }
    // The first envelope is evaluated at the end whichever is current; the checks after each step
    // have already required its frames to ascend.
    fuzz::Evaluate(world.envelopes[0], true);
    return 0;
}
